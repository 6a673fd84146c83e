/*
 * Feeds ill-formed or extreme documents, data files and hand-wired nodes to the composer, and
 * checks what is refused, what still runs and what is logged. The builder functions return
 * document text made of leaves, loops and edges; a test wraps it with docWrap, reads it through
 * the fixture's reader and, when it is accepted, runs it through the evaluator. Two records are
 * then compared: testLog(), where probes and sinks leave their traces, and the messages the
 * fixture collects from the logger. One fixture serves a whole table of cases, so a case clears
 * the records it checks before reading and the scene afterwards. Two tests skip the document and
 * drive a comparison node and a while loop directly.
 */
#include "velorinBudgetFiller.h"
#include "jnxComposerTestDocuments.h"
#include "jnxComposerTestNodes.h"

#include "jnxComposerEvaluator.h"
#include "jnxComposerGraph.h"
#include "jnxComposerMemoryBudget.h"
#include "jnxComposerNodeComparison.h"
#include "jnxComposerNodeComposite.h"
#include "jnxComposerNodeControlWhile.h"
#include "jnxComposerReader.h"
#include "jnxComposerScalar.h"
#include "jnxComposerScene.h"
#include "jnxLogger.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Documents that once crashed the reader or the evaluator, or converted
// numbers with undefined behaviour. Each must give a clear message and a
// refused value or document. Run it under AddressSanitizer and
// UndefinedBehaviorSanitizer as well (a build with
// -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined").
namespace {
// Drops what Qt itself prints while a test runs; the tests judge the logger's messages, which
// reach them through the subscription instead.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Wires one reader and one evaluator to a shared graph and scene, and records what the logger
// publishes. The logger and the Qt message handler are global to the process, so what SetUp
// changes there TearDown has to put back for the tests that follow.
class BadDocument : public ::testing::Test
{
protected:
    // Saves the old message handler and log level before replacing them, subscribes to the logger,
    // then connects the parts. The reader gets factory, scene and graph, and the evaluator the
    // same graph, so a document that was read can be run at once.
    void SetUp() override
    {
        ensureApplication();
        clearTestLog();
        previous = qInstallMessageHandler(quiet);
        // Node failures are logged at level 1, as a run's listener sees them.
        level = jnxLogger::instance()->level();
        jnxLogger::instance()->setLevel(1);
        // The parameter level is the message's own level and hides the member of that name. It is
        // written before the text, which is why expected messages begin with a number, as in "17
        // Size -1 refused". publishingWarning() is asked inside the callback, while the message is
        // being published, to sort failures from warnings.
        subscription = jnxLogger::instance()->subscribe([this](int level, const QString &message) {
            QMutexLocker locker(&mutex);
            messages << QStringLiteral("%1 %2").arg(level).arg(message);
            if (!jnxLogger::publishingWarning())
                failures << message;
        });
        scene.setGraph(&graph);
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
        evaluator.setGraph(&graph);
    }
    // Unsubscribes first: the callback captures this fixture, and a message arriving after its
    // destruction would write into lists that are gone.
    void TearDown() override
    {
        jnxLogger::instance()->unsubscribe(subscription);
        jnxLogger::instance()->setLevel(level);
        qInstallMessageHandler(previous);
    }

    // Joins the messages with line breaks, one "level text" entry after the other. It takes the
    // mutex itself, so it must not be called while the caller holds a locker on it: a plain QMutex
    // locked twice by one thread blocks forever.
    QString log() const
    {
        QMutexLocker locker(&mutex);
        return messages.join(QLatin1Char('\n'));
    }

