// The value-function writer: the header and slices byte by byte (decoded
// here as little-endian), appended slices read back through the file reader,
// and the refusals.
#include "velorinComposerNodeHJBWriteValueFunction.h"

#include "HJBNodeTestSupport.h"
#include "MessageCapture.h"

#include <velorinValueFunctionFile.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint32 int32At(const QByteArray &bytes, int offset)
{
    quint32 value = 0;
    for (int b = 3; b >= 0; --b)
        value = (value << 8) | quint8(bytes.at(offset + b));
    return qint32(value);
}

double doubleAt(const QByteArray &bytes, int offset)
{
    quint64 bits = 0;
    for (int b = 7; b >= 0; --b)
        bits = (bits << 8) | quint8(bytes.at(offset + b));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<double> doublesAt(const QByteArray &bytes, int offset, int count)
{
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(doubleAt(bytes, offset + 8 * i));
    return out;
}

std::vector<double> slice(int k)
{
    std::vector<double> out;
    for (int p = 0; p < 6; ++p)
        out.push_back(100.0 * k + p + 0.25);
    return out;
}

void assign(jnxContainerVector<double> &target, const std::vector<double> &v)
{
    target.clear();
    for (double x : v)
        target << x;
}

class velorinComposerHJBWriteValueFunction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeGrid(grid, {{0, 0.5, 1}, {10, 20}});
        path = dir.filePath("value.bin");
    }

    // Links file name, grid and value function.
    void linkRequired()
    {
        fileName = inputs.link(node, 0, path);
        inputs.link(node, 1, &grid);
        inputs.link(node, 2, &valueFunction);
    }

    QTemporaryDir dir;
    QString path;
    velorinStructuredGrid grid;
    jnxContainerVector<double> valueFunction;
    HJBNodeInputs inputs;
    velorinComposerNodeHJBWriteValueFunction node;
    QString *fileName = nullptr;
};

} // namespace

TEST_F(velorinComposerHJBWriteValueFunction, KeyTitleAndLabels)
{
    EXPECT_EQ(node.type(), "velorinHJBWriteValueFunction");
    EXPECT_EQ(node.titleHint(), "HJB Write Value Function");
    EXPECT_EQ(node.receivers().count(), 5);
    EXPECT_TRUE(node.emitters().isEmpty());
    const QStringList labels{"File name", "Structured grid", "Value function", "Time", "Maximum time", "input"};
    for (int i = 0; i < labels.count(); ++i)
        EXPECT_EQ(node.inputLabelHint(i), labels.at(i));
    EXPECT_EQ(node.outputLabelHint(0), "output");
    for (jnxComposerTransmitter *receiver : node.receivers())
        EXPECT_NE(receiver->dataTransmission(), jnxComposerTransmitter::ByReference);
}

