#pragma once

#include "jnxAbstractView.h"
#include "jnxComposerFactory.h"
#include "jnxComposerNodeLeaf.h"
#include "jnxComposerNodeLeafProcess.h"
#include "jnxComposerNodeLeafView.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterEmitterVector.h"
#include "jnxComposerTransmitterReceiver.h"
#include "jnxComposerTransmitterReceiverVector.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

#include <atomic>

// Shared log of the test nodes' runs, in run order.
QStringList testLog();
void clearTestLog();
void appendTestLog(const QString &entry);

// "probe": logs "<tag>" or "<tag>:<number of input 0>" (tag = its value).
class TestProbeNode : public jnxComposerNodeLeaf
{
public:
    TestProbeNode();
    QString type() const override { return QStringLiteral("probe"); }
    void run() override;

private:
    jnxComposerTransmitterVariant m_input;
};

// "halve": output 0 = input 0 x 0.5, refilled into one owned result vector.
class TestHalveNode : public jnxComposerNodeLeaf
{
public:
    TestHalveNode();
    QString type() const override { return QStringLiteral("halve"); }
    void run() override;

private:
    jnxContainerVector<double> m_result;
    jnxComposerTransmitterReceiverVector<double> m_input;
    jnxComposerTransmitterEmitterVector<double> m_output;
};

// "criterion": output 0 = max |input 1 - input 0| (old, new vectors).
class TestCriterionNode : public jnxComposerNodeLeaf
{
public:
    TestCriterionNode();
    QString type() const override { return QStringLiteral("criterion"); }
    void run() override;

private:
    double m_result = 0.0;
    jnxComposerTransmitterReceiverVector<double> m_old;
    jnxComposerTransmitterReceiverVector<double> m_new;
    jnxComposerTransmitterEmitter<double> m_output;
};

// "testAbstractProcess": a process node for implementation round trips;
// run() updates its process, if any, and logs "ran" or "stopped".
class TestProcessNode : public jnxComposerNodeLeafProcess
{
public:
    QString type() const override { return QStringLiteral("testAbstractProcess"); }
    void run() override;
};

// "testView": run() queues onRun() to the node's thread; onRun() takes a
// while, then publishes the integer 7 on output 0.
class TestViewNode : public QObject, public jnxComposerNodeLeafView
{
    Q_OBJECT

public:
    TestViewNode();
    QString type() const override { return QStringLiteral("testView"); }
    void run() override;

    static std::atomic<int> handled;

signals:
    void runned();

public slots:
    void onRun();

private:
    long long m_value = 0;
    jnxComposerTransmitterEmitter<long long> m_output;
};

// "vectorSource": output 0 (container port) its values read as reals, in
// one vector that it owns and refills in place.
class TestVectorSourceNode : public jnxComposerNodeLeaf
{
public:
    TestVectorSourceNode();
    QString type() const override { return QStringLiteral("vectorSource"); }
    void run() override;
    jnxContainerVector<double> &vector() { return m_vector; }

private:
    jnxContainerVector<double> m_vector;
    jnxComposerTransmitterEmitterVector<double> m_output;
};

// "vectorSink": input 0 (container port, by reference); logs
// "<tag>:<v0>,<v1>,..." (tag = its value) and keeps the vector it got.
class TestVectorSinkNode : public jnxComposerNodeLeaf
{
public:
    TestVectorSinkNode();
    QString type() const override { return QStringLiteral("vectorSink"); }
    void run() override;
    const jnxContainerVector<double> *received() const { return m_received; }

private:
    const jnxContainerVector<double> *m_received = nullptr;
    jnxComposerTransmitterReceiverVector<double> m_input;
};

// "handledProbe": logs "handled:<n>", n the view runs handled so far.
class TestHandledProbeNode : public jnxComposerNodeLeaf
{
public:
    QString type() const override { return QStringLiteral("handledProbe"); }
    void run() override;
};

// "counted": counts its live instances; input 0 a variant port, output 0
// the integer 1.
class TestCountedNode : public jnxComposerNodeLeaf
{
public:
    TestCountedNode();
    ~TestCountedNode() override;
    QString type() const override { return QStringLiteral("counted"); }
    void run() override;

    static std::atomic<int> alive;
    jnxComposerTransmitterVariant input;

private:
    long long m_value = 1;
    jnxComposerTransmitterEmitter<long long> m_output;
};

// "thrower": input 0 a variant port, output 0 an integer it never sets; run()
// throws std::bad_alloc, as an allocation beyond memory does.
class TestThrowingNode : public jnxComposerNodeLeaf
{
public:
    TestThrowingNode();
    QString type() const override { return QStringLiteral("thrower"); }
    void run() override;

private:
    jnxComposerTransmitterVariant m_input;
    jnxComposerTransmitterEmitter<long long> m_output;
};

// A view whose content() is the text given to it, registered as "TestCanvas".
class TestCanvasView : public jnxAbstractView
{
    Q_OBJECT

public:
    QString content() const override { return text; }
    QString text;

    // Registers the view type once.
    static void registerType();
};

class TestFactory : public jnxComposerFactory
{
public:
    jnxComposerNode *create(const QString &type) const override;
};

// A QCoreApplication for tests that need an event loop.
void ensureApplication();
