// The value-function writer: the header and slices byte by byte (decoded
// here as little-endian), appended slices read back through the file reader,
// and the refusals. The node writes only a file its run was given, into the
// run's temporary file beside it (velorinRunFiles, tested here too).
#include "velorinComposerNodeHJBWriteValueFunction.h"
#include "velorinRunFile.h"
#include "velorinRunFiles.h"
#include "velorinRunTarget.h"
#include "velorinValueFunctionRange.h"

#include "HJBNodeTestSupport.h"
#include "MessageCapture.h"
#include "ValueRangeMessages.h"

#include <velorinValueFunctionFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>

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
        ASSERT_TRUE(grant());
        node.setRunFiles(files);
    }

    // Grants path to the run, its temporary file then in working.
    bool grant()
    {
        if (!files->grant(velorinRunTarget::resolve(dir.path(), path)))
            return false;
        working = files->workingFile(path)->fileName();
        return !working.isEmpty();
    }

    // Links file name, grid and value function.
    void linkRequired()
    {
        fileName = inputs.link(node, 0, path);
        inputs.link(node, 1, &grid);
        inputs.link(node, 2, &valueFunction);
    }

    QTemporaryDir dir;
    std::shared_ptr<velorinRunFiles> files = std::make_shared<velorinRunFiles>(dir.path());
    // The file the run was given, and the temporary file the node writes for it.
    QString path;
    QString working;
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
    QByteArray bytes = contents(working);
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
    bytes = contents(working);
    ASSERT_EQ(bytes.size(), 52 + 5 * 48);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(doublesAt(bytes, 52 + 48 * k, 6), slice(k)) << k;
    EXPECT_EQ(doublesAt(bytes, 244, 6), slice(4));
    EXPECT_TRUE(capture.messages().isEmpty()) << qPrintable(capture.messages().join('\n'));

    velorinValueFunctionFile file;
    ASSERT_TRUE(file.readHeader(working));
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
    bytes = contents(working);
    ASSERT_EQ(bytes.size(), 100);
    EXPECT_EQ(doublesAt(bytes, 52, 6), slice(7));
}

TEST_F(velorinComposerHJBWriteValueFunction, WithoutMaximumTimeTheSliceCountIsZero)
{
    linkRequired();
    assign(valueFunction, slice(1));
    node.run();
    const QByteArray bytes = contents(working);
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
    EXPECT_EQ(contents(working), QByteArray());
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
    assign(valueFunction, slice(0));
    makeGrid(grid, {{0, 1, 2, 3, 4, 5}});
    node.run();
    makeGrid(grid, {{0, 0.5, 1}, {10, 20}});

    *time = 3; // a later time on a file that was never started: nothing is written
    node.run();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(contents(working), QByteArray());

    const QStringList logged = capture.messages().filter("HJB Write Value Function");
    EXPECT_EQ(logged, (QStringList{mismatch, mismatch, unwritable.arg(path)}));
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
    const QByteArray before = contents(working);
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
            EXPECT_EQ(contents(working), before);
        }
    }
}

// A document may name any file: a name its run was not given is never
// written, whatever it points at, with or without files given to the run.
TEST_F(velorinComposerHJBWriteValueFunction, ANameTheRunWasNotGivenIsNotWritten)
{
    linkRequired();
    inputs.link(node, 4, 4LL);
    long long *time = inputs.link(node, 3, 0LL);
    assign(valueFunction, slice(0));
    const QByteArray notes("notes of the user\n");
    const QString other = dir.filePath("notes.txt");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(notes) == notes.size());
    file.close();
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling")));
    const QString names[] = {other, dir.filePath("new.bin"), "../value.bin", dir.filePath("dangling")};
    for (const bool given : {true, false}) {
        node.setRunFiles(given ? files : nullptr);
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            *fileName = name;
            for (const long long t : {0LL, 1LL}) {
                *time = t;
                MessageCapture capture(1);
                node.run();
                EXPECT_EQ(capture.messages(),
                          QStringList("The value function file " + QDir::toNativeSeparators(name) +
                                      " is not written: a run writes only the files it was given (HJB Write Value "
                                      "Function node)."));
            }
        }
    }
    EXPECT_EQ(contents(other), notes);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("new.bin")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    EXPECT_EQ(contents(working), QByteArray());
}

