// The shape every node class shares: port order and ByReference marks, the
// logging rule, required and optional inputs, label fall-backs, process look
// up and the view nodes' hand-over to the GUI thread.
#include "velorinComposerNodeCommon.h"
#include "velorinComposerNodeView.h"
#include "velorinComposerNodePlotSupport.h"

#include "MessageCapture.h"

#include <jnxAbstractProcess.h>
#include <jnxAbstractProcessFactory.h>
#include <jnxComposerNodeLeaf.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <new>

namespace {
class velorinTestNodePrivate
{
public:
    jnxComposerTransmitterReceiver<Spot> spot;
    jnxComposerTransmitterReceiver<double> scale;
    jnxComposerTransmitterReceiver<velorinData> data;
    jnxComposerTransmitterEmitter<Spot> out;
    jnxComposerTransmitterEmitter<double> value;
};

// A node shaped like the program's model nodes: required "Spot", optional
// "Scale" (default 1.0), optional "Data" read by reference.
class velorinTestNode : public jnxComposerNodeLeaf
{
public:
    velorinTestNode() : d(new velorinTestNodePrivate)
    {
        velorinComposerNodeCommon::attach(this, {&d->spot, &d->scale, &d->data}, {&d->data}, {&d->out, &d->value});
    }
    ~velorinTestNode() override { delete d; }

    QString type() const override { return QStringLiteral("velorinTest"); }
    QString inputLabelHint(int port) const override
    {
        return velorinComposerNodeCommon::label(port, {"Spot", "Scale", "Data"}, jnxComposerNodeLeaf::inputLabelHint(port));
    }
    QString outputLabelHint(int port) const override
    {
        return velorinComposerNodeCommon::label(port, {"Spot", "Value"}, QStringLiteral("output"));
    }
    void run() override
    {
        const Spot *spot = d->spot.readOnlyData();
        if (!velorinComposerNodeCommon::required(spot, velorinComposerNodeCommon::Warning, "no spot in test node"))
            return;
        result = velorinComposerNodeCommon::value(d->scale, 1.0) * spot->get_volatility();
        d->out.setData(spot);
        d->value.setData(&result);
    }

    velorinTestNodePrivate *d;
    double result = 0.0;
};
} // namespace

TEST(velorinComposerNodeCommon, PortsInIndexOrderWithByReferenceMarks)
{
    velorinTestNode node;
    const QList<jnxComposerTransmitter *> receivers = node.receivers();
    ASSERT_EQ(receivers.count(), 3);
    EXPECT_EQ(receivers[0], &node.d->spot);
    EXPECT_EQ(receivers[1], &node.d->scale);
    EXPECT_EQ(receivers[2], &node.d->data);
    EXPECT_EQ(receivers[0]->dataTransmission(), jnxComposerTransmitter::CopyIfShared);
    EXPECT_EQ(receivers[1]->dataTransmission(), jnxComposerTransmitter::CopyIfShared);
    EXPECT_EQ(receivers[2]->dataTransmission(), jnxComposerTransmitter::ByReference);
    EXPECT_EQ(node.emitters(), (QList<jnxComposerTransmitter *>{&node.d->out, &node.d->value}));
}

TEST(velorinComposerNodeCommon, LabelFallBacks)
{
    velorinTestNode node;
    EXPECT_EQ(node.inputLabelHint(1), "Scale");
    EXPECT_EQ(node.inputLabelHint(3), "input 3");
    EXPECT_EQ(node.inputLabelHint(-1), "input -1");
    EXPECT_EQ(node.outputLabelHint(1), "Value");
    EXPECT_EQ(node.outputLabelHint(2), "output");
}

