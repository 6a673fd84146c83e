#pragma once

#include "jnxContainerVector.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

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
// heldForReading()), every byte read with pread() through the descriptor
// checked to be that file: a file cut short or changed meanwhile is refused,
// never read past its end. readHeader() validates the header (nx, ny >= 1,
// nT >= 0 and a size of exactly expectedFileSize()) and copies the
// coordinates and the values of every slice into memory of its own, the
// values shared by copies of the object;
// value() then reads single values from that copy, and readSlice() reads a
// whole slice k from the file. What a header asks to hold is checked against
// the file's size and mostBytes before anything is allocated. Failures are
// logged at level 17, reported by a false result and told by error().
class velorinValueFunctionFile
{
public:
    // What readHeader() reads: everything, or only the three counts (no
    // coordinates, no values).
    enum Content { HeaderAndValues, CountsOnly };

    // The most the coordinates and values read from one file may hold, in bytes.
    static constexpr qint64 mostBytes = qint64(1) << 30;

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
    // than nT when nT is not 0 (a run stopped early writes fewer), its
    // coordinates and a slice within mostBytes.
    static bool isValueFunctionFile(const QString &fileName);

    // Reads the file afresh, as much as content tells.
    bool readHeader(const QString &fileName, Content content = HeaderAndValues);
    // Why the last readHeader() or readSlice() failed, as it ends a sentence
    // that begins with the file's name ("was replaced by another program
    // since it was chosen ..."); empty when it succeeded, or when the system
    // refused to open the file (errno then tells why).
    const QString &error() const;
    // Whether the last failure was that the file held under the name was
    // replaced by another since it was chosen.
    bool wasReplaced() const;
    const QString &fileName() const;
    qint32 nx() const;
    qint32 ny() const;
    qint32 numberOfSlices() const;
    const jnxContainerVector<double> &xCoordinates() const;
    const jnxContainerVector<double> &yCoordinates() const;
    // Slice k (0 .. numberOfSlices() - 1 after the header) into values, resized to nx * ny.
    bool readSlice(qint32 k, jnxContainerVector<double> &values);

    // Value `index` (point i + nx j) of slice k after a successful
    // readHeader() of the values; neither is checked.
    double value(qint32 k, qint64 index) const { return m_slices[qint64(k) * m_nx * m_ny + index]; }

private:
    // Fails with why, logged.
    bool refuse(const QString &why);
    // Fails for a file that did not open (openHeld()).
    bool failToOpen(const QString &why, bool replaced);

    QString m_fileName;
    QString m_error;
    bool m_replaced;
    qint32 m_nx;
    qint32 m_ny;
    qint32 m_numberOfSlices;
    jnxContainerVector<double> m_x;
    jnxContainerVector<double> m_y;
    // The size of the file the header was read from.
    qint64 m_size;
    // The values of every slice, shared by copies, and the first of them.
    std::shared_ptr<const std::vector<double>> m_values;
    const double *m_slices;
};
