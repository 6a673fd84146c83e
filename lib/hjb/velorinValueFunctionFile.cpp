#include "velorinValueFunctionFile.h"

#include "velorinStructuredGrid.h"

#include <jnxLogger.h>
#include <jnxWriteTarget.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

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
// file, its status at the open into status: false otherwise, with why (empty
// when the system refused to open it; errno tells why) and whether the file
// held was replaced by another since it was chosen.
bool openHeld(const QString &fileName, QFile &file, struct stat &status, QString *why, bool *replaced)
{
    const jnxWriteTarget target = jnxWriteTarget::heldForReading(fileName);
    *replaced = false;
    if (!target.openToRead(file, why)) {
        const int error = errno;
        *replaced = !why->isEmpty() && target.exists() && !target.changedSince().isEmpty();
        errno = error;
        return false;
    }
    if (::fstat(file.handle(), &status) == 0)
        return true;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Bytes [offset, offset + count) of the open file fd, whose status at the
// open was opened, into out: false, with why, when the file ends before them
// or was changed meanwhile.
bool readAt(int fd, const struct stat &opened, qint64 offset, void *out, qint64 count, QString *why)
{
    char *to = static_cast<char *>(out);
    for (qint64 done = 0; done < count;) {
        const ssize_t n = ::pread(fd, to + done, size_t(std::min<qint64>(count - done, qint64(1) << 30)),
                                  off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            struct stat now;
            if (n < 0 || ::fstat(fd, &now) != 0)
                *why = QStringLiteral("could not be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            else
                *why = QStringLiteral("was cut short by another program while it was read: it holds %1 bytes, "
                                      "%2 when it was opened")
                           .arg(qint64(now.st_size))
                           .arg(qint64(opened.st_size));
            return false;
        }
        done += n;
    }
    struct stat now;
    if (::fstat(fd, &now) == 0 && now.st_size == opened.st_size && now.st_mtim.tv_sec == opened.st_mtim.tv_sec
        && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec)
        return true;
    *why = QStringLiteral("was changed by another program while it was read");
    return false;
}

// Why a read that asks for more than mostBytes is refused, with the figures.
QString beyondBudget(qint64 coordinates, qint64 values)
{
    return QStringLiteral("is not read: it asks for %1 bytes (%2 coordinates and %3 values), more than the %4 "
                          "bytes a read may take")
        .arg(8 * (coordinates + values))
        .arg(coordinates)
        .arg(values)
        .arg(velorinValueFunctionFile::mostBytes);
}

// Why a read within mostBytes is refused when the memory it asks for is not had.
QString notHad(qint64 bytes)
{
    return QStringLiteral("is not read: the %1 bytes it asks for could not be had").arg(bytes);
}

} // namespace

velorinValueFunctionFile::velorinValueFunctionFile()
    : m_replaced(false), m_nx(0), m_ny(0), m_numberOfSlices(0), m_size(0), m_slices(nullptr)
{
}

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
    // A grid whose coordinates and one slice no read may take is no run's:
    // its coordinates are not read, which could hold the caller up for long.
    if (qint64(nx) + ny + points > mostBytes / 8)
        return false;
    return finiteDoubles(file, 4, nx) && finiteDoubles(file, 8 + 8 * qint64(nx), ny);
}