// The first slice whose values leave the range of a double at the bottom
// (positive values below the smallest normal double) is warned of once a run;
// the first one holding values the scheme cannot carry (negative, zero,
// infinite or NaN: a value function is positive) fails the run, once a run;
// both name their time step, and a new run (time 0) tells again. Tiny normal
// values are no cause.
TEST_F(velorinComposerHJBWriteValueFunction, ValuesOutOfTheRangeOfADoubleAreToldOnceARun)
{
    linkRequired();
    inputs.link(node, 4, 9LL);
    long long *time = inputs.link(node, 3, 0LL);
    const double smallest = std::numeric_limits<double>::min();
    const double infinite = std::numeric_limits<double>::infinity();
    const ValueRangeMessages told("HJB Write Value Function", 9, 6);
    using M = ValueRangeMessages;
    ValueRangeMessages::expectTold(
        {
            {0, {1.0, 1e-300, smallest, 1e-307, 1.0, 2.0}, QString(), true},
            {1, {1.0, 1e-300, smallest, 4.3e-319, 1.0, 2.0}, told.below(1, 1), true},
            {2, {1e-320, 1e-320, 1e-310, 1.0, 1.0, 2.0}, QString(), true},
            {3, {-1.78e131, -1e-320, infinite, 1e-320, 1.0, 2.0},
             told.notCarried(3, 2, " (the lowest -1.78e+131)", 0, 1, M::atEveryEmission("the spot price 10")),
             false},
            {4, {-1.0, 0.0, std::nan(""), 1.0, 1.0, 2.0}, QString(), false},
            {0, {1e-320, 1e-320, 1e-310, 1.0, 1.0, 2.0}, told.below(0, 3), true},
            {1, {1.0, -infinite, std::nan(""), 1.0, 1.0, 2.0}, told.notCarried(1, 0, "", 0, 2, M::overflow()), false},
            {0, {1.0, 0.0, 0.0, 1e-320, 1.0, 2.0}, told.notCarried(0, 0, "", 2, 0, M::underflow()), false},
        },
        [&](const ValueRangeMessages::Step &step) {
            *time = step.time;
            assign(valueFunction, step.values);
            node.run();
        });
}