TEST(velorinComposerNodeCommon, MessageWrittenOnlyWhenTheLoggerLevelAllows)
{
    struct Case
    {
        int loggerLevel;
        velorinComposerNodeCommon::Level level;
        bool written;
    };
    const Case cases[] = {
        {1, velorinComposerNodeCommon::Notice, true},     {2, velorinComposerNodeCommon::Notice, false},
        {17, velorinComposerNodeCommon::Warning, true},   {18, velorinComposerNodeCommon::Warning, false},
        {1, velorinComposerNodeCommon::Warning, true},    {256, velorinComposerNodeCommon::Error, true},
        {257, velorinComposerNodeCommon::Error, false},   {17, velorinComposerNodeCommon::Notice, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "logger " << c.loggerLevel << " message " << c.level);
        MessageCapture capture(c.loggerLevel);
        velorinComposerNodeCommon::log(c.level, "Inputs not specified. Nothing is done");
        EXPECT_EQ(capture.messages(), c.written ? QStringList{"Inputs not specified. Nothing is done"} : QStringList());
    }
}

TEST(velorinComposerNodeCommon, UnlinkedAndFailedUpstreamAreTheSame)
{
    // Unlinked, linked to a node that never produced, linked to one that did.
    Spot spot(Spot::OU);
    spot.set_volatility(0.5);
    double scale = 4.0;
    jnxComposerTransmitterEmitter<Spot> spotSource;
    jnxComposerTransmitterEmitter<double> scaleSource;

    velorinTestNode node;
    {
        MessageCapture capture(17);
        node.run();
        EXPECT_EQ(capture.messages(), QStringList{"no spot in test node"});
        ASSERT_TRUE(node.d->spot.connect(&spotSource));
        node.run();
        EXPECT_EQ(capture.messages(), (QStringList{"no spot in test node", "no spot in test node"}));
        EXPECT_EQ(node.d->out.data(), nullptr);
    }
    {
        MessageCapture quiet(18);
        node.run();
        EXPECT_TRUE(quiet.messages().isEmpty());
    }
    spotSource.setData(&spot);
    ASSERT_TRUE(node.d->scale.connect(&scaleSource));
    node.run(); // optional input linked but empty: its default
    EXPECT_DOUBLE_EQ(node.result, 0.5);
    EXPECT_EQ(node.d->out.data(), &spot);
    scaleSource.setData(&scale);
    node.run();
    EXPECT_DOUBLE_EQ(node.result, 2.0);
}

namespace {
class velorinTestProcess : public jnxAbstractProcess
{
public:
    virtual int answer() const { return 42; }
};

class velorinOtherTestProcess : public jnxAbstractProcess
{
};

jnxAbstractProcess *createTestProcess()
{
    return new velorinTestProcess;
}

jnxAbstractProcess *createOtherTestProcess()
{
    return new velorinOtherTestProcess;
}

class velorinTestProcessNode : public jnxComposerNodeLeafProcess
{
public:
    ~velorinTestProcessNode() override { delete held; }
    QString type() const override { return QStringLiteral("velorinTestProcess"); }
    velorinTestProcess *current() { return velorinComposerNodeCommon::process(this, held); }

    velorinTestProcess *held = nullptr;
};
} // namespace

TEST(velorinComposerNodeCommon, ProcessFollowsTheChosenImplementation)
{
    jnxAbstractProcessFactory *factory = jnxAbstractProcessFactory::instance();
    factory->registerProcessType("velorinTestProcessImpl", createTestProcess, "velorinTestProcess");
    factory->registerProcessType("velorinOtherTestProcessImpl", createOtherTestProcess, "velorinOtherTestProcess");

    velorinTestProcessNode node;
    EXPECT_EQ(node.current(), nullptr); // nothing chosen
    node.setImplementation("velorinTestProcessImpl");
    velorinTestProcess *process = node.current();
    ASSERT_TRUE(process);
    EXPECT_EQ(process->answer(), 42);
    EXPECT_EQ(node.current(), process); // the same while the choice stays
    node.setImplementation("velorinOtherTestProcessImpl");
    EXPECT_EQ(node.current(), nullptr); // not the node's interface
    node.setImplementation("velorinTestProcessImpl");
    EXPECT_NE(node.current(), nullptr);
}

