/*
 * Supplies small nodes whose runs leave traces a test can check: log entries, counters and kept
 * pointers. Nodes with ports register them in the constructor, in index order; a run reads the
 * receivers and gives the emitters a pointer to a member of the node. The factory maps type names
 * to these nodes. The log and the counters belong to the whole process, so they carry over from
 * one test to the next unless the log is cleared.
 */
#include "jnxComposerTestNodes.h"

#include "jnxAbstractProcess.h"

#include "jnxAbstractViewFactory.h"
#include "jnxComposerScalar.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <new>

namespace {
QMutex logMutex;
// Does not lock: callers hold logMutex for as long as they use the reference.
QStringList &log()
{
    static QStringList entries;
    return entries;
}
}

QStringList testLog()
{
    // The caller's copy is made before the lock is released.
    QMutexLocker locker(&logMutex);
    return log();
}

void clearTestLog()
{
    QMutexLocker locker(&logMutex);
    log().clear();
}

void appendTestLog(const QString &entry)
{
    QMutexLocker locker(&logMutex);
    log().append(entry);
}

TestProbeNode::TestProbeNode()
{
    appendReceiver(&m_input);
}

void TestProbeNode::run()
{
    double value = 0.0;
    // With tag a, an input of 0.5 logs "a:0.5"; one that does not read as a number logs "a".
    if (jnxComposerScalar::read(m_input.variant(), value))
        appendTestLog(values().value(0) + QLatin1Char(':') + QString::number(value));
    else
        appendTestLog(values().value(0));
}

TestHalveNode::TestHalveNode()
{
    appendReceiver(&m_input);
    m_input.setDataTransmission(jnxComposerTransmitter::ByReference);
    appendEmitter(&m_output);
}

void TestHalveNode::run()
{
    const jnxContainerVector<double> *input = m_input.data();
    if (!input)
        return;
    m_result.resize(input->count());
    for (long long i = 0; i < input->count(); ++i)
        m_result[i] = 0.5 * input->at(i);
    m_output.setData(&m_result);
}

TestCriterionNode::TestCriterionNode()
{
    appendReceiver(&m_old);
    appendReceiver(&m_new);
    m_old.setDataTransmission(jnxComposerTransmitter::ByReference);
    m_new.setDataTransmission(jnxComposerTransmitter::ByReference);
    appendEmitter(&m_output);
}

void TestCriterionNode::run()
{
    const jnxContainerVector<double> *a = m_old.data();
    const jnxContainerVector<double> *b = m_new.data();
    if (!a || !b || a->count() != b->count())
        return;
    // Reset because the maximum builds on the member: after a run that gave 0.5, one with 0.25
    // would otherwise still give 0.5.
    m_result = 0.0;
    for (long long i = 0; i < a->count(); ++i)
        m_result = std::max(m_result, std::fabs(b->at(i) - a->at(i)));
    m_output.setData(&m_result);
}

std::atomic<int> TestViewNode::handled{0};

TestViewNode::TestViewNode()
{
    appendEmitter(&m_output);
    // The default connection is decided at the emit: from another thread onRun() is queued to the
    // node's thread, from the same thread it is called directly.
    QObject::connect(this, &TestViewNode::runned, this, &TestViewNode::onRun);
}

void TestViewNode::run()
{
    emit runned();
}

void TestViewNode::onRun()
{
    // The delay lets a reader that does not wait run ahead of the value. The count goes up only
    // after the value is set.
    QThread::msleep(50);
    m_value = 7;
    m_output.setData(&m_value);
    ++handled;
}

TestVectorSourceNode::TestVectorSourceNode()
{
    appendEmitter(&m_output);
}

void TestVectorSourceNode::run()
{
    const QStringList items = values();
    m_vector.resize(items.size());
    for (int i = 0; i < items.size(); ++i)
        m_vector[i] = items.at(i).toDouble();
    m_output.setData(&m_vector);
}

TestVectorSinkNode::TestVectorSinkNode()
{
    appendReceiver(&m_input);
    m_input.setDataTransmission(jnxComposerTransmitter::ByReference);
}

void TestVectorSinkNode::run()
{
    // Stored before the null test, so a run without input also clears the pointer of an earlier
    // run.
    m_received = m_input.data();
    if (!m_received)
        return;
    QStringList items;
    for (long long i = 0; i < m_received->count(); ++i)
        items << QString::number(m_received->at(i));
    appendTestLog(values().value(0) + QLatin1Char(':') + items.join(QLatin1Char(',')));
}

void TestHandledProbeNode::run()
{
    appendTestLog(QStringLiteral("handled:%1").arg(TestViewNode::handled.load()));
}

std::atomic<int> TestCountedNode::alive{0};

TestCountedNode::TestCountedNode()
{
    ++alive;
    appendReceiver(&input);
    appendEmitter(&m_output);
}

TestCountedNode::~TestCountedNode()
{
    --alive;
}

void TestCountedNode::run()
{
    m_output.setData(&m_value);
}

TestThrowingNode::TestThrowingNode()
{
    appendReceiver(&m_input);
    appendEmitter(&m_output);
}

void TestThrowingNode::run()
{
    throw std::bad_alloc();
}

namespace {
jnxAbstractView *createCanvas()
{
    return new TestCanvasView;
}
}

void TestCanvasView::registerType()
{
    // The initialiser runs on the first call only, so repeated calls do not register the type
    // again.
    static const bool registered =
        jnxAbstractViewFactory::instance()->registerViewType(QStringLiteral("TestCanvas"), createCanvas, QStringLiteral("TestCanvas"));
    Q_UNUSED(registered)
}

void TestProcessNode::run()
{
    if (jnxAbstractProcess *running = process()) {
        // Updates first, so a stop requested during the update is logged as "stopped".
        running->update();
        appendTestLog(running->stopRequested() ? QStringLiteral("stopped") : QStringLiteral("ran"));
    }
}

jnxComposerNode *TestFactory::create(const QString &type) const
{
    if (type == QLatin1String("vectorSource"))
        return new TestVectorSourceNode;
    if (type == QLatin1String("vectorSink"))
        return new TestVectorSinkNode;
    if (type == QLatin1String("handledProbe"))
        return new TestHandledProbeNode;
    if (type == QLatin1String("counted"))
        return new TestCountedNode;
    if (type == QLatin1String("probe"))
        return new TestProbeNode;
    if (type == QLatin1String("thrower"))
        return new TestThrowingNode;
    if (type == QLatin1String("halve"))
        return new TestHalveNode;
    if (type == QLatin1String("criterion"))
        return new TestCriterionNode;
    if (type == QLatin1String("testAbstractProcess"))
        return new TestProcessNode;
    if (type == QLatin1String("testView"))
        return new TestViewNode;
    return jnxComposerFactory::create(type);
}

void ensureApplication()
{
    // QCoreApplication keeps referring to argc and argv, so they are static to outlive this call.
    // The object is not deleted here and serves later callers.
    static int argc = 1;
    static char name[] = "jnxComposerTest";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}