bool velorinValueFunctionFile::readHeader(const QString &fileName, Content content)
{
    *this = velorinValueFunctionFile();
    m_fileName = fileName;
    QFile file;
    struct stat status;
    QString why;
    bool replaced = false;
    if (!openHeld(fileName, file, status, &why, &replaced))
        return failToOpen(why, replaced);
    const int fd = file.handle();
    const qint64 size = qint64(status.st_size);
    const QString invalid = QStringLiteral("is truncated or is not a value function file");

    // Each count is read only where the file holds it, and checked against
    // the size before the next is read.
    qint32 nx = 0, ny = 0, slices = 0;
    if (size < 8)
        return refuse(invalid);
    if (!readAt(fd, status, 0, &nx, 4, &why))
        return refuse(why);
    if (nx < 1 || 4 + 8 * qint64(nx) + 4 > size)
        return refuse(invalid);
    if (!readAt(fd, status, 4 + 8 * qint64(nx), &ny, 4, &why))
        return refuse(why);
    if (ny < 1 || headerSize(nx, ny) > size)
        return refuse(invalid);
    if (!readAt(fd, status, headerSize(nx, ny) - 4, &slices, 4, &why))
        return refuse(why);
    // Compared without overflow: the slices must fill the rest exactly.
    const qint64 rest = size - headerSize(nx, ny);
    const qint64 slice = qint64(nx) * ny;
    if (slices < 0 || slice > std::numeric_limits<int>::max() // a slice must fit one container
        || (slices == 0 ? rest != 0 : (slice > rest / 8 / slices || rest != 8 * slice * slices)))
        return refuse(invalid);

    // What the read is to hold, weighed before any of it is had.
    const bool whole = content == HeaderAndValues;
    const qint64 coordinates = whole ? qint64(nx) + ny : 0;
    const qint64 values = whole ? rest / 8 : 0;
    const qint64 bytes = 8 * (coordinates + values);
    if (bytes > mostBytes)
        return refuse(beyondBudget(coordinates, values));
    jnxContainerVector<double> x, y;
    std::shared_ptr<std::vector<double>> copy;
    try {
        x.resize(whole ? nx : 0);
        y.resize(whole ? ny : 0);
        copy = std::make_shared<std::vector<double>>(size_t(values));
    } catch (const std::bad_alloc &) {
        return refuse(notHad(bytes));
    }
    if (!readAt(fd, status, 4, x.array(), 8 * x.count(), &why)
        || !readAt(fd, status, 8 + 8 * qint64(nx), y.array(), 8 * y.count(), &why)
        || !readAt(fd, status, headerSize(nx, ny), copy->data(), 8 * values, &why))
        return refuse(why);
    m_nx = nx;
    m_ny = ny;
    m_numberOfSlices = slices;
    m_size = size;
    m_x = x;
    m_y = y;
    m_values = copy;
    m_slices = copy->data();
    return true;
}

const QString &velorinValueFunctionFile::error() const
{
    return m_error;
}

bool velorinValueFunctionFile::wasReplaced() const
{
    return m_replaced;
}

bool velorinValueFunctionFile::refuse(const QString &why)
{
    m_error = why;
    m_replaced = false;
    jnxLog(17, QStringLiteral("Unable to read the value function file %1: it %2").arg(m_fileName, why));
    return false;
}

bool velorinValueFunctionFile::failToOpen(const QString &why, bool replaced)
{
    const int error = errno;
    jnxLog(17, why.isEmpty() ? QStringLiteral("Unable to read file %1").arg(m_fileName)
                             : QStringLiteral("Unable to read file %1: %2").arg(m_fileName, why));
    m_replaced = replaced;
    if (replaced)
        m_error = QStringLiteral("was replaced by another program since it was chosen (%1): choose it again to "
                                 "read the file that lies under its name now")
                      .arg(why);
    else
        m_error = why.isEmpty() ? QString() : QStringLiteral("is refused: ") + why;
    errno = error;
    return false;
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

bool velorinValueFunctionFile::readSlice(qint32 k, jnxContainerVector<double> &values)
{
    if (k < 0 || k >= m_numberOfSlices)
        return refuse(QStringLiteral("has no slice %1: its slices are 0 to %2").arg(k).arg(m_numberOfSlices - 1));
    QFile file;
    struct stat status;
    QString why;
    bool replaced = false;
    if (!openHeld(m_fileName, file, status, &why, &replaced))
        return failToOpen(why, replaced);
    // The slices lie where the header read told only in a file of the size it had.
    if (qint64(status.st_size) != m_size)
        return refuse(QStringLiteral("was changed by another program since its header was read: it holds %1 "
                                     "bytes, %2 then")
                          .arg(qint64(status.st_size))
                          .arg(m_size));
    // A header read for its counts alone weighed no slice.
    const qint64 count = qint64(m_nx) * m_ny;
    if (8 * count > mostBytes)
        return refuse(beyondBudget(0, count));
    // Read apart: a refusal leaves the caller's values as they were.
    jnxContainerVector<double> slice;
    try {
        slice.resize(count);
    } catch (const std::bad_alloc &) {
        return refuse(notHad(8 * count));
    }
    if (!readAt(file.handle(), status, headerSize(m_nx, m_ny) + 8 * count * k, slice.array(), 8 * count, &why))
        return refuse(why);
    values = slice;
    m_error.clear();
    return true;
}