    QtMessageHandler previous = nullptr;
    int level = 0;
    int subscription = 0;
    // Guards messages and failures, which the logger's callback writes and the tests read and
    // clear. It is mutable so that the const log() can lock it.
    mutable QMutex mutex;
    QStringList messages;
    // The messages written as no warning: the failures.
    QStringList failures;
    // Members are destroyed in reverse order, so the evaluator and the reader go before the scene,
    // graph and factory they were given pointers to.
    TestFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    jnxComposerEvaluator evaluator;
};

// A value feeding "array_scalar" size, the array read by a sink.
QString sized(const QString &kind, const QString &value)
{
    // Input 1 of array_scalar is its size; the other inputs stay unlinked. With a real 2.7 the
    // size is cut to 2 and the sink logs "sink:0,0"; with a refused size the sink logs nothing.
    return docLeaf(1, "size", kind, {value}) + docLeaf(2, "array", "array_scalar") + docLeaf(3, "sink", "vectorSink", {"sink"})
        + docEdge(1, 0, 2, 1) + docEdge(2, 0, 3, 0);
}

// A value feeding "incr", the result read by a probe.
QString incremented(const QString &kind, const QString &value)
{
    // With the integer 9223372036854775806 the successor is still the largest 64-bit integer, and
    // the probe logs 9.22337e+18. One higher, incr has no successor to give and the probe logs its
    // bare name.
    return docLeaf(1, "value", kind, {value}) + docLeaf(2, "incr", "incr") + docLeaf(3, "probe", "probe", {"probe"})
        + docEdge(1, 0, 2, 0) + docEdge(2, 0, 3, 0);
}

// A loop counting Iteration below 3 whose Body output Iteration comes from
// bodySource (node 9, output 0) and whose last value a probe reads.
QString fedBack(const QString &bodySource)
{
    // Inside loop 5, node 4 is the condition block and node 3 the body block, as the edges show.
    // The blocks' own input ports act as sources here, hence the "input", "input" pair, and the
    // result goes to output 0 of the condition.
    const QString condition = docLeaf(8, "lower", "lt") + docEdge(4, 0, 8, 0, "input", "input")
        + docEdge(4, 1, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output");
    // Node 9 takes body input 0 and feeds body output 0, so its output type decides whether the
    // loop is accepted. An incr gives back an integer and the passes run 0, 1, 2 until 3 < 3 is
    // false, leaving "result:3"; an array_scalar gives a container and the document is refused on
    // reading.
    const QString body = bodySource + docEdge(3, 0, 9, 0, "input", "input") + docEdge(9, 0, 3, 0, "output", "output");
    // The maximum goes straight to input 1 of the condition, and the start value enters through
    // body input 0.
    return docLeaf(1, "start", "integer", {"0"}) + docLeaf(2, "max", "integer", {"3"})
        + docWhile(5, "count", {"Iteration", "Max*"}, {"Iteration"}, {"Iteration"}, condition, body)
        + docLeaf(11, "result", "probe", {"result"}) + docEdge(1, 0, 3, 0) + docEdge(2, 0, 4, 1) + docEdge(3, 0, 11, 0);
}

// A loop whose variable A (an array) is fed variable B, whose entry is
// unlinked, while two array_scalar_set nodes write into A; B is fed a real.
QString fedNoValueThenAReal()
{
    // The condition is the constant 1, so it does not end the loop by itself: the run can finish
    // only because the feedback of A is refused.
    const QString condition = docLeaf(12, "true", "integer", {"1"}) + docEdge(12, 0, 4, 0, "output", "output");
    // Body output 0 (A) is linked from body input 1 (B) and body output 1 (B) from the real 2. B
    // has no entry value, so the first feedback already offers A nothing in place of its array.
    // Were the loop to go on, that real would reach A, and with it the two chained writers, on a
    // later pass.
    const QString body = docLeaf(16, "zero", "integer", {"0"}) + docLeaf(17, "half", "real", {"0.5"})
        + docLeaf(18, "set", "array_scalar_set") + docLeaf(19, "set2", "array_scalar_set")
        + docLeaf(20, "r", "real", {"2"}) + docEdge(3, 0, 18, 0, "input", "input") + docEdge(16, 0, 18, 1)
        + docEdge(17, 0, 18, 2) + docEdge(18, 0, 19, 0) + docEdge(16, 0, 19, 1) + docEdge(17, 0, 19, 2)
        + docEdge(3, 1, 3, 0, "input", "output") + docEdge(20, 0, 3, 1, "output", "output");
    return docLeaf(30, "u0", "array_scalar") + docLeaf(31, "size", "integer", {"4"})
        + docLeaf(32, "one", "real", {"1"}) + docWhile(5, "loop", {}, {"A", "B"}, {"A", "B"}, condition, body)
        + docEdge(31, 0, 30, 1) + docEdge(32, 0, 30, 2) + docEdge(30, 0, 3, 0);
}

// A loop on a condition whose first node, given the loop variable V, stops
// computing on a later pass; the body feeds V from bodyNode (node 9).
QString conditionFailingLater(const QString &condition, const QString &bodyNode, const QString &startKind,
                              const QString &start)
{
    // The probe "pass" logs V on each pass it is reached. Take a start of 9223372036854775805 with
    // incr in both condition and body: the condition can compute ...806 and ...807, giving two
    // passes, and on the third test V is ...807 and has no successor. With mult as node 9, whose
    // input 1 is unlinked, the first pass fails before the probe logs.
    const QString body = bodyNode + docLeaf(10, "pass", "probe", {"pass"}) + docEdge(3, 0, 9, 0, "input", "input")
        + docEdge(9, 0, 3, 0, "output", "output") + docEdge(3, 0, 10, 0, "input", "input");
    return docLeaf(1, "start", startKind, {start}) + docWhile(5, "count", {"V"}, {"V"}, {"V"}, condition, body)
        + docEdge(1, 0, 3, 0);
}

// A loop on the flag its body input 0 holds, with bodyIn and the body
// output ports given as they stand in the document; output ports pass body
// input outputFrom on.
QString flagLoop(const QStringList &bodyIn, const QString &outputs, int outputFrom = 0)
{
    // An "and" of the flag with itself is true as long as the flag is. With the entry value 1 and
    // a flag nobody feeds, such a loop would not end, so these documents must be refused when
    // read.
    const QString condition = docLeaf(8, "both", "and") + docEdge(4, 0, 8, 0, "input", "input")
        + docEdge(4, 0, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output");
    QString body = outputs;
    // Finds the output ports by searching the given text for id 0, 1, 2 and so on, and stops at
    // the first id missing. The ids in outputs must therefore run from 0 without a gap, and type
    // must stand directly before id, or a port gets no edge.
    for (int id = 0; outputs.contains(QStringLiteral("type=\"output\" id=\"%1\"").arg(id)); ++id)
        body += docEdge(3, outputFrom, 3, id, "input", "output");
    QString text = docLeaf(1, "flag0", "real", {"1"}) + docWhile(5, "loop", {"Flag"}, bodyIn, {}, condition, body);
    // The same real 1 enters through each body input, so the loop variables differ in their twins
    // and not in type.
    for (int id = 0; id < bodyIn.size(); ++id)
        text += docEdge(1, 0, 3, id);
    return text;
}

// Opens depth nodes one inside the other, with ids from 1 to depth, then closes them again. The
// result is well formed, so a refusal can come from the depth alone.
QString nested(int depth)
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<node x=\"0\" y=\"0\" type=\"remote\" title=\"r\" id=\"%1\">").arg(i + 1);
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</node>");
    return text;
}
}

