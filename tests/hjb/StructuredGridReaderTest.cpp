/*
 * Runs velorinStructuredGridReader on small text files and checks the grid it fills, the messages
 * it emits and what it leaves alone when it refuses. A line gives a dimension's name, minimum,
 * maximum and number of points, from which evenly spaced coordinates follow. The parameterised
 * cases cover the parsing rules; the separate tests cover a missing grid or file, devices,
 * overlong lines and stop requests. In all of them the grid must be set before the read, and a
 * MessageCapture must be alive while it runs.
 */
#include "velorinStructuredGrid.h"
#include "velorinStructuredGridReader.h"

#include "MessageCapture.h"

#include <jnxLineReader.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// These texts are compared whole with the captured messages, so a change of wording in the reader
// has to be made here too.
const char *minMax = "Minimum value must be lower than maximum value in file of StructuredGridReader node. "
                     "Nothing is done";
const char *points = "Number of points must be greater than 1 in file of StructuredGridReader node. Nothing is done";
const char *finite = "Minimum and maximum values must be finite numbers in file of StructuredGridReader node. "
                     "Nothing is done";
const char *bound = "Total number of points must not exceed 100000000 in file of StructuredGridReader node. "
                    "Nothing is done";

struct Dimension {
    QString name;
    std::vector<double> coordinates;
};

// One file and its outcome. A null message means that the read succeeds without a word; otherwise
// it fails with exactly that one message.
struct ReaderCase {
    const char *name;
    const char *content;
    std::vector<Dimension> expected; // empty: the read fails and the grid keeps its one "old" dimension
    const char *message;
};

class StructuredGridReaderCases : public ::testing::TestWithParam<ReaderCase> {};

// What "0 10 11" yields: the step is (10 - 0) / (11 - 1) = 1, both ends included.
const std::vector<double> xs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST_P(StructuredGridReaderCases, Read)
{
    const ReaderCase &c = GetParam();
    QTemporaryDir dir;
    const QString fileName = dir.filePath("grid.txt");
    ASSERT_TRUE(writeFile(fileName, c.content));

    // The grid starts with three dimensions, the first named "old", so a refused read that cleared
    // or partly filled it would show. No case expects three dimensions, so a successful read must
    // replace this shape.
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(3);
    grid.setDimensionName(0, "old");
    std::unique_ptr<jnxAbstractDataReader> created(createVelorinStructuredGridReader());
    velorinStructuredGridReader *reader = qobject_cast<velorinStructuredGridReader *>(created.get());
    ASSERT_NE(reader, nullptr);
    reader->setStructuredGrid(&grid);

    MessageCapture capture;
    const bool ok = reader->read(fileName);
    EXPECT_EQ(ok, c.message == nullptr);
    EXPECT_EQ(MessageCapture::messages(), c.message ? QStringList(c.message) : QStringList());
    if (!ok) {
        EXPECT_EQ(grid.numberOfDimensions(), 3);
        EXPECT_EQ(grid.dimensionName(0), "old");
        return;
    }
    ASSERT_EQ(grid.numberOfDimensions(), int(c.expected.size()));
    for (int d = 0; d < grid.numberOfDimensions(); ++d) {
        EXPECT_EQ(grid.dimensionName(d), c.expected[d].name);
        EXPECT_EQ(grid.numberOfPoints(d), (long long)c.expected[d].coordinates.size());
        const std::vector<double> read = jnxContainerVectorToStdVector(grid.coordinates(d));
        // Sizes are asserted before the loop, which indexes both vectors by the same j.
        ASSERT_EQ(read.size(), c.expected[d].coordinates.size());
        for (size_t j = 0; j < read.size(); ++j)
            EXPECT_NEAR(read[j], c.expected[d].coordinates[j], 1e-12);
    }
}

// Some outcomes are easy to miss. A minimum of "abc" counts as 0, so that file still gives xs,
// while a count of "abc" or 2.5 is refused. A file without any dimension gets the minimum and
// maximum message. The values -1e308 and 1e308 are finite, but their difference, 2e308, exceeds
// the largest double, about 1.8e308. Two axes of 20000 make 400000000 points, over the bound of
// 100000000. In secondLineBad the valid first line must not reach the grid.
INSTANTIATE_TEST_SUITE_P(
    Cases, StructuredGridReaderCases,
    ::testing::Values(
        ReaderCase{"oneLine", "x 0 10 11\n", {{"x", xs}}, nullptr},
        ReaderCase{"twoLines", "x 0 10 11\ny 2 4 3\n", {{"x", xs}, {"y", {2, 3, 4}}}, nullptr},
        ReaderCase{"noFinalLineEnd", "x 0 10 11\ny 2 4 3", {{"x", xs}, {"y", {2, 3, 4}}}, nullptr},
        ReaderCase{"extraTokensAndBlankLines", "x 0 10 11 comment here\n\n\n\ty\t2 4 3 more\n\n",
                   {{"x", xs}, {"y", {2, 3, 4}}}, nullptr},
        ReaderCase{"minimumNotANumber", "x abc 10 11\n", {{"x", xs}}, nullptr},
        ReaderCase{"emptyFile", "", {}, minMax},
        ReaderCase{"whiteSpaceOnly", " \n\t\n", {}, minMax},
        ReaderCase{"minimumEqualsMaximum", "x 1 1 5\n", {}, minMax},
        ReaderCase{"secondLineBad", "x 0 10 11\ny 4 2 3\n", {}, minMax},
        ReaderCase{"onePoint", "x 0 1 1\n", {}, points},
        ReaderCase{"fractionalCount", "x 0 1 2.5\n", {}, points},
        ReaderCase{"countNotANumber", "x 0 1 abc\n", {}, points},
        ReaderCase{"lastLineWithoutCount", "x 0 10 11\ny 2 4", {}, points},
        ReaderCase{"infiniteMaximum", "x 0 inf 3\n", {}, finite},
        ReaderCase{"nanMinimum", "x nan 1 3\n", {}, finite},
        ReaderCase{"rangeOverflows", "x -1e308 1e308 3\n", {}, finite},
        ReaderCase{"tooManyPoints", "x 0 1 20000\ny 0 1 20000\n", {}, bound},
        ReaderCase{"hugeCount", "x 0 1 99999999999999999\n", {}, bound}),
    [](const ::testing::TestParamInfo<ReaderCase> &info) { return std::string(info.param.name); });

