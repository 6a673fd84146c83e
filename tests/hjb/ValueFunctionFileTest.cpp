/*
 * Checks the binary file that stores a value surface on a two-dimensional grid, one slice after
 * another behind a header. Small helpers build a 3 x 2 grid and slices of predictable numbers, and
 * open the file before each call of the static writer. The tests compare the bytes written with
 * bytes put together by hand, then read them back through readHeader, readSlice and value. Damaged
 * files are made from raw bytes, so that refusals are tried without the writer. The header must be
 * written before a slice is appended, and read before values are asked for.
 */
#include "velorinStructuredGrid.h"
#include "velorinValueFunctionFile.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <limits>
#include <vector>

#include <sys/stat.h>

namespace {

jnxContainerVector<double> vector(std::initializer_list<double> values)
{
    jnxContainerVector<double> v;
    for (double x : values)
        v << x;
    return v;
}

// A 3 x 2 grid: emission 0, 5, 10; spot 20, 40.
void makeGrid(velorinStructuredGrid &grid)
{
    grid.setNumberOfDimensions(2);
    grid.setNumberOfPoints(0, 3);
    grid.setNumberOfPoints(1, 2);
    grid.setCoordinates(0, vector({0, 5, 10}));
    grid.setCoordinates(1, vector({20, 40}));
}

// Slice t holds 100 t + i + nx j at point (i, j).
jnxContainerVector<double> slice(int t)
{
    jnxContainerVector<double> v;
    // The first dimension runs fastest, so the point (1, 1) is at index 1 + 3 * 1 = 4 and slice(2)
    // holds 204 there. No two places in slices 0 to 2 share a value, so a wrong slice or swapped
    // dimensions show up in a comparison.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            v << 100.0 * t + i + 3 * j;
    return v;
}

// Gives no bytes for a file that cannot be opened, as for one that is empty.
QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces the whole contents, so a short case keeps no tail of a longer one before it. The file
// is closed on return, which flushes the bytes before the test reads them.
void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// The writer's calls on a file the test opens, as a run opens its file:
// the header truncating it, a slice appended to a file that exists.
bool writeHeader(const QString &fileName, const velorinStructuredGrid &grid, qint32 numberOfSlices)
{
    QFile file(fileName);
    // ReadWrite creates a missing file and leaves an existing one uncut, so shortening it is left
    // to the header's writer.
    return file.open(QIODevice::ReadWrite) && velorinValueFunctionFile::writeHeader(file, grid, numberOfSlices);
}

bool appendSlice(const QString &fileName, const jnxContainerVector<double> &values)
{
    QFile file(fileName);
    // ExistingOnly makes a missing file fail here instead of being created without a header. The
    // file opens at its start, so appendSlice has to find the end itself.
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)
           && velorinValueFunctionFile::appendSlice(file, values);
}

// Bytes of the value as they lie in memory, in the machine's own byte order. The type sets the
// width: counts are given as qint32 for 4 bytes, while a literal such as 5.0 gives the 8 bytes of
// a double.
template <typename T>
QByteArray raw(T value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof(T));
}

} // namespace

TEST(ValueFunctionFile, RoundTripInTheDocumentedLayout)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("value.bin");
    velorinStructuredGrid grid;
    makeGrid(grid);
    ASSERT_TRUE(writeHeader(name, grid, 3));
    for (int t = 0; t < 3; ++t)
        ASSERT_TRUE(appendSlice(name, slice(t)));

    // The layout, built independently byte by byte.
    QByteArray expected = raw<qint32>(3) + raw(0.0) + raw(5.0) + raw(10.0) + raw<qint32>(2) + raw(20.0) + raw(40.0)
                          + raw<qint32>(3);
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 6; ++k)
            expected += raw(slice(t).at(k));
    EXPECT_EQ(bytesOf(name), expected);
    // 52 bytes of header and three slices of 6 doubles: 52 + 3 * 48 = 196.
    EXPECT_EQ(velorinValueFunctionFile::expectedFileSize(3, 2, 3), expected.size());
    // Three counts of 4 bytes (both dimensions and the slices) and 3 + 2 coordinates of 8 bytes
    // make 52.
    EXPECT_EQ(velorinValueFunctionFile::headerSize(3, 2), 12 + 8 * 5);

    velorinValueFunctionFile file;
    ASSERT_TRUE(file.readHeader(name));
    EXPECT_EQ(file.nx(), 3);
    EXPECT_EQ(file.ny(), 2);
    EXPECT_EQ(file.numberOfSlices(), 3);
    EXPECT_TRUE(file.xCoordinates() == grid.coordinates(0));
    EXPECT_TRUE(file.yCoordinates() == grid.coordinates(1));
    jnxContainerVector<double> values;
    // Read from the last slice back, so that a reader relying on its position after the previous
    // read would fail.
    for (int t = 2; t >= 0; --t) {
        ASSERT_TRUE(file.readSlice(t, values));
        EXPECT_TRUE(values == slice(t)) << t;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(file.value(t, k), slice(t).at(k)) << t << " " << k;
    }
    // Valid slices are 0 to 2; the index just beyond each end is refused with one message.
    MessageCapture capture;
    EXPECT_FALSE(file.readSlice(3, values));
    EXPECT_FALSE(file.readSlice(-1, values));
    EXPECT_EQ(MessageCapture::messages().count(), 2);
}