TEST_F(velorinComposerHJBWriteValueFunction, HeaderThenAppendedSlices)
{
    linkRequired();
    inputs.link(node, 4, 4LL);
    assign(valueFunction, slice(0));
    MessageCapture capture(1);
    node.run(); // Time unlinked: the file starts
    QByteArray bytes = contents(path);
    ASSERT_EQ(bytes.size(), 100);
    EXPECT_EQ(int32At(bytes, 0), 3);
    EXPECT_EQ(doublesAt(bytes, 4, 3), (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(int32At(bytes, 28), 2);
    EXPECT_EQ(doublesAt(bytes, 32, 2), (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(int32At(bytes, 48), 5);
    EXPECT_EQ(doublesAt(bytes, 52, 6), slice(0));

    long long *time = inputs.link(node, 3, 1LL);
    for (long long t = 1; t <= 4; ++t) {
        *time = t;
        assign(valueFunction, slice(int(t)));
        node.run();
    }
    bytes = contents(path);
    ASSERT_EQ(bytes.size(), 52 + 5 * 48);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(doublesAt(bytes, 52 + 48 * k, 6), slice(k)) << k;
    EXPECT_EQ(doublesAt(bytes, 244, 6), slice(4));
    EXPECT_TRUE(capture.messages().isEmpty()) << qPrintable(capture.messages().join('\n'));

    velorinValueFunctionFile file;
    ASSERT_TRUE(file.readHeader(path));
    EXPECT_EQ(file.nx(), 3);
    EXPECT_EQ(file.ny(), 2);
    EXPECT_EQ(file.numberOfSlices(), 5);
    EXPECT_EQ(values(file.yCoordinates()), (std::vector<double>{10.0, 20.0}));
    jnxContainerVector<double> read;
    ASSERT_TRUE(file.readSlice(4, read));
    EXPECT_EQ(values(read), slice(4));
    EXPECT_EQ(file.value(2, 1 + 3 * 1), slice(2)[4]); // point (1, 1)

    *time = 0; // starts the file anew
    assign(valueFunction, slice(7));
    node.run();
    bytes = contents(path);
    ASSERT_EQ(bytes.size(), 100);
    EXPECT_EQ(doublesAt(bytes, 52, 6), slice(7));
}

TEST_F(velorinComposerHJBWriteValueFunction, WithoutMaximumTimeTheSliceCountIsZero)
{
    linkRequired();
    assign(valueFunction, slice(1));
    node.run();
    const QByteArray bytes = contents(path);
    ASSERT_EQ(bytes.size(), 100);
    EXPECT_EQ(int32At(bytes, 48), 0);
}

// A linked maximum time without a value stands for a refused step count: the
// file of an earlier run stays as it was.
TEST_F(velorinComposerHJBWriteValueFunction, LinkedMaximumTimeWithoutValueKeepsTheFile)
{
    linkRequired();
    assign(valueFunction, slice(1));
    inputs.link(node, 4, static_cast<long long *>(nullptr));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("an earlier run") == 14);
    file.close();
    MessageCapture capture(1);
    node.run();
    EXPECT_EQ(capture.messages(),
              QStringList{"No maximum time: the value function file " + path +
                          " is left as it was in HJB Write Value Function node."});
    EXPECT_EQ(contents(path), QByteArray("an earlier run"));
}

TEST_F(velorinComposerHJBWriteValueFunction, MissingInputsWriteNothing)
{
    assign(valueFunction, slice(0));
    for (int unlinked = 0; unlinked < 3; ++unlinked) {
        SCOPED_TRACE(unlinked);
        velorinComposerNodeHJBWriteValueFunction writer;
        HJBNodeInputs linked;
        if (unlinked != 0)
            linked.link(writer, 0, path);
        if (unlinked != 1)
            linked.link(writer, 1, &grid);
        if (unlinked != 2)
            linked.link(writer, 2, &valueFunction);
        MessageCapture capture(1);
        writer.run();
        EXPECT_EQ(capture.messages(), QStringList{"No input specified. Nothing is done."});
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(velorinComposerHJBWriteValueFunction, FailuresAreReported)
{
    const QString mismatch =
        "Value function and two-dimensional grid do not match in HJB Write Value Function node. Nothing is done.";
    const QString unwritable = "Unable to write the value function file %1 in HJB Write Value Function node.";
    linkRequired();
    long long *time = inputs.link(node, 3, 0LL);
    MessageCapture capture(1);

    assign(valueFunction, {1, 2, 3, 4, 5}); // one value short of the grid
    node.run();
    EXPECT_FALSE(QFile::exists(path));
    assign(valueFunction, slice(0));
    makeGrid(grid, {{0, 1, 2, 3, 4, 5}});
    node.run();
    EXPECT_FALSE(QFile::exists(path));
    makeGrid(grid, {{0, 0.5, 1}, {10, 20}});

    *fileName = dir.filePath("missing/value.bin"); // no such folder
    node.run();
    *fileName = path;
    *time = 3; // a later time on a file that was never started: none is made
    node.run();
    EXPECT_FALSE(QFile::exists(path));

    const QStringList logged = capture.messages().filter("HJB Write Value Function");
    EXPECT_EQ(logged, (QStringList{mismatch, mismatch, unwritable.arg(dir.filePath("missing/value.bin")),
                                   unwritable.arg(path)}));
}

TEST_F(velorinComposerHJBWriteValueFunction, SliceCountBeyondThirtyTwoBitsWritesNothing)
{
    // 2^31 - 2 steps still fit the header's count of 2^31 - 1 slices; one
    // more, or 2^32 (which would wrap to 1 slice), starts no file and adds
    // no slice to the one written before.
    linkRequired();
    long long *maximum = inputs.link(node, 4, 2147483646LL);
    long long *time = inputs.link(node, 3, 0LL);
    assign(valueFunction, slice(0));
    {
        MessageCapture capture(1);
        node.run();
        EXPECT_TRUE(capture.messages().isEmpty()) << qPrintable(capture.messages().join('\n'));
    }
    const QByteArray before = contents(path);
    ASSERT_EQ(before.size(), 100);
    EXPECT_EQ(int32At(before, 48), 2147483647);

    for (const long long steps : {2147483647LL, 4294967296LL}) {
        SCOPED_TRACE(steps);
        *maximum = steps;
        for (const long long t : {0LL, 1LL}) {
            *time = t;
            MessageCapture capture(1);
            node.run();
            EXPECT_EQ(capture.messages(),
                      QStringList(QString("The value function file %1 can hold 2147483646 time steps at most, not %2: "
                                          "nothing is written in HJB Write Value Function node.")
                                      .arg(path)
                                      .arg(steps)));
            EXPECT_EQ(contents(path), before);
        }
    }
}

// A document may name any file: one that is neither empty nor a value
// function file of a run is left as it was, at the first time and later.
TEST_F(velorinComposerHJBWriteValueFunction, AFileNotOfARunIsLeftAsItWas)
{
    linkRequired();
    inputs.link(node, 4, 4LL);
    long long *time = inputs.link(node, 3, 0LL);
    assign(valueFunction, slice(0));
    const QByteArray notes("notes of the user\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(notes) == notes.size());
    file.close();
    for (const long long t : {0LL, 1LL}) {
        SCOPED_TRACE(t);
        *time = t;
        MessageCapture capture(1);
        node.run();
        EXPECT_EQ(capture.messages(), QStringList(path + " is not a value function file written by a run: it is left "
                                                         "as it was in HJB Write Value Function node."));
        EXPECT_EQ(contents(path), notes);
    }

    // An emptied file is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    *time = 0;
    MessageCapture capture(1);
    node.run();
    EXPECT_TRUE(capture.messages().isEmpty()) << qPrintable(capture.messages().join('\n'));
    EXPECT_EQ(contents(path).size(), 100);
}
