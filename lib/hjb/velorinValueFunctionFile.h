#pragma once

#include "jnxContainerVector.h"

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <memory>

class QFile;
class velorinStructuredGrid;

// The value-function file of an HJB run: binary, host byte order, no padding.
// Header: int32 nx, nx float64 coordinates of grid dimension 0 (emission),
// int32 ny, ny float64 coordinates of dimension 1 (spot), int32 nT, the number
// of slices. Then nT slices of nx * ny float64, point (i, j) at i + nx * j,
// in the order they were appended.
//
// Writing: writeHeader() once (truncating), then appendSlice() per time step,
// on a file the caller opened by the rules its writes go by (a run's file).
// Reading goes by the file held under the name (jnxWriteTarget::
// heldForReading()), every byte through the descriptor checked to be that
// file. readHeader() maps the file into memory and validates it (nx,
// ny >= 1, nT >= 0 and a size of exactly expectedFileSize()); value() then
// reads single values of any slice from the mapping, and readSlice() reads a
// whole slice k from the file. Failures are logged at level 17 and reported
// by a false result.
class velorinValueFunctionFile
{
public:
    velorinValueFunctionFile();

    static qint64 headerSize(qint64 nx, qint64 ny);
    static qint64 expectedFileSize(qint64 nx, qint64 ny, qint64 numberOfSlices);

    // Truncates the file, open for reading and writing (one opened on a
    // descriptor among them), and writes the header from the coordinates of
    // the grid's first two dimensions.
    static bool writeHeader(QFile &file, const velorinStructuredGrid &grid, qint32 numberOfSlices);
    // Appends the first nx * ny values (nx and ny from the file's header).
    static bool appendSlice(QFile &file, const jnxContainerVector<double> &values);

    // Whether the file is one an HJB run writes: a header that reads (nx, ny
    // >= 1, finite coordinates, nT >= 0) followed by whole slices, no more
    // than nT when nT is not 0 (a run stopped early writes fewer).
    static bool isValueFunctionFile(const QString &fileName);

    // The mapping of a file that has not changed since the last call (same
    // name, same file, size and modification time) is kept: repeated reads
    // of one file map it once.
    bool readHeader(const QString &fileName);
    const QString &fileName() const;
    qint32 nx() const;
    qint32 ny() const;
    qint32 numberOfSlices() const;
    const jnxContainerVector<double> &xCoordinates() const;
    const jnxContainerVector<double> &yCoordinates() const;
    // Slice k (0 .. numberOfSlices() - 1 after the header) into values, resized to nx * ny.
    bool readSlice(qint32 k, jnxContainerVector<double> &values) const;

    // Value `index` (point i + nx j) of slice k after a successful
    // readHeader(); neither is checked.
    double value(qint32 k, qint64 index) const
    {
        double v;
        std::memcpy(&v, m_slices + 8 * (qint64(k) * m_nx * m_ny + index), sizeof v);
        return v;
    }

private:
    class Mapping;

    QString m_fileName;
    qint32 m_nx;
    qint32 m_ny;
    qint32 m_numberOfSlices;
    jnxContainerVector<double> m_x;
    jnxContainerVector<double> m_y;
    // The mapped file, shared by copies, and its first slice.
    std::shared_ptr<const Mapping> m_mapping;
    const uchar *m_slices;
};
