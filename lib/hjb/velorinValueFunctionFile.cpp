#include "velorinValueFunctionFile.h"

#include "velorinStructuredGrid.h"

#include <jnxLogger.h>
#include <jnxWriteTarget.h>

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool fail(const char *text, const QString &fileName)
{
    if (jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << text << fileName;
    return false;
}

template <typename T>
bool readValue(QFile &file, T &value)
{
    return file.read(reinterpret_cast<char *>(&value), sizeof(T)) == qint64(sizeof(T));
}

bool readDoubles(QFile &file, double *values, qint64 count)
{
    const qint64 bytes = count * qint64(sizeof(double));
    return file.read(reinterpret_cast<char *>(values), bytes) == bytes;
}

template <typename T>
bool writeValues(QFile &file, const T *values, qint64 count)
{
    const qint64 bytes = count * qint64(sizeof(T));
    return file.write(reinterpret_cast<const char *>(values), bytes) == bytes;
}

// nx and ny of a file whose header fits in it; false otherwise.
bool readDimensions(QFile &file, qint32 &nx, qint32 &ny)
{
    const qint64 size = file.size();
    if (!file.seek(0) || !readValue(file, nx) || nx < 1 || 4 + 8 * qint64(nx) + 4 > size)
        return false;
    if (!file.seek(4 + 8 * qint64(nx)) || !readValue(file, ny) || ny < 1)
        return false;
    return velorinValueFunctionFile::headerSize(nx, ny) <= size;
}

// Whether the count doubles from offset on are finite numbers; read in blocks.
bool finiteDoubles(QFile &file, qint64 offset, qint64 count)
{
    if (!file.seek(offset))
        return false;
    double block[1024];
    for (qint64 done = 0; done < count;) {
        const qint64 n = std::min<qint64>(count - done, 1024);
        if (!readDoubles(file, block, n))
            return false;
        for (qint64 i = 0; i < n; ++i)
            if (!std::isfinite(block[i]))
                return false;
        done += n;
    }
    return true;
}

// Whether a header of that grid and slice count may be written.
bool acceptHeader(const velorinStructuredGrid &grid, qint32 numberOfSlices, const QString &fileName)
{
    if (grid.numberOfDimensions() < 2 || grid.coordinates(0).isEmpty() || grid.coordinates(1).isEmpty())
        return fail("Value function file needs a grid of two dimensions with coordinates, nothing is written:",
                    fileName);
    if (numberOfSlices < 0)
        return fail("Negative number of slices for value function file, nothing is written:", fileName);
    return true;
}

// Opens the file held under fileName (jnxWriteTarget::heldForReading()) into
// file, every byte read through the descriptor checked to be that file;
// false, logged, otherwise.
bool openHeld(const QString &fileName, QFile &file)
{
    QString refusal;
    if (jnxWriteTarget::heldForReading(fileName).openToRead(file, &refusal))
        return true;
    if (refusal.isEmpty())
        return fail("Unable to read file", fileName);
    jnxLog(17, QStringLiteral("Unable to read file %1: %2").arg(fileName, refusal));
    return false;
}

} // namespace

// A whole file mapped read-only (nothing for an empty file), with the size
// and modification time it had; unmapped when the last copy goes.
class velorinValueFunctionFile::Mapping
{
public:
    QString fileName;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modified = 0;
    QFile file;
    const uchar *data = nullptr;

    // Bytes [offset, offset + count) into out; false beyond the file.
    bool read(qint64 offset, void *out, qint64 count) const
    {
        if (offset < 0 || count < 0 || offset > size - count)
            return false;
        std::memcpy(out, data + offset, size_t(count));
        return true;
    }
};

velorinValueFunctionFile::velorinValueFunctionFile() : m_nx(0), m_ny(0), m_numberOfSlices(0), m_slices(nullptr) {}

qint64 velorinValueFunctionFile::headerSize(qint64 nx, qint64 ny)
{
    return 12 + 8 * (nx + ny);
}

qint64 velorinValueFunctionFile::expectedFileSize(qint64 nx, qint64 ny, qint64 numberOfSlices)
{
    return headerSize(nx, ny) + 8 * nx * ny * numberOfSlices;
}

bool velorinValueFunctionFile::writeHeader(QFile &file, const velorinStructuredGrid &grid, qint32 numberOfSlices)
{
    const QString fileName = file.fileName();
    if (!acceptHeader(grid, numberOfSlices, fileName))
        return false;
    if (!file.resize(0) || !file.seek(0))
        return fail("Unable to write file", fileName);
    long long nx = 0, ny = 0;
    const double *x = grid.coordinates(0).toArray(nx);
    const double *y = grid.coordinates(1).toArray(ny);
    const qint32 header[2] = {qint32(nx), qint32(ny)};
    if (!writeValues(file, &header[0], 1) || !writeValues(file, x, nx) || !writeValues(file, &header[1], 1)
        || !writeValues(file, y, ny) || !writeValues(file, &numberOfSlices, 1) || !file.flush())
        return fail("Unable to write file", fileName);
    return true;
}

bool velorinValueFunctionFile::appendSlice(QFile &file, const jnxContainerVector<double> &values)
{
    const QString fileName = file.fileName();
    qint32 nx = 0, ny = 0;
    if (!readDimensions(file, nx, ny))
        return fail("Invalid value function file, nothing is written:", fileName);
    const qint64 count = qint64(nx) * ny;
    if (values.count() < count) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "Value function slice needs" << count << "values, got" << values.count()
                                      << ", nothing is written:" << fileName;
        return false;
    }
    long long n = 0;
    if (!file.seek(file.size()) || !writeValues(file, values.toArray(n), count) || !file.flush())
        return fail("Unable to write file", fileName);
    return true;
}