namespace {
class velorinTestViewNode : public velorinComposerNodeView
{
public:
    QString type() const override { return QStringLiteral("velorinTestView"); }
    void onRun() override
    {
        thread = QThread::currentThread();
        ++runs;
    }

    QThread *thread = nullptr;
    std::atomic<int> runs{0};
};

// The application the view nodes' hand-over needs, for one test.
struct TestApplication
{
    int argc = 1;
    char name[30] = "velorinComposerNodeCommonTest";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
};

// A view whose data cannot be held.
class velorinThrowingViewNode : public velorinComposerNodeView
{
public:
    QString type() const override { return QStringLiteral("velorinThrowingView"); }
    void onRun() override { throw std::bad_alloc(); }
};
} // namespace

TEST(velorinComposerNodeView, RunHandsOverToTheNodesThread)
{
    TestApplication application;

    velorinTestViewNode node;
    node.run(); // same thread: at once
    EXPECT_EQ(node.runs, 1);
    EXPECT_EQ(node.thread, QThread::currentThread());

    node.thread = nullptr;
    QThread *worker = QThread::create([&node] { node.run(); });
    worker->start();
    worker->wait();
    EXPECT_EQ(node.runs, 1); // queued, not run on the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(node.runs, 2);
    EXPECT_EQ(node.thread, QThread::currentThread());
    delete worker;
}

// onRun() runs from the event loop, beyond the evaluator's catch: what it
// throws is logged as the node's failure and ends nothing else.
TEST(velorinComposerNodeView, WhatTheViewThrowsIsItsFailure)
{
    TestApplication application;

    velorinThrowingViewNode node;
    MessageCapture capture(256);
    node.run();
    QThread *worker = QThread::create([&node] { node.run(); });
    worker->start();
    worker->wait();
    QCoreApplication::processEvents();
    delete worker;
    const QString failed = "View node velorinThrowingView failed: std::bad_alloc";
    EXPECT_EQ(MessageCapture::messages(), QStringList({failed, failed}));
}

// Work handed to the GUI thread that throws fails the node's run on the
// evaluation thread, where the evaluator catches it, and not the program.
TEST(velorinComposerNodePlotSupport, WhatTheGuiWorkThrowsIsThrownToTheCaller)
{
    TestApplication application;

    velorinTestNode node;
    std::atomic<bool> caught{false};
    QThread *worker = QThread::create([&node, &caught] {
        try {
            velorinComposerNodePlotSupport::onGuiThread(node, [] { throw std::bad_alloc(); });
        } catch (const std::bad_alloc &) {
            caught = true;
        }
    });
    worker->start();
    QElapsedTimer deadline;
    deadline.start();
    while (!worker->isFinished() && deadline.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(worker->wait(120000)) << "the call never came back";
    delete worker;
    EXPECT_TRUE(caught);
}

// Work queued to the GUI thread before its node was asked to stop never
// runs, though the GUI thread turns to its events before the waiting node
// looks at the request again: the GUI thread, free while a cancelled run
// winds down, draws nothing more of it.
TEST(velorinComposerNodePlotSupport, WorkQueuedBeforeAStopNeverRuns)
{
    TestApplication application;

    velorinTestNode node;
    std::atomic<bool> calling{false}, ran{false}, done{true};
    QThread *worker = QThread::create([&node, &calling, &ran, &done] {
        calling = true;
        done = velorinComposerNodePlotSupport::onGuiThread(node, [&ran] { ran = true; });
    });
    worker->start();
    QElapsedTimer deadline;
    deadline.start();
    while (!calling && deadline.elapsed() < 120000)
        QThread::yieldCurrentThread();
    node.requestStop();
    while (!worker->isFinished() && deadline.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(worker->wait(120000)) << "the call never came back";
    delete worker;
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    EXPECT_FALSE(ran);
}