// Runs one table of documents through reading and, where accepted, evaluation. The rows are paired
// where a bound matters: the nearest valid value or the well-formed loop must pass without a
// message, so a check that refuses too much fails here as well.
TEST_F(BadDocument, IsRefusedWithAClearMessageNeverACrash)
{
    QTemporaryDir dir;
    const QString countFile = dir.filePath("count.txt");
    // The first line of such a file announces how many values follow. This one announces far more
    // than it holds, and the announced count must be refused before storage is sized from it.
    ASSERT_TRUE(writeFile(countFile, "99999999999\n1\n2\n"));
    const QString textFile = dir.filePath("text.txt");
    ASSERT_TRUE(writeFile(textFile, "3\n1\nabc\n\n2\nnan\n3\n"));
    const struct
    {
        const char *name;
        QString content;
        // What readString() must return. False means that the document is refused as a whole; true
        // still allows a node to refuse a value when it runs.
        bool reads;
        // The exact trace expected in testLog(), compared only for documents that are read. A
        // probe reached without a value logs its bare name, while a vectorSink without an array
        // logs nothing, so a refused integer expects "probe" and a refused size an empty list.
        QStringList runs;
        // A part of the log that must appear. An empty string is stricter: the log must then hold
        // nothing at all, not even a warning.
        QString message;
    } cases[] = {
        {"size of 2^31", sized("integer", "2147483648"), true, {},
         "17 Size 2147483648 refused in array_scalar node: a size from 0 to 67108864 is expected"},
        {"huge size", sized("integer", "1000000000000"), true, {}, "17 Size 1000000000000 refused in array_scalar node"},
        {"negative size", sized("integer", "-1"), true, {}, "17 Size -1 refused in array_scalar node"},
        {"real size 1e300", sized("real", "1e300"), true, {}, "refused in array_scalar node"},
        {"real size nan", sized("real", "nan"), true, {}, "17 Size nan refused in array_scalar node"},
        {"real size 2.7 is truncated", sized("real", "2.7"), true, {"sink:0,0"}, QString()},
        {"integer 1e300", incremented("integer", "1e300"), true, {"probe"},
         "17 Value 1e300 refused in integer node: a whole number of 64 bits is expected"},
        {"integer nan", incremented("integer", "nan"), true, {"probe"}, "17 Value nan refused in integer node"},
        {"integer inf", incremented("integer", "-inf"), true, {"probe"}, "17 Value -inf refused in integer node"},
        {"integer text", incremented("integer", "seven"), true, {"probe"}, "17 Value seven refused in integer node"},
        {"real inf into incr", incremented("real", "inf"), true, {"probe"},
         "17 Input inf refused in incr node: its successor is no 64-bit integer"},
        {"incr at the largest integer", incremented("integer", "9223372036854775807"), true, {"probe"},
         "17 Input 9223372036854775807 refused in incr node"},
        {"incr below it", incremented("integer", "9223372036854775806"), true, {"probe:9.22337e+18"},
         QString()},
        {"real nan as index",
         sized("integer", "2") + docLeaf(4, "index", "real", {"nan"}) + docLeaf(5, "set", "array_scalar_set")
             + docLeaf(6, "one", "real", {"1"}) + docEdge(2, 0, 5, 0) + docEdge(4, 0, 5, 1) + docEdge(6, 0, 5, 2),
         true, {"sink:0,0"}, "17 index nan out of range in array_scalar_set node of size 2"},
        {"file announcing too many values",
         docLeaf(1, "name", "string", {countFile}) + docLeaf(2, "read", "array_scalar_reader")
             + docLeaf(3, "sink", "vectorSink", {"sink"}) + docEdge(1, 0, 2, 0) + docEdge(2, 0, 3, 0),
         true, {}, "announces 99999999999 values: a count from 0 to 67108864 is expected"},
        {"integer into a file name",
         docLeaf(1, "n", "integer", {"1"}) + docLeaf(2, "read", "array_scalar_reader") + docEdge(1, 0, 2, 0), false, {},
         "Receiver port (QString) cannot receive from Emitter port (qlonglong)"},
        {"container into a file name",
         docLeaf(1, "array", "array_scalar") + docLeaf(2, "read", "array_scalar_reader") + docEdge(1, 0, 2, 0), false, {},
         "cannot receive from EmitterContainer port (jnxAbstractContainerWrapper)"},
        {"real into a container", docLeaf(1, "r", "real", {"1"}) + docLeaf(2, "sink", "vectorSink") + docEdge(1, 0, 2, 0),
         false, {}, "ReceiverContainer port (jnxAbstractContainerWrapper) cannot receive from Emitter port (double)"},
        {"loop variable fed back a container", fedBack(docLeaf(9, "array", "array_scalar")), false, {},
         "256 Loop \"count\" refused: body output 0 \"Iteration\" (twin 0) would feed loop variable \"Iteration\" of "
         "type qlonglong with values of type jnxAbstractContainerWrapper"},
        {"loop variable fed back its own type", fedBack(docLeaf(9, "incr", "incr")), true, {"result:3"}, QString()},
        {"a node that throws",
         docLeaf(1, "n", "integer", {"1"}) + docLeaf(2, "boom", "thrower") + docLeaf(3, "after", "probe", {"after"})
             + docEdge(1, 0, 2, 0) + docEdge(2, 0, 3, 0),
         true, {}, "1 Node boom (thrower) failed: std::bad_alloc"},
        {"loop variable fed no value, then a value of another type", fedNoValueThenAReal(), true, {},
         "1 while loop: body output \"A\" feeds loop variable 1 no value instead of jnxAbstractContainerWrapper"},
        {"an and of a variable that the body feeds no value",
         conditionFailingLater(docLeaf(8, "both", "and") + docEdge(4, 0, 8, 0, "input", "input")
                                   + docEdge(4, 0, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output"),
                               docLeaf(9, "scale", "mult"), "real", "1"),
         true, {}, "1 while loop \"count\" ends: node \"scale\" (mult) failed in it"},
        {"a condition node that stops computing",
         conditionFailingLater(docLeaf(7, "next", "incr") + docLeaf(8, "both", "and") + docLeaf(6, "yes", "integer", {"1"})
                                   + docEdge(4, 0, 7, 0, "input", "input") + docEdge(7, 0, 8, 0) + docEdge(6, 0, 8, 1)
                                   + docEdge(8, 0, 4, 0, "output", "output"),
                               docLeaf(9, "incr", "incr"), "integer", "9223372036854775805"),
         true, {"pass:9.22337e+18", "pass:9.22337e+18"},
         "1 while loop \"count\" ends: node \"next\" (incr) failed in it"},
        {"file with lines that hold no number",
         docLeaf(1, "name", "string", {textFile}) + docLeaf(2, "read", "array_scalar_reader")
             + docLeaf(3, "sink", "vectorSink", {"sink"}) + docEdge(1, 0, 2, 0) + docEdge(2, 0, 3, 0),
         true, {"sink:1,2,3"},
         QStringLiteral("17 2 line(s) of file %1 hold text that is not a number and were left out, the first on "
                        "line 3, in array_scalar_reader node").arg(textFile)},
        {"loop variable no output feeds", flagLoop({"Flag"}, QString()), false, {},
         "256 Loop \"loop\" refused: loop variable 1 \"Flag\" (body input 0) is fed by no body output (none names "
         "it as its twin): it would keep its entry value on every pass"},
        {"loop variable whose output is a proxy",
         flagLoop({"Flag"}, "<port loop=\"1\" kind=\"proxy\" twin=\"5\" type=\"output\" id=\"0\" label=\"Flag\"/>"),
         false, {}, "Loop \"loop\" refused: loop variable 1 \"Flag\" (body input 0) is fed by no body output"},
        {"loop variable whose output has no loop number",
         flagLoop({"Flag"}, "<port loop=\"0\" kind=\"variant\" type=\"output\" id=\"0\" label=\"Flag\"/>"), false,
         {}, "Loop \"loop\" refused: loop variable 1 \"Flag\" (body input 0) is fed by no body output"},
        {"loop variable whose output twins another",
         flagLoop({"Flag", "X"},
                  "<port loop=\"1\" kind=\"variant\" twin=\"1\" type=\"output\" id=\"0\" label=\"Flag\"/>"
                  "<port loop=\"2\" kind=\"variant\" twin=\"1\" type=\"output\" id=\"1\" label=\"X\"/>",
                  1),
         false, {}, "Loop \"loop\" refused: loop variable 1 \"Flag\" (body input 0) is fed by no body output"},
        {"loop variable fed by two outputs",
         flagLoop({"Flag", "X"},
                  "<port loop=\"1\" kind=\"variant\" twin=\"0\" type=\"output\" id=\"0\" label=\"Flag\"/>"
                  "<port loop=\"2\" kind=\"variant\" twin=\"1\" type=\"output\" id=\"1\" label=\"X\"/>"
                  "<port loop=\"2\" kind=\"variant\" twin=\"1\" type=\"output\" id=\"2\" label=\"X\"/>",
                  1),
         false, {}, "256 Loop \"loop\" refused: loop variable 2 \"X\" (body input 1) is fed by body outputs 1, 2: one "
         "body output must feed it"},
        {"nested 3000 levels", nested(3000), false, {}, "elements nested deeper than 256 levels"},
        {"nested 200 levels", nested(200), true, {}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearTestLog();
        {
            // The logger's callback writes this list under the same mutex. Without the clearing, a
            // message left by an earlier case could satisfy this one or spoil a case that expects
            // silence.
            QMutexLocker locker(&mutex);
            messages.clear();
        }
        EXPECT_EQ(reader.readString(docWrap(c.content)), c.reads) << log().toStdString();
        if (c.reads) {
            // run() is expected to return true even when a node refuses its input or throws, as
            // "boom" does. A failure shows in the log and in the missing traces, not in the return
            // value.
            ASSERT_TRUE(evaluator.run());
            EXPECT_EQ(testLog(), c.runs);
        }
        if (c.message.isEmpty())
            EXPECT_TRUE(log().isEmpty()) << log().toStdString();
        else
            EXPECT_TRUE(log().contains(c.message)) << log().toStdString();
        // The next row uses the same low node ids again, so the scene is emptied first, after
        // refused documents too.
        scene.clear();
    }
}

// A file that holds fewer values than its count announces covers part of
// what was asked: the run fails and the node emits nothing. Lines left out
// of a file that still holds its count only warn.
TEST_F(BadDocument, AFileShortOfItsCountFailsTheRun)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray content;
        QStringList runs;
        // The place marker %1 in both texts is filled with the file's path, known only once the
        // case is running. An empty failure means that no failure at all may be logged.
        QString failure;
        QString warning;
    } cases[] = {
        {"short", "4\n1\n2\n3\n", {}, "File %1 holds 3 values instead of 4", QString()},
        {"short after lines left out", "3\n1\nx\n2\n", {}, "File %1 holds 2 values instead of 3",
         "1 line(s) of file %1 hold text that is not a number"},
        {"whole after lines left out", "3\n1\nx\n2\n3\n", {"sink:1,2,3"}, QString(),
         "1 line(s) of file %1 hold text that is not a number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name makes the file name, so names must differ or a case would overwrite the
        // file of another.
        const QString file = dir.filePath(QString::fromLatin1(c.name) + ".txt");
        ASSERT_TRUE(writeFile(file, c.content));
        clearTestLog();
        {
            QMutexLocker locker(&mutex);
            messages.clear();
            failures.clear();
        }
        ASSERT_TRUE(reader.readString(docWrap(docLeaf(1, "name", "string", {file})
                                              + docLeaf(2, "read", "array_scalar_reader")
                                              + docLeaf(3, "sink", "vectorSink", {"sink"}) + docEdge(1, 0, 2, 0)
                                              + docEdge(2, 0, 3, 0))));
        ASSERT_TRUE(evaluator.run());
        EXPECT_EQ(testLog(), c.runs);
        // Held through the checks below, so they join the lists directly instead of calling log(),
        // which would wait for this same mutex.
        QMutexLocker locker(&mutex);
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
        } else {
            // contains() on a list compares whole entries, so the failure must match to the last
            // character. The warning below is looked up as a part of the joined text. For "3, 1,
            // x, 2" both appear: x is left out, which leaves 2 values instead of 3.
            EXPECT_TRUE(failures.contains(c.failure.arg(file))) << failures.join('\n').toStdString();
        }
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(messages.join('\n').contains(c.warning.arg(file))) << messages.join('\n').toStdString();
        }
        // Checked for each case, so that a left-out line is not also reported as a failure when
        // the file turns out short.
        EXPECT_FALSE(failures.join('\n').contains("line(s)")) << "lines left out are a warning";
        // Released before the scene is cleared: a message logged from there would enter the
        // callback, which locks the same mutex.
        locker.unlock();
        scene.clear();
    }
}