// The missing grid is reported ahead of the missing file: the same absent path gives a different
// message once a grid is set.
TEST(StructuredGridReader, WithoutGridOrFile)
{
    velorinStructuredGridReader reader;
    EXPECT_EQ(reader.description(), "");
    EXPECT_TRUE(reader.handled().isEmpty());
    EXPECT_EQ(reader.identifier(), "velorinStructuredGridReader");
    {
        MessageCapture capture;
        EXPECT_FALSE(reader.read("/nonexistent/grid.txt"));
        EXPECT_EQ(MessageCapture::messages(),
                  QStringList("You must set the grid first using setStructuredGrid method. Nothing is done"));
    }
    velorinStructuredGrid grid;
    reader.setStructuredGrid(&grid);
    EXPECT_EQ(reader.structuredGrid(), &grid);
    MessageCapture capture;
    // Starts as true so that false proves the call by name ran. Were "read" not known to the
    // meta-object system, invokeMethod would fail and leave the value untouched.
    bool result = true;
    QMetaObject::invokeMethod(&reader, "read", Q_RETURN_ARG(bool, result), Q_ARG(QString, "/nonexistent/grid.txt"));
    EXPECT_FALSE(result);
    EXPECT_EQ(MessageCapture::messages(), QStringList("Unable to read file /nonexistent/grid.txt"));
    EXPECT_EQ(grid.numberOfDimensions(), 0);
}

// A device is not read, and a line is read no further than the bound: a
// file may never end its first line.
TEST(StructuredGridReader, RefusesDevicesAndLinesBeyondTheBound)
{
    QTemporaryDir dir;
    const QString longLine = dir.filePath("long.txt");
    // Apart from its length the line is valid: 9 characters of fields plus maximumLineLength
    // spaces put it 9 over the bound, so length alone can be the cause of the refusal.
    ASSERT_TRUE(writeFile(longLine, "x 0 10 11" + QByteArray(jnxLineReader::maximumLineLength, ' ') + "\n"));

    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(1);
    grid.setDimensionName(0, "old");
    velorinStructuredGridReader reader;
    reader.setStructuredGrid(&grid);
    const struct
    {
        QString file;
        QString message;
    } cases[] = {
        {"/dev/zero", "File /dev/zero is not a regular file in StructuredGridReader node"},
        {longLine, QStringLiteral("Line 1 of file %1 holds more than %2 characters in StructuredGridReader node")
                       .arg(longLine)
                       .arg(jnxLineReader::maximumLineLength)},
    };
    for (const auto &c : cases) {
        MessageCapture capture;
        EXPECT_FALSE(reader.read(c.file));
        EXPECT_EQ(MessageCapture::messages(), QStringList(c.message));
        EXPECT_EQ(grid.numberOfDimensions(), 1);
        EXPECT_EQ(grid.dimensionName(0), "old");
    }
}

// A stop request ends the read, saying nothing, the grid as it was.
TEST(StructuredGridReader, EndsOnAStopRequest)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("grid.txt");
    // The 100000 blank lines give the reader enough to go through for the stop request to be asked
    // several times before the one line that holds a dimension.
    ASSERT_TRUE(writeFile(name, QByteArray(100000, '\n') + "x 0 10 11\n"));

    velorinStructuredGrid grid;
    velorinStructuredGridReader reader;
    reader.setStructuredGrid(&grid);
    int looks = 0;
    // The first three calls answer false and the fourth true. Counting exactly 4 afterwards shows
    // that the reader stops at the first true and does not ask again.
    reader.setStopRequest([&looks] { return ++looks > 3; });
    MessageCapture capture;
    EXPECT_FALSE(reader.read(name));
    EXPECT_EQ(looks, 4);
    EXPECT_EQ(MessageCapture::messages(), QStringList());
    EXPECT_EQ(grid.numberOfDimensions(), 0);

    // The same reader then reads the same file to its end, so the earlier failure came from the
    // request alone and leaves nothing behind that blocks a later read.
    reader.setStopRequest([] { return false; });
    EXPECT_TRUE(reader.read(name));
    EXPECT_EQ(grid.numberOfDimensions(), 1);
}