// Negative values are told with where they lie on the grid (emissions 0,
// 10, 20 by spot prices 5, 6, 7), the cause read from it: the upper
// emission end alone, every emission of some spot prices (a cause that does
// not depend on the emission), or elsewhere; without a grid that matches,
// the causes a step can have.
TEST(ValueFunctionRange, TheCauseOfNegativeValuesIsReadFromWhereTheyLie)
{
    velorinStructuredGrid grid;
    makeGrid(grid, {{0, 10, 20}, {5, 6, 7}});
    struct Case
    {
        const char *name;
        std::vector<double> values;
        const velorinStructuredGrid *grid;
        QString said;
    };
    const Case cases[] = {
        {"upper emission end", {1, 1, 1, 1, 1, -2, 1, 1, -1}, &grid,
         "They lie at the upper end of the emissions alone (the emission 20), at the spot prices 6 to 7, whose rows "
         "take the derivative the boundary gives: the step is longer than these rows hold; shorten the time step, or "
         "lower the CFL number"},
        {"every emission of two spot prices", {1, 1, 1, -1, -1, -1, -3, -1, 0}, &grid,
         ValueRangeMessages::atEveryEmission("the spot prices 6 to 7")},
        {"elsewhere", {1, -1, 1, 1, 1, 1, 1, 1, 1}, &grid,
         "They lie at the emission 10 of the spot price 5, where the emission rate of the running plants over the "
         "emission step and the spot's rates enter the explicit part of a theta above 0 beyond its CFL bound: "
         "shorten the time step, or lower the CFL number"},
        {"no grid", {1, -1, 1, 1, 1, 1, 1, 1, 1}, nullptr, ValueRangeMessages::growth()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        jnxContainerVector<double> values;
        for (double v : c.values)
            values.append(v);
        QString text;
        EXPECT_EQ(velorinValueFunctionRange::check(values, 9, 4, nullptr, "Node", &text, c.grid),
                  velorinValueFunctionRange::NotCarried);
        EXPECT_TRUE(text.contains(c.said + " (Node node).")) << text.toStdString();
    }
}

// Zeros beside positive values: the linear solvers take the values far below
// a slice's largest at that one's scale, so they round to zero the values
// below largest x 4.9e-324 (2^-1074). Up to a largest of 2^52 those are below
// the smallest normal double, 2^-1022, and the double's range is the cause;
// beyond, normal doubles are lost and the spread is.
TEST(ValueFunctionRange, ZerosBesideLargeValuesNameTheSpreadTheSolverCannotCarry)
{
    const struct
    {
        double largest;
        QString said;
    } cases[] = {
        {2.0, ValueRangeMessages::underflow()},
        {1e15, ValueRangeMessages::underflow()},
        {std::ldexp(1.0, 51), ValueRangeMessages::underflow()},
        {std::ldexp(1.0, 52), ValueRangeMessages::spread("4.5e+15", "2.2e-308")},
        {1e16, ValueRangeMessages::spread("1e+16", "4.9e-308")},
        {1.04028e237, ValueRangeMessages::spread("1.04e+237", "5.1e-87")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.largest);
        jnxContainerVector<double> values;
        for (double v : {0.0, 0.0, 4.02153e-87, c.largest / 8.0, c.largest})
            values.append(v);
        QString text;
        EXPECT_EQ(velorinValueFunctionRange::check(values, 5, 2707, nullptr, "Node", &text),
                  velorinValueFunctionRange::NotCarried);
        EXPECT_TRUE(text.endsWith(QStringLiteral("no result. ") + c.said + " (Node node).")) << text.toStdString();
    }
}

// Given a relative name, the run takes it against its folder; a ".." in it
// is left for the system to resolve (after a link, it leads on from where
// the link leads).
TEST_F(velorinComposerHJBWriteValueFunction, ARelativeNameIsTakenAgainstTheRunsFolder)
{
    linkRequired();
    *fileName = "./value.bin";
    assign(valueFunction, slice(0));
    MessageCapture capture(1);
    node.run();
    EXPECT_TRUE(capture.messages().isEmpty()) << qPrintable(capture.messages().join('\n'));
    EXPECT_EQ(contents(working).size(), 100);
    EXPECT_EQ(velorinRunFiles::absolute("/a/b", "../c/./d"), "/a/b/../c/d");
    EXPECT_EQ(velorinRunFiles::absolute("/a/b", "/e/f"), "/e/f");
}

// The temporary file lies beside its target, hidden; commit() puts a whole
// value-function file in place and removes a temporary file that holds none
// (its target stays), discard() and the destructor leave every target as it
// was. Nothing else is left in the folder.
TEST_F(velorinComposerHJBWriteValueFunction, RunFilesReplaceTargetsOnlyWhole)
{
    EXPECT_EQ(QFileInfo(working).absolutePath(), QFileInfo(path).absolutePath());
    EXPECT_TRUE(QFileInfo(working).fileName().startsWith(".value.bin."));
    const QByteArray earlier("the earlier file\n");
    const auto writeEarlier = [this, &earlier] {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size();
    };
    ASSERT_TRUE(writeEarlier());
    const QDir folder(dir.path());
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

    linkRequired();
    assign(valueFunction, slice(0));
    node.run();
    files->discard();
    EXPECT_EQ(contents(path), earlier);
    EXPECT_EQ(folder.entryList(all), QStringList("value.bin"));
    EXPECT_FALSE(files->workingFile(path));

    // Written in part only, and not said whole by its writer.
    ASSERT_TRUE(grant());
    {
        QFile part;
        ASSERT_TRUE(files->workingFile(path)->open(part));
        ASSERT_TRUE(part.write("\x03\0\0\0", 4) == 4);
    }
    EXPECT_EQ(files->commit(), QStringList());
    EXPECT_EQ(contents(path), earlier);
    EXPECT_EQ(folder.entryList(all), QStringList("value.bin"));

    // Whole: put in place, with the earlier file's permissions (0640: not
    // those of a new temporary file, 0600, nor those the umask gives).
    const QFile::Permissions earlierPermissions =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, earlierPermissions));
    ASSERT_TRUE(grant());
    node.run();
    const QByteArray whole = contents(working);
    ASSERT_EQ(whole.size(), 100);
    EXPECT_EQ(files->commit(), QStringList(path));
    EXPECT_EQ(contents(path), whole);
    EXPECT_EQ(QFile::permissions(path), earlierPermissions);
    EXPECT_EQ(folder.entryList(all), QStringList("value.bin"));

    // A new file takes the umask (027: 0640, not the temporary file's 0600).
    ASSERT_TRUE(QFile::remove(path));
    const mode_t umask = ::umask(027);
    ASSERT_TRUE(grant());
    node.run();
    EXPECT_EQ(files->commit(), QStringList(path));
    ::umask(umask);
    EXPECT_EQ(QFile::permissions(path), earlierPermissions);

    // Gone before commit(): the targets stay.
    {
        velorinRunFiles scoped(dir.path());
        ASSERT_TRUE(scoped.grant(velorinRunTarget::resolve(dir.path(), "value.bin")));
        EXPECT_EQ(scoped.targets(), QStringList(path));
        EXPECT_EQ(folder.entryList(all).size(), 2);
    }
    EXPECT_EQ(contents(path), whole);
    EXPECT_EQ(folder.entryList(all), QStringList("value.bin"));

    // A folder that takes no file grants nothing.
    QString error;
    EXPECT_FALSE(files->grant(velorinRunTarget::resolve(dir.path(), "missing/value.bin"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(files->workingFile(dir.filePath("missing/value.bin")));
}

// A slice that fails after whole ones leaves the file unfinished, even with
// slices written whole after it: the run's end keeps the earlier file. Time
// 0 starts the file anew and whole.
TEST_F(velorinComposerHJBWriteValueFunction, AFailedSliceKeepsTheEarlierFile)
{
    const QByteArray earlier("the earlier file\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    // Granted as it now is.
    files->discard();
    ASSERT_TRUE(grant());
    linkRequired();
    inputs.link(node, 4, 4LL);
    long long *time = inputs.link(node, 3, 0LL);
    assign(valueFunction, slice(0));
    node.run();
    const std::shared_ptr<velorinRunFile> file = files->workingFile(path);
    EXPECT_TRUE(file->isWhole());

    // A grid of 3 points against the file's 6: the slice is refused.
    *time = 1;
    makeGrid(grid, {{0, 0.5, 1}, {10}});
    assign(valueFunction, {1, 2, 3});
    {
        MessageCapture capture(1);
        node.run();
        EXPECT_EQ(capture.messages().filter("HJB Write Value Function"),
                  QStringList("Unable to write the value function file " + path
                              + " in HJB Write Value Function node."));
    }
    EXPECT_FALSE(file->isWhole());
    *time = 2;
    makeGrid(grid, {{0, 0.5, 1}, {10, 20}});
    assign(valueFunction, slice(2));
    node.run();
    EXPECT_FALSE(file->isWhole());
    EXPECT_EQ(contents(working).size(), 100 + 48);
    EXPECT_EQ(files->commit(), QStringList());
    EXPECT_EQ(contents(path), earlier);

    // Started anew, the file is whole again and put in place.
    ASSERT_TRUE(grant());
    *time = 0;
    node.run();
    EXPECT_TRUE(files->workingFile(path)->isWhole());
    EXPECT_EQ(files->commit(), QStringList(path));
    EXPECT_EQ(contents(path).size(), 100);
}