// All but a few bytes of what a run may hold are taken: every node that sizes
// storage from its inputs asks the budget first, and a refusal names the
// node, the bytes and the bound.
TEST_F(BadDocument, StorageSizedByTheInputsIsReservedFromTheRunsBudget)
{
    QTemporaryDir dir;
    const QString valuesFile = dir.filePath("values.txt");
    // The first line announces 200 values and 200 lines follow. At 8 bytes for a double this makes
    // the 1600 bytes the refusals name.
    ASSERT_TRUE(writeFile(valuesFile, "200\n" + QByteArray("1\n").repeated(200)));
    const QString array = docLeaf(1, "size", "integer", {"200"}) + docLeaf(2, "array", "array_scalar")
        + docEdge(1, 0, 2, 1);
    const QString read = docLeaf(1, "name", "string", {valuesFile}) + docLeaf(2, "read", "array_scalar_reader")
        + docEdge(1, 0, 2, 0);
    // The loop hands V back to itself, so the one cost beyond the array is the loop's copy of it.
    // With 2000 bytes free the array takes 1600 and the copy no longer fits in the 400 left; with
    // 3200 both fit exactly.
    const QString copied = array + docWhile(5, "keep", {}, {"V"}, {"V"}, QString(), docEdge(3, 0, 3, 0, "input", "output"))
        + docEdge(2, 0, 3, 0);
    // Two nodes that write into the array: each takes a copy of its own.
    QString fanOut = array + docLeaf(3, "index", "integer", {"0"}) + docLeaf(4, "value", "real", {"1.5"});
    // The array and two copies need 3 x 1600 = 4800 bytes. With 3200 free, the array and one copy
    // use everything and the other writer is refused.
    for (const unsigned set : {10u, 11u})
        fanOut += docLeaf(set, QStringLiteral("set%1").arg(set), "array_scalar_set") + docEdge(2, 0, set, 0)
            + docEdge(3, 0, set, 1) + docEdge(4, 0, set, 2);
    // 1073741824 is 1024 x 1024 x 1024, hence 1024.0 MB. By the same division the 1600 bytes of an
    // array are shown as 0.0 MB, which is why the messages give bytes too.
    const QString bound = QStringLiteral("more than the 1073741824 bytes (1024.0 MB) a run may hold in all.");
    const struct
    {
        const char *name;
        QString content;
        // Bytes the filler leaves unreserved for the document of this case.
        qint64 free;
        // Null means that the case fits and must log nothing.
        const char *message;
    } cases[] = {
        {"an array", array, 1000, "256 The array of array_scalar node would need 1600 bytes (0.0 MB)"},
        {"an array that fits", array, 2000, nullptr},
        {"an array read from a file", read, 1000, "256 The array of array_scalar_reader node would need 1600 bytes"},
        {"the copy of a loop variable", copied, 2000,
         "256 The loop variable copies of while loop node would need 1600 bytes (0.0 MB); with the"},
        {"an array and its loop copy that fit", copied, 3200, nullptr},
        {"the copies an array feeding two writers makes", fanOut, 3200,
         "256 The copy of an input of array_scalar_set node would need 1600 bytes (0.0 MB); with the"},
        {"an array and the copies of its two writers that fit", fanOut, 4800, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QMutexLocker locker(&mutex);
            messages.clear();
        }
        // Built before the document is read and kept to the end of the pass through the table. It
        // needs a name: an unnamed object would be destroyed at the end of its statement, before
        // the run.
        const velorinBudgetFiller filler(c.free);
        // Without this check a failed reservation would leave the whole budget open, and the cases
        // that expect to fit would pass without proving anything.
        ASSERT_TRUE(filler.reserved());
        ASSERT_TRUE(reader.readString(docWrap(c.content))) << log().toStdString();
        ASSERT_TRUE(evaluator.run());
        if (c.message) {
            EXPECT_TRUE(log().contains(c.message)) << log().toStdString();
            EXPECT_TRUE(log().contains(bound)) << log().toStdString();
        } else {
            EXPECT_TRUE(log().isEmpty()) << log().toStdString();
        }
        scene.clear();
    }
}

