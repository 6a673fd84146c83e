#include "jnxComposerTestDocuments.h"
#include "jnxComposerTestNodes.h"

#include "jnxAbstractProcess.h"
#include "jnxAbstractProcessFactory.h"
#include "jnxAbstractViewFactory.h"
#include "jnxComposerEvaluator.h"
#include "jnxComposerGraph.h"
#include "jnxComposerReader.h"
#include "jnxComposerScalar.h"
#include "jnxComposerScene.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxComposerNodeControl.h"
#include "jnxComposerPortType.h"
#include "jnxComposerTransmitterVariant.h"
#include "jnxComposerValueCopier.h"
#include "jnxContainerVectorWrapper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {
class Evaluation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApplication();
        clearTestLog();
        scene.setGraph(&graph);
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
        evaluator.setGraph(&graph);
        QObject::connect(&evaluator, &jnxComposerEvaluator::evaluationStopped, [this] { ++stopped; });
    }

    void TearDown() override
    {
        // An evaluation a failed assertion left behind.
        if (worker.joinable()) {
            evaluator.stop();
            ends(true);
        }
    }

    void load(const QString &content) { ASSERT_TRUE(reader.readString(docWrap(content))); }

    // Starts a whole evaluation on another thread.
    void start()
    {
        done = false;
        worker = std::thread([this] {
            result = evaluator.run();
            done = true;
        });
    }

    // Waits until ready() holds (processing events when serve is set), at
    // most two minutes, far above what a loaded machine needs: a fault fails
    // the test instead of hanging it.
    static bool waitUntil(const std::function<bool()> &ready, bool serve = false)
    {
        QDeadlineTimer deadline(120000);
        while (!ready() && !deadline.hasExpired()) {
            if (serve)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            else
                QThread::msleep(1);
        }
        return ready();
    }

    // Waits for the end of the started evaluation; false when it did not end
    // (the worker is then left to itself).
    bool ends(bool serve = false)
    {
        const bool ended = waitUntil([this] { return bool(done); }, serve);
        if (ended)
            worker.join();
        else
            worker.detach();
        return ended;
    }

    // Runs the evaluation on another thread and stops it once it runs and
    // ready() holds; true when it then ended.
    bool stopOnce(const std::function<bool()> &ready)
    {
        start();
        EXPECT_TRUE(waitUntil([this, &ready] { return evaluator.isRunning() && ready(); }));
        evaluator.stop();
        return ends();
    }

    TestFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    jnxComposerEvaluator evaluator;
    std::atomic<int> stopped{0};
    std::thread worker;
    std::atomic<bool> done{false};
    std::atomic<bool> result{false};
};