// The values read follow the file when it is rewritten in place, replaced
// by another file or grown.
TEST(ValueFunctionFile, ValuesFollowTheFileFromOneReadToTheNext)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("value.bin");
    velorinStructuredGrid grid;
    makeGrid(grid);
    // Slices are numbered from first in their values but from 0 in the file: write(name, 5, 2)
    // puts 500 and up at slice 0. A failed ASSERT leaves the lambda, not the test.
    const auto write = [&](const QString &fileName, int first, int count) {
        ASSERT_TRUE(writeHeader(fileName, grid, count));
        for (int t = first; t < first + count; ++t)
            ASSERT_TRUE(appendSlice(fileName, slice(t)));
    };
    write(name, 0, 2);
    velorinValueFunctionFile file;
    ASSERT_TRUE(file.readHeader(name));
    // Reading a value before the file changes gives the object old contents it could wrongly hold
    // on to.
    EXPECT_EQ(file.value(1, 4), slice(1).at(4));
    const velorinValueFunctionFile copy = file;

    // Rewritten in place with other values, same size.
    write(name, 5, 2);
    ASSERT_TRUE(file.readHeader(name));
    EXPECT_EQ(file.value(0, 2), slice(5).at(2));
    EXPECT_EQ(file.value(1, 4), slice(6).at(4));

    // Replaced by another file of the same size, written a second later.
    const QString other = dir.filePath("other.bin");
    write(other, 8, 2);
    QFile replacement(other);
    ASSERT_TRUE(replacement.open(QIODevice::ReadWrite));
    // Size and slice count equal those of the file replaced, so the later time is set explicitly
    // rather than left to the clock's resolution.
    ASSERT_TRUE(replacement.setFileTime(QFileInfo(name).lastModified().addSecs(1), QFileDevice::FileModificationTime));
    replacement.close();
    // QFile::rename does not overwrite, so the old file has to go first.
    ASSERT_TRUE(QFile::remove(name));
    ASSERT_TRUE(QFile::rename(other, name));
    ASSERT_TRUE(file.readHeader(name));
    EXPECT_EQ(file.value(1, 5), slice(9).at(5));
    // The copy keeps the values read when it was made.
    EXPECT_EQ(copy.value(1, 4), slice(1).at(4));

    // Grown by a slice.
    ASSERT_TRUE(writeHeader(name, grid, 3));
    for (int t = 0; t < 3; ++t)
        ASSERT_TRUE(appendSlice(name, slice(t)));
    ASSERT_TRUE(file.readHeader(name));
    EXPECT_EQ(file.numberOfSlices(), 3);
    EXPECT_EQ(file.value(2, 3), slice(2).at(3));
}

TEST(ValueFunctionFile, RefusesFilesThatDoNotMatchTheirHeader)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("value.bin");
    // A 2 x 1 grid without its slice count, which each case adds; a slice is then 2 doubles, 16
    // bytes.
    const QByteArray header = raw<qint32>(2) + raw(0.0) + raw(1.0) + raw<qint32>(1) + raw(7.0);
    const QByteArray slice4 = raw(1.0) + raw(2.0);
    struct Case {
        const char *name;
        QByteArray bytes;
        bool valid;
    };
    // A file is valid when its size is exactly what its header implies: twoSlices has 36 + 2 * 16
    // = 68 bytes. The counts of 0x7fffffff imply sizes beyond 32 bits, which must be refused
    // rather than wrapped or allocated.
    const Case cases[] = {
        {"twoSlices", header + raw<qint32>(2) + slice4 + slice4, true},
        {"noSlice", header + raw<qint32>(0), true},
        {"missingSliceBytes", header + raw<qint32>(2) + slice4, false},
        {"extraBytes", header + raw<qint32>(1) + slice4 + raw<qint32>(0), false},
        {"negativeSlices", header + raw<qint32>(-1), false},
        {"hugeSliceCount", header + raw<qint32>(0x7fffffff) + slice4, false},
        {"noDimension", raw<qint32>(0) + raw<qint32>(1) + raw(7.0) + raw<qint32>(0), false},
        {"hugeNx", raw<qint32>(0x7fffffff) + raw(0.0) + raw<qint32>(1) + raw(7.0) + raw<qint32>(0), false},
        {"truncatedHeader", header, false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        writeBytes(name, c.bytes);
        velorinValueFunctionFile file;
        // A new capture for each case counts its messages from zero.
        MessageCapture capture;
        EXPECT_EQ(file.readHeader(name), c.valid) << c.name;
        EXPECT_EQ(MessageCapture::messages().count(), c.valid ? 0 : 1) << c.name;
        if (!c.valid) {
            EXPECT_EQ(file.numberOfSlices(), 0) << c.name;
        }
    }
    MessageCapture capture;
    velorinValueFunctionFile file;
    EXPECT_FALSE(file.readHeader(dir.filePath("missing.bin")));
    EXPECT_EQ(MessageCapture::messages().count(), 1);
}