// A node that fails in a pass (here a product with an unlinked input) would
// fail again on every pass: the loops under way end at its first failure,
// the outermost named, and the run goes on after them.
TEST_F(BadDocument, ANodeFailingInALoopEndsTheLoopsUnderWay)
{
    // Loop 13 has node 11 as body and node 12 as condition, in the same pattern as loop 5 with
    // nodes 3 and 4. The inner loop counts from 0 up to a bound of 4 that it gets through body
    // input 1 of the outer loop.
    const QString innerCondition = docLeaf(16, "innerLower", "lt") + docEdge(12, 0, 16, 0, "input", "input")
        + docEdge(12, 1, 16, 1, "input", "input") + docEdge(16, 0, 12, 0, "output", "output");
    // "scale" takes the incremented counter on input 0 and has nothing on input 1, so it fails the
    // first time it is reached. The counter itself works, so the inner loop would otherwise run
    // its 4 passes.
    const QString innerBody = docLeaf(17, "innerIncr", "incr") + docLeaf(18, "scale", "mult")
        + docEdge(11, 0, 17, 0, "input", "input") + docEdge(17, 0, 11, 0, "output", "output")
        + docEdge(17, 0, 18, 0);
    const QString outerCondition = docLeaf(8, "outerLower", "lt") + docEdge(4, 0, 8, 0, "input", "input")
        + docEdge(4, 1, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output");
    // "outerPass" logs the outer counter, which shows how many outer passes begin. The inner start
    // value is a node of this body, so each entry of the inner loop would begin at 0 again.
    const QString outerBody = docLeaf(9, "outerIncr", "incr") + docLeaf(10, "innerStart", "integer", {"0"})
        + docLeaf(20, "outerPass", "probe", {"outerPass"})
        + docWhile(13, "inner", {"Ii", "Mi*"}, {"Ii"}, {"Ii"}, innerCondition, innerBody)
        + docEdge(3, 0, 9, 0, "input", "input") + docEdge(9, 0, 3, 0, "output", "output") + docEdge(10, 0, 11, 0)
        + docEdge(3, 1, 12, 1, "input", "input") + docEdge(3, 0, 20, 0, "input", "input");
    ASSERT_TRUE(reader.readString(docWrap(
        docLeaf(1, "zero", "integer", {"0"}) + docLeaf(2, "outerMax", "integer", {"3"})
        + docLeaf(21, "innerMax", "integer", {"4"})
        + docWhile(5, "outer", {"Io", "Mo*"}, {"Io", "Mi*"}, {"Io"}, outerCondition, outerBody, 2500, 1100)
        + docLeaf(30, "after", "probe", {"after"}) + docEdge(1, 0, 3, 0) + docEdge(2, 0, 4, 1) + docEdge(21, 0, 3, 1)
        + docEdge(3, 0, 30, 0))))
        << log().toStdString();
    ASSERT_TRUE(evaluator.run());
    // The outer counter is still 0 after the loop: the pass that failed does not feed its
    // incremented value back. "after" shows that the nodes behind the loop are still run.
    EXPECT_EQ(testLog(), QStringList({"outerPass:0", "after:0"}));
    // Left to run, the loops would reach "scale" 3 x 4 = 12 times; one message shows that they
    // stopped at the first.
    EXPECT_EQ(log().count("missing input 1 in mult node"), 1) << log().toStdString();
    EXPECT_TRUE(log().contains("1 while loop \"outer\" ends: node \"scale\" (mult) failed in it")) << log().toStdString();
}

// A comparison that cannot be computed any more gives false, not its last
// result: a while loop on it ends.
TEST_F(BadDocument, AComparisonWithoutANumberIsFalse)
{
    // Built without reader or evaluator, so that an input can lose its value between two runs of
    // the same node.
    jnxComposerNodeComparison lower(jnxComposerNodeComparison::LowerThan);
    double a = 1, b = 2;
    jnxComposerTransmitterEmitter<double> x, y;
    x.setData(&a);
    y.setData(&b);
    ASSERT_TRUE(lower.receivers().at(0)->connect(&x));
    ASSERT_TRUE(lower.receivers().at(1)->connect(&y));
    auto result = [&] {
        // Starts at -1, which is neither result of a comparison, so a read that writes nothing
        // cannot pass for true or false.
        double value = -1;
        EXPECT_TRUE(jnxComposerScalar::read(lower.emitters().at(0)->variant(), value));
        return value;
    };
    lower.run();
    // 1 < 2 must give true first. Only then does the later 0 prove that the old result was
    // replaced and not just kept.
    EXPECT_EQ(result(), 1.0);
    // The link stays in place and the emitter loses its value, so lower has an input connected to
    // nothing it can read.
    y.resetData();
    lower.run();
    EXPECT_EQ(result(), 0.0);
    EXPECT_TRUE(log().contains("1 lt node cannot compare: its result is false")) << log().toStdString();
}

// A loop variable fed back no value, or a value of another type than its
// entry value (links the reader cannot see through): the loop ends, the
// variable keeps its value. The type is the entry value's, even when that
// is none.
TEST_F(BadDocument, ALoopVariableChangingTypeOrLosingItsValueEndsTheLoop)
{
    long long entry = 4;
    long long next = 5;
    jnxContainerVector<double> vector;
    // noInteger is given no data: it has a type but no value, unlike a null pointer in the table,
    // which means that no link is made.
    jnxComposerTransmitterEmitter<long long> integer, noInteger;
    integer.setData(&entry);
    jnxComposerTransmitterEmitter<long long> nextInteger;
    nextInteger.setData(&next);
    jnxComposerTransmitterEmitterVector<double> array;
    array.setData(&vector);
    const struct
    {
        const char *name;
        jnxComposerTransmitter *entry;
        jnxComposerTransmitter *fed;
        bool goesOn;
        // Part of a regular expression, so the star of the pointer type is escaped. The optional
        // space accepts both "qlonglong*" and "qlonglong *".
        const char *message;
    } cases[] = {
        {"an array for an integer", &integer, &array, false,
         "a value of type jnxAbstractContainerWrapper ?\\* instead of qlonglong ?\\*"},
        {"a null integer", &integer, &noInteger, false, "no value instead of qlonglong ?\\*"},
        {"nothing linked", &integer, nullptr, false, "no value instead of qlonglong ?\\*"},
        {"an integer after no entry value", nullptr, &nextInteger, false,
         "a value of type qlonglong ?\\* instead of no value"},
        {"an integer for an integer", &integer, &nextInteger, true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QMutexLocker locker(&mutex);
            messages.clear();
        }
        jnxComposerNodeControlWhile loop;
        auto *condition = new jnxComposerNodeComposite;
        auto *body = new jnxComposerNodeComposite;
        // The condition goes in before the body; both orders would compile, as the two blocks have
        // the same type.
        loop.appendBlock(condition);
        loop.appendBlock(body);
        jnxComposerNodeComposite::Port variable;
        variable.loop = 1;
        variable.kind = QStringLiteral("variant");
        variable.label = QStringLiteral("A");
        jnxComposerTransmitterVariant *input = body->addInputPort(variable);
        // Set after the input port has been added, so just the output port names a twin: 0, the
        // index of the body input it feeds. Both ports share loop number 1, the "loop variable 1"
        // of the message.
        variable.twin = 0;
        jnxComposerTransmitterVariant *output = body->addOutputPort(variable);
        // Called once both ports exist and before anything is linked or entered.
        loop.setupPorts();
        if (c.entry) {
            ASSERT_TRUE(input->connect(c.entry));
        }
        if (c.fed) {
            ASSERT_TRUE(output->connect(c.fed));
        }

        loop.enter();
        // Taken after enter(), so it holds the entry value the loop starts with, or an invalid
        // value when nothing is linked. A refused feedback must leave exactly this in place.
        const QVariant before = input->variant();
        EXPECT_EQ(loop.feedback(), c.goesOn);
        long long held = 0;
        if (c.goesOn) {
            EXPECT_TRUE(jnxComposerScalar::read(input->variant(), held));
            EXPECT_EQ(held, 5);
            EXPECT_TRUE(log().isEmpty()) << log().toStdString();
        } else {
            EXPECT_EQ(input->variant(), before);
            // A number can be read back just where an entry value was linked. In the case without
            // one, the integer 5 offered by the body must not have slipped in.
            EXPECT_EQ(jnxComposerScalar::read(input->variant(), held), c.entry != nullptr);
            // The anchors work per line through MultilineOption, as the log joins its messages
            // with line breaks. The whole message has to match, from its level 1 to "the loop
            // ends".
            const QString pattern = QStringLiteral("^1 while loop: body output \"A\" feeds loop variable 1 %1; the "
                                                   "loop ends$").arg(QLatin1String(c.message));
            EXPECT_TRUE(log().contains(QRegularExpression(pattern, QRegularExpression::MultilineOption)))
                << log().toStdString();
        }
        // The test deletes the two blocks itself, before the loop that refers to them goes out of
        // scope.
        delete condition;
        delete body;
    }
}

// A chain of loops: the reader works the loop variables' types out along the
// chain once, without recursion (9000 loops overflowed the stack of a
// recursive walk, which walked the chain again for every loop). The read time
// per loop is measured in bench/composer.
TEST_F(BadDocument, AChainOfLoopsIsReadWithoutRecursion)
{
    EXPECT_TRUE(reader.readString(docWrap(chain(9000)))) << log().toStdString();
    // 30 000 loops read and run.
    ASSERT_TRUE(reader.readString(docWrap(chain(30000)))) << log().toStdString();
    EXPECT_TRUE(evaluator.run());
    // Covers the reads and the run together, since the messages are not cleared in between.
    // left(2000) keeps a failure report short, as thousands of loops could each add a line.
    EXPECT_TRUE(log().isEmpty()) << log().left(2000).toStdString();

    // The entry's type is carried along the whole chain.
    EXPECT_FALSE(reader.readString(docWrap(chain(9000, true))));
    // The loop named is "l8999" in a chain of 9000, so the container type has to travel that far
    // before it meets a variable of type double.
    EXPECT_TRUE(log().contains("256 Loop \"l8999\" refused: body output 0 \"\" (twin 0) would feed loop variable "
                               "\"\" of type double with values of type jnxAbstractContainerWrapper"))
        << log().left(2000).toStdString();
}