// Counts Iteration from "start" while it stays below "max"; a probe in the
// body logs each pass, "result" reads the loop's output after it.
QString countingLoop(int passes)
{
    const QString condition = docLeaf(8, "lower", "lt") + docEdge(4, 0, 8, 0, "input", "input")
        + docEdge(4, 1, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output");
    const QString body = docLeaf(9, "incr", "incr") + docLeaf(10, "pass", "probe", {"pass"})
        + docEdge(3, 0, 9, 0, "input", "input") + docEdge(9, 0, 3, 0, "output", "output")
        + docEdge(3, 0, 10, 0, "input", "input");
    return docLeaf(1, "start", "integer", {"0"}) + docLeaf(2, "max", "integer", {QString::number(passes)})
        + docWhile(5, "count", {"Iteration", "Max*"}, {"Iteration"}, {"Iteration"}, condition, body)
        + docLeaf(11, "result", "probe", {"result"}) + docLeaf(99, "writer", "probe", {"writer"})
        + docEdge(1, 0, 3, 0) + docEdge(2, 0, 4, 1) + docEdge(3, 0, 11, 0);
}

// A loop of passes passes over two variables, declared in order (the port
// and loop numbers follow it), whose body is given the ids of their body
// ports; each exit feeds a probe (or, for arrays, a sink) tagged with the
// variable's name.
QString twoVariableLoop(int passes, const QStringList &order, bool arrays,
                        const std::function<QString(int, int)> &body)
{
    const int a = 1 + order.indexOf("a"), b = 1 + order.indexOf("b");
    const QString condition = docLeaf(8, "lower", "lt") + docEdge(4, 0, 8, 0, "input", "input")
        + docEdge(4, 1, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output");
    const QString counting = docLeaf(9, "incr", "incr") + docEdge(3, 0, 9, 0, "input", "input")
        + docEdge(9, 0, 3, 0, "output", "output");
    const QString entries = arrays
        ? docLeaf(20, "a0", "array_scalar") + docLeaf(21, "b0", "array_scalar") + docLeaf(22, "size", "integer", {"3"})
              + docLeaf(23, "one", "real", {"1"}) + docLeaf(24, "two", "real", {"2"}) + docEdge(22, 0, 20, 1)
              + docEdge(23, 0, 20, 2) + docEdge(22, 0, 21, 1) + docEdge(24, 0, 21, 2)
        : docLeaf(20, "a0", "real", {"1"}) + docLeaf(21, "b0", "real", {"2"});
    const QString sink = arrays ? "vectorSink" : "probe";
    return docLeaf(1, "start", "integer", {"0"}) + docLeaf(2, "max", "integer", {QString::number(passes)}) + entries
        + docWhile(5, "pair", {"i", "n*"}, QStringList{"i"} + order, QStringList{"i"} + order, condition,
                   counting + body(a, b))
        + docLeaf(11, "a", sink, {"a"}) + docLeaf(12, "b", sink, {"b"}) + docEdge(1, 0, 3, 0) + docEdge(2, 0, 4, 1)
        + docEdge(20, 0, 3, a) + docEdge(21, 0, 3, b) + docEdge(3, a, 11, 0) + docEdge(3, b, 12, 0);
}

// The body hands a := b and b := a.
QString swapBody(int a, int b)
{
    return docEdge(3, b, 3, a, "input", "output") + docEdge(3, a, 3, b, "input", "output");
}

// The body hands a := b and b := a - b.
QString recurrenceBody(int a, int b)
{
    return docLeaf(10, "difference", "minus") + docEdge(3, a, 10, 0, "input", "input")
        + docEdge(3, b, 10, 1, "input", "input") + docEdge(10, 0, 3, b, "output", "output")
        + docEdge(3, b, 3, a, "input", "output");
}

// (a, b) after passes of a, b = b, a - b from (1, 2), worked out here.
QStringList recurrence(int passes)
{
    double a = 1, b = 2;
    for (int k = 0; k < passes; ++k) {
        const double next = a - b;
        a = b;
        b = next;
    }
    return {"a:" + QString::number(a), "b:" + QString::number(b)};
}

// The node titled title in the scope, or null.
jnxComposerSceneNode *nodeTitled(jnxComposerSceneNodeComposite *scope, const QString &title)
{
    for (jnxComposerSceneNode *node : scope->nodes())
        if (node->title() == title)
            return node;
    return nullptr;
}
}

TEST_F(Evaluation, CountingLoopRunsItsPassesAfterTheRootWriter)
{
    const struct
    {
        int passes;
        QStringList log;
    } cases[] = {
        {3, {"writer", "pass:0", "pass:1", "pass:2", "result:3"}},
        {0, {"writer", "result:0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.passes);
        clearTestLog();
        load(countingLoop(c.passes));
        ASSERT_TRUE(evaluator.run());
        EXPECT_EQ(testLog(), c.log);
        // A second evaluation starts from scratch.
        clearTestLog();
        ASSERT_TRUE(evaluator.run());
        EXPECT_EQ(testLog(), c.log);
    }
    EXPECT_EQ(stopped, 4);
}

TEST_F(Evaluation, NestedLoopRestartsOnEveryOuterPass)
{
    const QString innerCondition = docLeaf(16, "innerLower", "lt") + docEdge(12, 0, 16, 0, "input", "input")
        + docEdge(12, 1, 16, 1, "input", "input") + docEdge(16, 0, 12, 0, "output", "output");
    const QString innerBody = docLeaf(17, "innerIncr", "incr") + docLeaf(18, "inner", "probe", {"inner"})
        + docEdge(11, 0, 17, 0, "input", "input") + docEdge(17, 0, 11, 0, "output", "output")
        + docEdge(11, 0, 18, 0, "input", "input");
    const QString outerCondition = docLeaf(8, "outerLower", "lt") + docEdge(4, 0, 8, 0, "input", "input")
        + docEdge(4, 1, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output");
    const QString outerBody = docLeaf(9, "outerIncr", "incr") + docLeaf(10, "innerStart", "integer", {"0"})
        + docWhile(13, "inner", {"Ii", "Mi*"}, {"Ii"}, {"Ii"}, innerCondition, innerBody)
        + docLeaf(19, "innerDone", "probe", {"innerDone"}) + docEdge(3, 0, 9, 0, "input", "input")
        + docEdge(9, 0, 3, 0, "output", "output") + docEdge(10, 0, 11, 0) + docEdge(3, 1, 12, 1, "input", "input")
        + docEdge(11, 0, 19, 0);
    load(docLeaf(1, "zero", "integer", {"0"}) + docLeaf(2, "outerMax", "integer", {"3"})
         + docLeaf(21, "innerMax", "integer", {"4"})
         + docWhile(5, "outer", {"Io", "Mo*"}, {"Io", "Mi*"}, {"Io"}, outerCondition, outerBody, 2500, 1100)
         + docEdge(1, 0, 3, 0) + docEdge(2, 0, 4, 1) + docEdge(21, 0, 3, 1));
    ASSERT_TRUE(evaluator.run());
    const QStringList one = {"inner:0", "inner:1", "inner:2", "inner:3", "innerDone:4"};
    EXPECT_EQ(testLog(), one + one + one);
}

// A loop entered again and again with an array, then no value, in turn (as
// in an outer loop's passes) keeps one copy of the array, filled anew each
// time the array comes back: copies do not pile up.
TEST_F(Evaluation, ALoopKeepsOneCopyOfAnEntryThatComesAndGoes)
{
    load(chain(1));
    auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(scene.root()->nodes().last());
    ASSERT_TRUE(loop);
    jnxComposerNodeControl *control = loop->control();
    jnxComposerNodeComposite *body = control->bodyBlock();
    jnxComposerTransmitterVariant *entry = body->inputPort(0);
    ASSERT_EQ(entry->sources().size(), 1);
    entry->disconnect(entry->sources().first());
    jnxComposerTransmitterVariant source;
    ASSERT_TRUE(entry->connect(&source));
    jnxComposerTransmitter *exit = control->exitPort(body, 0);

    jnxContainerVector<double> array(1000, 0.0);
    jnxContainerVectorWrapper<double> wrapper(&array);
    QSet<const void *> copies;
    for (int pass = 0; pass < 8; ++pass) {
        SCOPED_TRACE(pass);
        const bool given = pass % 2 == 0;
        array.fill(pass);
        source.setValue(given ? jnxComposerToVariant<jnxAbstractContainerWrapper>(&wrapper) : QVariant());
        control->enter();
        const QVariant &held = exit->variant();
        ASSERT_EQ(jnxComposerValueCopier::hasValue(held), given);
        if (!given)
            continue;
        auto *copy = *static_cast<jnxAbstractContainerWrapper *const *>(held.constData());
        EXPECT_NE(copy, &wrapper);
        EXPECT_EQ(copy->count(), 1000);
        copies.insert(copy);
    }
    EXPECT_EQ(copies.size(), 1);
}

// Every loop variable takes the value its body output had at the end of the
// pass, whatever the order of the ports: an output that passes another
// variable on reads it before that variable changes.
TEST_F(Evaluation, LoopVariablesAreHandedOnTogether)
{
    const struct
    {
        const char *name;
        QStringList order;
        bool arrays;
        int passes;
        std::function<QString(int, int)> body;
        QStringList log;
    } cases[] = {
        {"swap, a first", {"a", "b"}, false, 3, swapBody, {"a:2", "b:1"}},
        {"swap, b first", {"b", "a"}, false, 3, swapBody, {"a:2", "b:1"}},
        {"swap twice", {"a", "b"}, false, 2, swapBody, {"a:1", "b:2"}},
        {"swap of arrays, a first", {"a", "b"}, true, 3, swapBody, {"a:2,2,2", "b:1,1,1"}},
        {"swap of arrays, b first", {"b", "a"}, true, 3, swapBody, {"a:2,2,2", "b:1,1,1"}},
        {"recurrence, a first", {"a", "b"}, false, 5, recurrenceBody, recurrence(5)},
        {"recurrence, b first", {"b", "a"}, false, 5, recurrenceBody, recurrence(5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearTestLog();
        load(twoVariableLoop(c.passes, c.order, c.arrays, c.body));
        ASSERT_TRUE(evaluator.run());
        QStringList log = testLog();
        log.sort();
        EXPECT_EQ(log.join(' ').toStdString(), c.log.join(' ').toStdString());
        scene.clear();
    }
}

// A loop of 20 000 variables whose body rotates them while it counts three
// passes (see rotatingLoop): the single 1 among zeros moves from the first
// variable to the third from last. Read and run in time linear in the ports
// (looking a twin up copied the port list, once per output when read and on
// every pass: minutes); the time is measured in bench/composer.
TEST_F(Evaluation, ALoopOfTwentyThousandVariablesReadsAndRuns)
{
    const int variables = 20000;
    load(rotatingLoop(variables) + docLeaf(11, "passes", "probe", {"passes"})
         + docLeaf(12, "first", "probe", {"first"}) + docLeaf(13, "moved", "probe", {"moved"})
         + docLeaf(14, "last", "probe", {"last"}) + docEdge(3, 0, 11, 0) + docEdge(3, 1, 12, 0)
         + docEdge(3, variables - 2, 13, 0) + docEdge(3, variables, 14, 0));
    ASSERT_TRUE(evaluator.run());
    QStringList log = testLog();
    log.sort();
    EXPECT_EQ(log, QStringList({"first:0", "last:0", "moved:1", "passes:3"}));
}

// The documents that swapped a and b by port order: (2, 1) after three swaps.
TEST_F(Evaluation, SwapDocumentsGiveTwoAndOne)
{
    for (const char *name : {"F3_swap_reals_a_first.vmq", "F3_swap_reals_b_first.vmq", "F3_swap_vectors_a_first.vmq"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(DAMAGED_REPRO_DIR "/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(reader.readString(QString::fromUtf8(file.readAll())));
        ASSERT_TRUE(evaluator.run());
        QStringList values;
        for (const char *title : {"aOut", "bOut"}) {
            jnxComposerSceneNode *node = nodeTitled(scene.root(), title);
            ASSERT_TRUE(node);
            const QVariant &out = node->wrapee()->emitters().value(0)->variant();
            double number = 0.0;
            if (jnxComposerScalar::read(out, number)) {
                values << QString::number(number);
            } else {
                auto *wrapper = jnxComposerFromVariant<jnxAbstractContainerWrapper>(out);
                ASSERT_TRUE(wrapper && wrapper->count() > 0);
                values << wrapper->at(0).toString() + "x" + QString::number(wrapper->count());
            }
        }
        if (jnxComposerSceneNode *diff = nodeTitled(scene.root(), "diff")) {
            double number = 0.0;
            ASSERT_TRUE(jnxComposerScalar::read(diff->wrapee()->emitters().value(0)->variant(), number));
            values << QString::number(number);
        }
        const QStringList expected = QString(name).contains("vectors") ? QStringList{"2x4", "1x4"}
                                                                        : QStringList{"2", "1", "1"};
        EXPECT_EQ(values.join(' ').toStdString(), expected.join(' ').toStdString());
        scene.clear();
    }
}

TEST_F(Evaluation, PolicyIterationStopsOnItsToleranceNotAfterOnePass)
{
    // Continue while Iteration < Max and (Iteration == 0 or Crit >= Tol);
    // a pass halves U into the halving node's one result vector and sets
    // Crit = max |new U - old U| = 0.5^k after pass k: 7 passes for 0.01.
    const QString condition = docLeaf(8, "zero", "integer", {"0"}) + docLeaf(9, "isFirst", "equal")
        + docLeaf(10, "notConverged", "gte") + docLeaf(11, "either", "or") + docLeaf(12, "below", "lt")
        + docLeaf(13, "both", "and") + docEdge(4, 0, 9, 0, "input", "input") + docEdge(8, 0, 9, 1)
        + docEdge(4, 1, 10, 0, "input", "input") + docEdge(4, 2, 10, 1, "input", "input") + docEdge(9, 0, 11, 0)
        + docEdge(10, 0, 11, 1) + docEdge(4, 0, 12, 0, "input", "input") + docEdge(4, 3, 12, 1, "input", "input")
        + docEdge(12, 0, 13, 0) + docEdge(11, 0, 13, 1) + docEdge(13, 0, 4, 0, "output", "output");
    const QString body = docLeaf(14, "incr", "incr") + docLeaf(15, "solve", "halve") + docLeaf(16, "crit", "criterion")
        + docEdge(3, 0, 14, 0, "input", "input") + docEdge(14, 0, 3, 0, "output", "output")
        + docEdge(3, 2, 15, 0, "input", "input") + docEdge(15, 0, 3, 2, "output", "output")
        + docEdge(3, 2, 16, 0, "input", "input") + docEdge(15, 0, 16, 1) + docEdge(16, 0, 3, 1, "output", "output");
    load(docLeaf(1, "it0", "integer", {"0"}) + docLeaf(2, "crit0", "real", {"1"})
         + docLeaf(30, "u0", "array_scalar") + docLeaf(31, "size", "integer", {"1"}) + docLeaf(32, "one", "real", {"1"})
         + docLeaf(33, "tol", "real", {"0.01"}) + docLeaf(34, "max", "integer", {"100"})
         + docWhile(5, "policy", {"Iteration", "Crit", "Tol*", "Max*"}, {"Iteration", "Crit", "U"},
                    {"Iteration", "Crit", "U"}, condition, body)
         + docLeaf(40, "passes", "probe", {"passes"}) + docLeaf(41, "final", "probe", {"crit"})
         + docEdge(31, 0, 30, 1) + docEdge(32, 0, 30, 2) + docEdge(1, 0, 3, 0) + docEdge(2, 0, 3, 1)
         + docEdge(30, 0, 3, 2) + docEdge(33, 0, 4, 2) + docEdge(34, 0, 4, 3) + docEdge(3, 0, 40, 0)
         + docEdge(3, 1, 41, 0));
    ASSERT_TRUE(evaluator.run());
    EXPECT_EQ(testLog(), QStringList({"passes:7", "crit:0.0078125"}));
}

TEST_F(Evaluation, AFailingNodeDoesNotStopTheEvaluation)
{
    load(docLeaf(1, "unfed", "incr") + docLeaf(2, "after", "probe", {"after"}) + docEdge(1, 0, 2, 0));
    ASSERT_TRUE(evaluator.run());
    EXPECT_EQ(testLog(), QStringList({"after"}));
}

TEST_F(Evaluation, StepAndContinueGoThroughTheSameRuns)
{
    load(countingLoop(2));
    ASSERT_TRUE(evaluator.step());
    EXPECT_EQ(testLog().size(), 0);
    while (testLog().size() < 2)
        ASSERT_TRUE(evaluator.step());
    EXPECT_EQ(stopped, 0);
    ASSERT_TRUE(evaluator.cont());
    EXPECT_EQ(testLog(), QStringList({"writer", "pass:0", "pass:1", "result:2"}));
    EXPECT_EQ(stopped, 1);
}

// How far a run is: the thousandths of the outermost scope's nodes it has
// gone past, node by node, standing still while a loop (one node there)
// passes, a thousand once it went through them all and 0 again as the next
// run starts.
TEST_F(Evaluation, ProgressCountsTheOutermostNodesGonePast)
{
    load(docLeaf(1, "p1", "probe", {"1"}) + docLeaf(2, "p2", "probe", {"2"}) + docLeaf(3, "p3", "probe", {"3"})
         + docLeaf(4, "p4", "probe", {"4"}));
    QList<int> seen;
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(evaluator.step());
        seen << evaluator.progress();
    }
    EXPECT_EQ(seen, QList<int>({0, 250, 500, 750, 1000}));

    load(countingLoop(3));
    const auto stepUntil = [this](const QString &line) {
        while (!testLog().contains(line))
            if (!evaluator.step() || evaluator.progress() == 1000)
                return -1;
        return evaluator.progress();
    };
    const int inLoop = stepUntil("pass:0");
    EXPECT_GT(inLoop, 0);
    EXPECT_LT(inLoop, 1000);
    EXPECT_EQ(stepUntil("pass:2"), inLoop);
    ASSERT_TRUE(evaluator.cont());
    EXPECT_EQ(evaluator.progress(), 1000);
    clearTestLog();
    ASSERT_TRUE(evaluator.step());
    EXPECT_LT(evaluator.progress(), 1000);
}

// Stored graphs weigh by their text: twenty plain nodes and two file nodes
// carrying 30 000 and 10 000 characters, each fed to a node of its own
// (which runs last, by id), go by at a fraction of the bar; the node that
// goes through three quarters of the text takes the bar to three quarters.
TEST_F(Evaluation, ProgressWeighsANodeByTheCarriedTextItIsFed)
{
    const auto carrying = [](unsigned id, int characters) {
        return docLeaf(id, "graphs", "file", {"no view"})
            .replace("</node>", "<content>" + QString(characters, QLatin1Char('7')) + "</content></node>");
    };
    QString document;
    for (unsigned id = 1; id <= 20; ++id)
        document += docLeaf(id, "p", "probe", {"plain"});
    document += carrying(21, 30000) + carrying(22, 10000) + docLeaf(23, "large", "probe", {"large"})
        + docLeaf(24, "small", "probe", {"small"}) + docEdge(21, 0, 23, 0) + docEdge(22, 0, 24, 0);
    load(document);
    // The progress as each node starts.
    QList<int> seen;
    while (seen.size() < 24) {
        ASSERT_TRUE(evaluator.step());
        seen << evaluator.progress();
    }
    EXPECT_EQ(testLog().size(), 22);
    EXPECT_TRUE(testLog().at(20).startsWith("large")) << testLog().join(' ').toStdString();
    EXPECT_TRUE(testLog().at(21).startsWith("small")) << testLog().join(' ').toStdString();
    // The plain nodes and the file nodes: under a fifth of the bar.
    EXPECT_LT(seen.at(22), 200);
    for (int k = 1; k < 23; ++k)
        EXPECT_LE(seen.at(k - 1), seen.at(k));
    // Three quarters of the text gone through.
    EXPECT_GT(seen.at(23), 700);
    EXPECT_LT(seen.at(23), 800);
    ASSERT_TRUE(evaluator.step());
    EXPECT_EQ(evaluator.progress(), 1000);
}

TEST_F(Evaluation, StopEndsAnEndlessLoop)
{
    const QString condition = docLeaf(8, "always", "integer", {"1"}) + docEdge(8, 0, 4, 0, "output", "output");
    load(docWhile(5, "forever", {}, {}, {}, condition, docLeaf(9, "work", "integer", {"1"})));
    ASSERT_TRUE(stopOnce([] { return true; }));
    EXPECT_TRUE(result);
    EXPECT_EQ(stopped, 1);
}

TEST_F(Evaluation, AStopBeforeAScheduledRunStartsEndsThatRun)
{
    load(countingLoop(2));
    evaluator.stop();
    // A stop of an idle evaluator does not reach a run started later.
    ASSERT_TRUE(evaluator.run());
    EXPECT_EQ(testLog(), QStringList({"writer", "pass:0", "pass:1", "result:2"}));
    // Scheduled, then stopped before it starts: nothing runs.
    clearTestLog();
    evaluator.schedule();
    evaluator.stop();
    ASSERT_TRUE(evaluator.run());
    EXPECT_TRUE(testLog().isEmpty()) << testLog().join('|').toStdString();
    EXPECT_EQ(stopped, 2);
    // Scheduled alone, the next run goes through; so does the one after it.
    evaluator.schedule();
    ASSERT_TRUE(evaluator.run());
    EXPECT_EQ(testLog(), QStringList({"writer", "pass:0", "pass:1", "result:2"}));
}

TEST_F(Evaluation, ViewConsumersWaitForTheGuiThread)
{
    load(docLeaf(1, "view", "testView") + docLeaf(2, "consumer", "probe", {"consumer"}) + docEdge(1, 0, 2, 0));
    TestViewNode::handled = 0;
    start();
    ASSERT_TRUE(waitUntil([this] { return evaluator.isRunning() || done; }));
    // Refused while the first one runs: the view run holds it until this
    // thread handles the view.
    EXPECT_FALSE(evaluator.run());
    ASSERT_TRUE(ends(true));
    EXPECT_EQ(TestViewNode::handled, 1);
    EXPECT_EQ(testLog(), QStringList({"consumer:7"}));
}

TEST_F(Evaluation, StopReleasesTheViewBarrier)
{
    load(docLeaf(1, "view", "testView") + docLeaf(2, "consumer", "probe", {"consumer"}) + docEdge(1, 0, 2, 0));
    // This thread handles no event: the evaluation waits for the view.
    ASSERT_TRUE(stopOnce([] { return true; }));
    EXPECT_TRUE(testLog().isEmpty());
    EXPECT_EQ(stopped, 1);
    QCoreApplication::processEvents();
}

TEST_F(Evaluation, ViewBarrierOnTheViewThreadItself)
{
    load(docLeaf(1, "view", "testView") + docLeaf(2, "consumer", "probe", {"consumer"}) + docEdge(1, 0, 2, 0));
    ASSERT_TRUE(evaluator.run());
    EXPECT_EQ(testLog(), QStringList({"consumer:7"}));
}

TEST_F(Evaluation, ArrayKindsFeedAndAreFedByContainerPortsByReference)
{
    load(docLeaf(1, "source", "vectorSource", {"1", "2", "3"}) + docLeaf(2, "two", "real", {"2"})
         + docLeaf(3, "fill", "array_scalar") + docLeaf(4, "filled", "vectorSink", {"filled"})
         + docLeaf(5, "size", "integer", {"2"}) + docLeaf(6, "made", "array_scalar")
         + docLeaf(7, "index", "integer", {"1"}) + docLeaf(8, "nine", "real", {"9"})
         + docLeaf(9, "set", "array_scalar_set") + docLeaf(10, "setOut", "vectorSink", {"set"})
         + docEdge(1, 0, 3, 0) + docEdge(2, 0, 3, 2) + docEdge(3, 0, 4, 0) + docEdge(5, 0, 6, 1)
         + docEdge(6, 0, 9, 0) + docEdge(7, 0, 9, 1) + docEdge(8, 0, 9, 2) + docEdge(9, 0, 10, 0));
    ASSERT_TRUE(evaluator.run());
    EXPECT_EQ(testLog(), QStringList({"filled:2,2,2", "set:0,9"}));
    // "fill" changed the source's own vector in place and emitted it.
    auto node = [this](int i) { return scene.root()->nodes().at(i)->wrapee(); };
    auto *source = static_cast<TestVectorSourceNode *>(node(0));
    auto *filled = static_cast<TestVectorSinkNode *>(node(3));
    EXPECT_EQ(filled->received(), &source->vector());
    EXPECT_EQ(source->vector().at(0), 2.0);
}

TEST_F(Evaluation, ReadingReadsAFileIntoAContainerPort)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("spot.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("3\n1.5\n\n2.5\n3.5\n");
    file.close();
    load(docLeaf(1, "name", "string", {file.fileName()}) + docLeaf(2, "read", "array_scalar_reader")
         + docLeaf(3, "values", "vectorSink", {"values"}) + docEdge(1, 0, 2, 0) + docEdge(2, 0, 3, 0));
    ASSERT_TRUE(evaluator.run());
    EXPECT_EQ(testLog(), QStringList({"values:1.5,2.5,3.5"}));
}

TEST_F(Evaluation, ForEachPassesOverAContainer)
{
    const QString body = docLeaf(7, "element", "probe", {"element"}) + docEdge(5, 2, 7, 0, "input", "input");
    load(docLeaf(1, "source", "vectorSource", {"4", "5"})
         + QStringLiteral("<node x=\"0\" y=\"0\" w=\"400\" h=\"300\" type=\"foreach\" title=\"each\" id=\"6\">"
                          "  <header x=\"0\" title=\"each\" y=\"0\" type=\"proxy\" id=\"8\"/>"
                          "  <block w=\"400\" x=\"0\" title=\"Body\" y=\"30\" h=\"300\" blockid=\"0\" type=\"composite\" id=\"5\">")
         + body + QStringLiteral("  </block>  <footer x=\"0\" title=\"\" y=\"0\" type=\"proxy\" id=\"9\"/></node>")
         + docEdge(1, 0, 5, 1));
    ASSERT_TRUE(evaluator.run());
    EXPECT_EQ(testLog(), QStringList({"element:4", "element:5"}));
}

TEST_F(Evaluation, StepClearAndContinueStartAfresh)
{
    load(countingLoop(3));
    while (testLog().size() < 2)
        ASSERT_TRUE(evaluator.step());
    EXPECT_EQ(stopped, 0);
    // The paused frames name nodes that clear() deletes: they are dropped.
    scene.clear();
    EXPECT_EQ(stopped, 1);
    clearTestLog();
    ASSERT_TRUE(evaluator.cont());
    EXPECT_TRUE(testLog().isEmpty());
    // Paused again, then a new document replaces the scene.
    load(countingLoop(2));
    ASSERT_TRUE(evaluator.step());
    ASSERT_TRUE(evaluator.step());
    load(countingLoop(1));
    clearTestLog();
    ASSERT_TRUE(evaluator.cont());
    EXPECT_EQ(testLog(), QStringList({"writer", "pass:0", "result:1"}));
}

TEST_F(Evaluation, OffTheViewThreadNothingRunsBeforeTheViewIsHandled)
{
    // "after" does not consume the view's output, yet runs only once the GUI
    // thread has handled the view run.
    load(docLeaf(1, "view", "testView") + docLeaf(2, "after", "handledProbe"));
    TestViewNode::handled = 0;
    start();
    ASSERT_TRUE(ends(true));
    EXPECT_EQ(testLog(), QStringList({"handled:1"}));
}

TEST_F(Evaluation, ARetainedNodeSurvivesClearUnlinked)
{
    load(docLeaf(1, "n", "integer", {"4"}) + docLeaf(2, "kept", "counted") + docLeaf(3, "gone", "counted")
         + docLeaf(4, "reader", "probe", {"reader"}) + docEdge(1, 0, 2, 0) + docEdge(2, 0, 4, 0) + docEdge(1, 0, 3, 0));
    ASSERT_TRUE(evaluator.run());
    auto *kept = static_cast<TestCountedNode *>(scene.root()->nodes().at(1)->wrapee());
    QList<jnxComposerNode *> retained;
    scene.setRetentionHook([&](jnxComposerNode *node) {
        if (node != kept)
            return false;
        retained << node;
        return true;
    });
    ASSERT_EQ(TestCountedNode::alive, 2);
    scene.clear();
    EXPECT_EQ(retained, QList<jnxComposerNode *>({kept}));
    EXPECT_EQ(TestCountedNode::alive, 1);
    EXPECT_TRUE(kept->input.isEmpty());
    EXPECT_TRUE(kept->emitters().value(0)->receivers().isEmpty());
    delete kept;
    EXPECT_EQ(TestCountedNode::alive, 0);
}

TEST_F(Evaluation, ViewsOfViewNodesAreNamedFiledAndOutliveTheirNode)
{
    TestCanvasView::registerType();
    jnxAbstractViewFactory *factory = jnxAbstractViewFactory::instance();
    QPointer<jnxAbstractView> first, second;
    {
        TestViewNode a, b;
        a.setImplementation("TestCanvas");
        b.setImplementation("TestCanvas");
        first = a.view();
        second = b.view();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(a.view(), first.data());
        EXPECT_FALSE(first->objectName().isEmpty());
        EXPECT_NE(first->objectName(), second->objectName());
        EXPECT_EQ(factory->view(first->objectName()), first.data());
        EXPECT_EQ(factory->view(second->objectName()), second.data());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first && second);
    // Removing its name from the factory releases a node's view.
    factory->remove(first->objectName());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    factory->remove(second->objectName());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
}

namespace {
class TestProcess : public jnxAbstractProcess
{
};

jnxAbstractProcess *createTestProcess()
{
    return new TestProcess;
}
}

TEST_F(Evaluation, ProcessesBelongToTheNodesThread)
{
    jnxAbstractProcessFactory::instance()->registerProcessType("jnxTestEvaluationProcess", createTestProcess,
                                                               "testAbstractProcess");
    TestProcessNode node;
    node.setImplementation("jnxTestEvaluationProcess");
    jnxAbstractProcess *process = nullptr;
    std::thread worker([&] { process = node.process(); });
    worker.join();
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->thread(), QThread::currentThread());
    node.setImplementation(QString());
    EXPECT_EQ(node.process(), nullptr);
}

namespace {
// Works until asked to stop (a minute at most).
class WaitingProcess : public jnxAbstractProcess
{
public:
    int update() override
    {
        waiting = true;
        QDeadlineTimer deadline(60000);
        while (!stopRequested() && !deadline.hasExpired())
            QThread::msleep(1);
        waiting = false;
        return stopRequested() ? 1 : 0;
    }

    static std::atomic<bool> waiting;
};

std::atomic<bool> WaitingProcess::waiting{false};

jnxAbstractProcess *createWaitingProcess()
{
    return new WaitingProcess;
}

QString waitingNode(unsigned id, const QString &title)
{
    return docLeaf(id, title, "testAbstractProcess")
        .replace("</node>", "<implementation>jnxTestWaitingProcess</implementation></node>");
}
}

TEST_F(Evaluation, StopReachesTheProcessOfTheRunningNodeAndIsClearedForTheNextRun)
{
    jnxAbstractProcessFactory::instance()->registerProcessType("jnxTestWaitingProcess", createWaitingProcess,
                                                               "testAbstractProcess");
    load(waitingNode(1, "waiting") + docLeaf(2, "after", "probe", {"after"}));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        clearTestLog();
        ASSERT_TRUE(stopOnce([] { return bool(WaitingProcess::waiting); }));
        // The stopped node's process ended early; nothing ran after it.
        EXPECT_EQ(testLog(), QStringList({"stopped"}));
    }
}

TEST_F(Evaluation, AStopRequestReachesTheProcessOfANodeAndOneMadeWhileItStands)
{
    jnxAbstractProcessFactory::instance()->registerProcessType("jnxTestWaitingProcess", createWaitingProcess,
                                                               "testAbstractProcess");
    jnxAbstractProcessFactory::instance()->registerProcessType("jnxTestEvaluationProcess", createTestProcess,
                                                               "testAbstractProcess");
    TestProcessNode node;
    node.setImplementation("jnxTestWaitingProcess");
    jnxAbstractProcess *first = node.process();
    ASSERT_TRUE(first);
    node.requestStop();
    EXPECT_TRUE(first->stopRequested());
    node.setImplementation("jnxTestEvaluationProcess");
    jnxAbstractProcess *second = node.process();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->stopRequested());
    node.clearStopRequest();
    EXPECT_FALSE(second->stopRequested());
}