// Each refusal gives one message and leaves the file's bytes as they were.
TEST(ValueFunctionFile, WriterRefusals)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("value.bin");
    MessageCapture capture;
    velorinStructuredGrid line;
    line.setNumberOfDimensions(1);
    line.setCoordinates(0, vector({0, 1}));
    EXPECT_FALSE(writeHeader(name, line, 1));
    // Opening created the file, but the one-dimensional grid was refused before a byte was
    // written.
    EXPECT_EQ(bytesOf(name), QByteArray());
    EXPECT_FALSE(appendSlice(name, slice(0))); // no header yet
    EXPECT_EQ(bytesOf(name), QByteArray());

    velorinStructuredGrid grid;
    makeGrid(grid);
    ASSERT_TRUE(writeHeader(name, grid, 1));
    EXPECT_FALSE(appendSlice(name, vector({1, 2, 3})));
    // Three values for a grid of six points: the file keeps its 52 bytes of header.
    EXPECT_EQ(bytesOf(name).size(), velorinValueFunctionFile::headerSize(3, 2));
    EXPECT_EQ(MessageCapture::messages().count(), 3);
}

// A file of a run is told from any other file by its header and whole slices;
// a run stopped early leaves fewer slices than its header counts.
TEST(ValueFunctionFile, RecognisesTheFilesOfARun)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("value.bin");
    velorinStructuredGrid grid;
    makeGrid(grid);
    const QByteArray header = raw<qint32>(3) + raw(0.0) + raw(5.0) + raw(10.0) + raw<qint32>(2) + raw(20.0)
                              + raw(40.0);
    QByteArray slices;
    for (int t = 0; t < 3; ++t) {
        const jnxContainerVector<double> s = slice(t);
        for (long long i = 0; i < s.count(); ++i)
            slices += raw(s.at(i));
    }
    const QByteArray oneSlice = slices.left(6 * 8);
    const double infinity = std::numeric_limits<double>::infinity();
    // Looser than readHeader, which refuses a file with fewer slices than counted. Here a count of
    // 0 also goes with whole slices. The infinite coordinate stands in a file of otherwise
    // matching size, 52 + 48 bytes, so the size cannot be what refuses it.
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool recognised;
    } cases[] = {
        {"three slices of three", header + raw<qint32>(3) + slices, true},
        {"none of three yet", header + raw<qint32>(3), true},
        {"one of three: a run stopped early", header + raw<qint32>(3) + oneSlice, true},
        {"slices of a run that counted none", header + raw<qint32>(0) + slices, true},
        {"more slices than counted", header + raw<qint32>(2) + slices, false},
        {"a part of a slice", header + raw<qint32>(3) + oneSlice.left(40), false},
        {"a negative count", header + raw<qint32>(-1), false},
        {"a coordinate not a number",
         raw<qint32>(3) + raw(0.0) + raw(infinity) + raw(10.0) + raw<qint32>(2) + raw(20.0) + raw(40.0)
             + raw<qint32>(1) + oneSlice,
         false},
        {"text", QByteArray("earlier result\n1 2 3\n"), false},
        {"a header cut short", header.left(20), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto &c : cases) {
        writeBytes(name, c.bytes);
        EXPECT_EQ(velorinValueFunctionFile::isValueFunctionFile(name), c.recognised) << c.what;
    }

    // What the writer writes, and no folder or missing file.
    ASSERT_TRUE(writeHeader(name, grid, 3));
    EXPECT_TRUE(velorinValueFunctionFile::isValueFunctionFile(name));
    ASSERT_TRUE(appendSlice(name, slice(0)));
    EXPECT_TRUE(velorinValueFunctionFile::isValueFunctionFile(name));
    EXPECT_FALSE(velorinValueFunctionFile::isValueFunctionFile(dir.path()));
    EXPECT_FALSE(velorinValueFunctionFile::isValueFunctionFile(dir.filePath("missing.bin")));
    // A pipe no one writes is refused at once.
    const QByteArray pipe = QFile::encodeName(dir.filePath("pipe"));
    // Opening a pipe for reading normally blocks until a writer opens it, so a check that did so
    // would hang the test here.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    EXPECT_FALSE(velorinValueFunctionFile::isValueFunctionFile(dir.filePath("pipe")));
}