bool velorinValueFunctionFile::isValueFunctionFile(const QString &fileName)
{
    // The file looked at is the one held, a regular one: a pipe put under
    // the name never holds the caller up.
    QFile file;
    if (!jnxWriteTarget::heldForReading(fileName).openToRead(file))
        return false;
    qint32 nx = 0, ny = 0, slices = 0;
    if (!readDimensions(file, nx, ny) || !file.seek(headerSize(nx, ny) - 4)
        || !readValue(file, slices) || slices < 0)
        return false;
    // Compared without overflow: whole slices of nx * ny values.
    const qint64 rest = file.size() - headerSize(nx, ny);
    const qint64 points = qint64(nx) * ny;
    if (rest % 8 != 0 || (rest > 0 && (points > rest / 8 || (rest / 8) % points != 0)))
        return false;
    if (slices > 0 && rest / 8 / points > slices)
        return false;
    return finiteDoubles(file, 4, nx) && finiteDoubles(file, 8 + 8 * qint64(nx), ny);
}

bool velorinValueFunctionFile::readHeader(const QString &fileName)
{
    // The file read is the one held under the name, its status and its
    // bytes of one descriptor.
    const std::shared_ptr<Mapping> fresh = std::make_shared<Mapping>();
    struct stat status;
    if (!openHeld(fileName, fresh->file) || ::fstat(fresh->file.handle(), &status) != 0) {
        *this = velorinValueFunctionFile();
        return false;
    }
    fresh->fileName = fileName;
    fresh->device = status.st_dev;
    fresh->inode = status.st_ino;
    fresh->size = qint64(status.st_size);
    fresh->modified = qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec);
    std::shared_ptr<const Mapping> mapping = m_mapping;
    const bool unchanged = mapping && mapping->fileName == fileName && mapping->device == fresh->device
                           && mapping->inode == fresh->inode && mapping->size == fresh->size
                           && mapping->modified == fresh->modified;
    // The header read from an unchanged mapping holds.
    if (unchanged && m_fileName == fileName)
        return true;
    *this = velorinValueFunctionFile();
    if (!unchanged) {
        fresh->data = fresh->size > 0 ? fresh->file.map(0, fresh->size) : nullptr;
        fresh->file.close();
        if (fresh->size > 0 && !fresh->data)
            return fail("Unable to map file", fileName);
        mapping = fresh;
    }

    const qint64 size = mapping->size;
    qint32 nx = 0, ny = 0, slices = 0;
    jnxContainerVector<double> x, y;
    bool valid = mapping->read(0, &nx, 4) && nx >= 1 && 4 + 8 * qint64(nx) + 4 <= size
                 && mapping->read(4 + 8 * qint64(nx), &ny, 4) && ny >= 1 && headerSize(nx, ny) <= size;
    if (valid) {
        x.resize(nx);
        y.resize(ny);
        valid = mapping->read(4, x.array(), 8 * qint64(nx)) && mapping->read(8 + 8 * qint64(nx), y.array(), 8 * qint64(ny))
                && mapping->read(8 + 8 * (qint64(nx) + ny), &slices, 4) && slices >= 0;
    }
    if (valid) {
        // Compared without overflow: the slices must fill the rest exactly.
        const qint64 rest = size - headerSize(nx, ny);
        const qint64 slice = qint64(nx) * ny;
        valid = slice <= std::numeric_limits<int>::max() // a slice must fit one container
                && (slices == 0 ? rest == 0 : (slice <= rest / 8 / slices && rest == 8 * slice * slices));
    }
    if (!valid)
        return fail("Invalid value function file, size does not match its header:", fileName);
    m_fileName = fileName;
    m_nx = nx;
    m_ny = ny;
    m_numberOfSlices = slices;
    m_x = x;
    m_y = y;
    m_mapping = mapping;
    m_slices = mapping->data + headerSize(nx, ny);
    return true;
}

const QString &velorinValueFunctionFile::fileName() const
{
    return m_fileName;
}

qint32 velorinValueFunctionFile::nx() const
{
    return m_nx;
}

qint32 velorinValueFunctionFile::ny() const
{
    return m_ny;
}

qint32 velorinValueFunctionFile::numberOfSlices() const
{
    return m_numberOfSlices;
}

const jnxContainerVector<double> &velorinValueFunctionFile::xCoordinates() const
{
    return m_x;
}

const jnxContainerVector<double> &velorinValueFunctionFile::yCoordinates() const
{
    return m_y;
}

bool velorinValueFunctionFile::readSlice(qint32 k, jnxContainerVector<double> &values) const
{
    if (k < 0 || k >= m_numberOfSlices) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "Value function slice" << k << "out of range 0 to" << m_numberOfSlices - 1
                                      << "in file" << m_fileName;
        return false;
    }
    QFile file;
    if (!openHeld(m_fileName, file))
        return false;
    const qint64 count = qint64(m_nx) * m_ny;
    values.resize(count);
    if (!file.seek(headerSize(m_nx, m_ny) + 8 * count * k) || !readDoubles(file, values.array(), count))
        return fail("Unable to read file", m_fileName);
    return true;
}
