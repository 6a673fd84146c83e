#include "jnxComposerEvaluator.h"

#include "jnxComposerGraph.h"
#include "jnxComposerNodeControl.h"
#include "jnxComposerNodeFile.h"
#include "jnxComposerNodeLeafView.h"
#include "jnxComposerSceneEdge.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxComposerSceneNodeLeaf.h"
#include "jnxComposerTransmitter.h"
#include "jnxComposerValueCopier.h"
#include "jnxLogger.h"
#include "jnxQuote.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSharedPointer>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <exception>

namespace {
// Fences queued behind view nodes' GUI work, shared with the queued calls.
struct ViewBarrier
{
    QMutex mutex;
    QWaitCondition released;
    QHash<const void *, int> pending;
};

struct NodeFailure
{
    std::atomic<QThread *> watched{nullptr};
    std::atomic<bool> failed{false};
};

struct Frame
{
    enum Phase { Enter, Test, Check, Feedback };

    jnxComposerSceneNodeComposite *scope = nullptr;
    int index = 0;
    jnxComposerSceneNodeControl *loop = nullptr;
    Phase phase = Enter;
};

// A node's weight in a run's progress, in characters of text: what running
// one costs, about, beside the text it goes through.
constexpr qint64 nodeWork = 256;

// Adds to fed, for each node of scope that the content a file node carries
// feeds, the characters of that content: the text the node goes through
// when it runs. Within outer, a node of the outermost scope, what scope's
// nodes are fed counts for outer.
void addFedContent(const jnxComposerSceneNodeComposite *scope, jnxComposerSceneNode *outer,
                   QHash<const jnxComposerSceneNode *, qint64> &fed)
{
    for (const jnxComposerSceneEdge *edge : scope->edges()) {
        const jnxComposerSceneNode *source = edge->source().node;
        const auto *file = source ? dynamic_cast<const jnxComposerNodeFile *>(source->wrapee()) : nullptr;
        if (file && file->hasContent())
            fed[outer ? outer : edge->destination().node] += file->contentSize();
    }
    for (jnxComposerSceneNode *node : scope->nodes()) {
        jnxComposerSceneNode *within = outer ? outer : node;
        if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node)) {
            for (const jnxComposerSceneNodeComposite *block : loop->blocks())
                addFedContent(block, within, fed);
        } else if (auto *composite = dynamic_cast<jnxComposerSceneNodeComposite *>(node)) {
            addFedContent(composite, within, fed);
        }
    }
}
}

class jnxComposerEvaluatorPrivate
{
public:
    enum Mode { Run, Step, Next, Continue };

    bool execute(jnxComposerEvaluator *q, Mode mode, bool logRuns);
    // One unit of work; ran tells whether a node run (or a whole loop) ended.
    void advance(bool logRuns, bool &ran);
    void pushScope(jnxComposerSceneNodeComposite *scope);
    jnxComposerSceneNodeComposite *sceneBlock(jnxComposerSceneNodeControl *loop, jnxComposerNodeComposite *block) const;
    // The scene block of the loop's condition, or null.
    jnxComposerSceneNodeComposite *conditionBlock(jnxComposerSceneNodeControl *loop) const;
    // Logs what node threw as its failure and ends the run.
    void failNode(jnxComposerSceneNode *node, const QString &what);
    // Ends the loops under way, after node failed in a pass of them: every
    // further pass would fail again. The outermost one is named.
    void endLoops(jnxComposerSceneNode *node);
    // Empties the outputs of the nodes of a loop's condition block before it
    // runs, so that a node that cannot compute on this pass leaves no value
    // (and no earlier result) behind.
    void clearOutputs(jnxComposerSceneNodeComposite *block) const;
    // The first node of the block, or of a composite in it, with an output
    // that holds no value; null when every node computed.
    jnxComposerSceneNode *nodeWithoutValue(jnxComposerSceneNodeComposite *block) const;
    // Weighs the outermost scope's nodes for progress, as a run starts.
    void weighOutermost();
    // The thousandths of the outermost scope's work before its node at index.
    int progressBefore(int index, int nodes) const;
    void postFence(jnxComposerNodeLeafView *view);
    // Waits until the view's thread has handled what its runs queued.
    void waitForView(jnxComposerNodeLeafView *view);

    QPointer<jnxComposerGraph> graph;
    QVector<Frame> stack;
    QAtomicInt busy;
    std::atomic<bool> stopRequested{false};
    // Set by schedule(): the next execute() keeps the stop request as it is.
    std::atomic<bool> scheduled{false};
    // See jnxComposerEvaluator::progress().
    std::atomic<int> progress{0};
    // The weight of the outermost scope's nodes before each of them, then in
    // all (see nodeWork).
    QVector<qint64> workBefore;
    // The node whose run() is under way, for stop() to pass its request on.
    QMutex runningMutex;
    jnxComposerNode *running = nullptr;
    QSharedPointer<ViewBarrier> barrier{new ViewBarrier};
    // Set when a message other than a warning is logged on the evaluating
    // thread while a node runs (that node failed); shared with the logger's subscription, which
    // may still be called after it ended.
    QSharedPointer<NodeFailure> failure{new NodeFailure};
};

void jnxComposerEvaluatorPrivate::pushScope(jnxComposerSceneNodeComposite *scope)
{
    Frame frame;
    frame.scope = scope;
    stack.append(frame);
}

jnxComposerSceneNodeComposite *jnxComposerEvaluatorPrivate::sceneBlock(jnxComposerSceneNodeControl *loop,
                                                                       jnxComposerNodeComposite *block) const
{
    for (jnxComposerSceneNodeComposite *candidate : loop->blocks())
        if (candidate->composite() == block)
            return candidate;
    return nullptr;
}

jnxComposerSceneNodeComposite *jnxComposerEvaluatorPrivate::conditionBlock(jnxComposerSceneNodeControl *loop) const
{
    jnxComposerNodeComposite *condition = loop->control()->conditionBlock();
    return condition ? sceneBlock(loop, condition) : nullptr;
}

void jnxComposerEvaluatorPrivate::weighOutermost()
{
    workBefore.clear();
    jnxComposerSceneNodeComposite *root = graph->root();
    if (!root)
        return;
    QHash<const jnxComposerSceneNode *, qint64> fed;
    addFedContent(root, nullptr, fed);
    qint64 work = 0;
    for (const jnxComposerSceneNode *node : graph->order(root)) {
        workBefore.append(work);
        work += nodeWork + fed.value(node);
    }
    workBefore.append(work);
}

int jnxComposerEvaluatorPrivate::progressBefore(int index, int nodes) const
{
    // The weights are those of the nodes as the run started, which a change
    // of the graph stops.
    if (workBefore.size() != nodes + 1 || workBefore.last() <= 0)
        return int(qint64(index) * 1000 / qMax(1, nodes));
    return int(workBefore.at(index) * 1000 / workBefore.last());
}

void jnxComposerEvaluatorPrivate::failNode(jnxComposerSceneNode *node, const QString &what)
{
    jnxLog(1, QStringLiteral("Node %1 (%2) failed: %3")
                  .arg(jnxPrefix(node->title(), jnxQuotedLength), node->wrapee()->type(), what));
    stack.clear();
}

void jnxComposerEvaluatorPrivate::endLoops(jnxComposerSceneNode *node)
{
    int outermost = 0;
    while (outermost < stack.size() && !stack.at(outermost).loop)
        ++outermost;
    if (outermost == stack.size())
        return;
    jnxComposerSceneNodeControl *loop = stack.at(outermost).loop;
    jnxLog(1, QStringLiteral("%1 loop %2 ends: node %3 (%4) failed in it")
                  .arg(loop->control()->type(), jnxQuoted(loop->title()), jnxQuoted(node->title()),
                       node->wrapee()->type()));
    stack.resize(outermost);
}

namespace {
// The leaf nodes of a block and of the composites in it; not those of loops
// (a loop checks its own blocks).
QList<jnxComposerSceneNodeLeaf *> leaves(jnxComposerSceneNodeComposite *block)
{
    QList<jnxComposerSceneNodeLeaf *> found;
    QList<jnxComposerSceneNodeComposite *> pending{block};
    while (!pending.isEmpty()) {
        for (jnxComposerSceneNode *node : pending.takeLast()->nodes()) {
            if (auto *leaf = dynamic_cast<jnxComposerSceneNodeLeaf *>(node))
                found.append(leaf);
            else if (auto *composite = dynamic_cast<jnxComposerSceneNodeComposite *>(node))
                pending.append(composite);
        }
    }
    return found;
}
}

void jnxComposerEvaluatorPrivate::clearOutputs(jnxComposerSceneNodeComposite *block) const
{
    for (jnxComposerSceneNodeLeaf *leaf : leaves(block))
        for (jnxComposerTransmitter *emitter : leaf->wrapee()->emitters())
            emitter->resetData();
}

jnxComposerSceneNode *jnxComposerEvaluatorPrivate::nodeWithoutValue(jnxComposerSceneNodeComposite *block) const
{
    for (jnxComposerSceneNodeLeaf *leaf : leaves(block))
        for (jnxComposerTransmitter *emitter : leaf->wrapee()->emitters())
            if (!jnxComposerValueCopier::hasValue(emitter->variant()))
                return leaf;
    return nullptr;
}

void jnxComposerEvaluatorPrivate::postFence(jnxComposerNodeLeafView *view)
{
    QObject *target = dynamic_cast<QObject *>(view);
    if (!target)
        return;
    {
        QMutexLocker locker(&barrier->mutex);
        ++barrier->pending[view];
    }
    QSharedPointer<ViewBarrier> shared = barrier;
    QMetaObject::invokeMethod(
        target,
        [shared, view] {
            QMutexLocker locker(&shared->mutex);
            if (--shared->pending[view] <= 0)
                shared->pending.remove(view);
            shared->released.wakeAll();
        },
        Qt::QueuedConnection);
}

void jnxComposerEvaluatorPrivate::waitForView(jnxComposerNodeLeafView *view)
{
    QObject *target = dynamic_cast<QObject *>(view);
    const bool sameThread = target && target->thread() == QThread::currentThread();
    QMutexLocker locker(&barrier->mutex);
    while (barrier->pending.contains(view) && !stopRequested) {
        if (sameThread) {
            locker.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(1);
            locker.relock();
        } else {
            barrier->released.wait(&barrier->mutex);
        }
    }
}

void jnxComposerEvaluatorPrivate::advance(bool logRuns, bool &ran)
{
    Frame &frame = stack.last();
    if (frame.loop) {
        jnxComposerSceneNodeControl *loop = frame.loop;
        jnxComposerNodeControl *control = loop->control();
        switch (frame.phase) {
        case Frame::Enter:
            if (!control->enter()) {
                stack.removeLast();
                ran = true;
                return;
            }
            frame.phase = Frame::Test;
            return;
        case Frame::Test:
            frame.phase = Frame::Check;
            if (jnxComposerSceneNodeComposite *block = conditionBlock(loop)) {
                clearOutputs(block);
                pushScope(block);
            }
            return;
        case Frame::Check: {
            // A condition that could not be computed whole ends the loop.
            if (jnxComposerSceneNodeComposite *condition = conditionBlock(loop))
                if (jnxComposerSceneNode *node = nodeWithoutValue(condition)) {
                    jnxLog(1, QStringLiteral("%1 loop %2 ends: node %3 (%4) of its condition computed no value")
                                  .arg(control->type(), jnxQuoted(loop->title()), jnxQuoted(node->title()),
                                       node->wrapee()->type()));
                    stack.removeLast();
                    ran = true;
                    return;
                }
            jnxComposerNodeComposite *body = control->bodyBlock();
            jnxComposerSceneNodeComposite *block = body ? sceneBlock(loop, body) : nullptr;
            if (!block || !control->test()) {
                stack.removeLast();
                ran = true;
                return;
            }
            frame.phase = Frame::Feedback;
            pushScope(block);
            return;
        }
        case Frame::Feedback:
            if (!control->feedback()) {
                stack.removeLast();
                ran = true;
                return;
            }
            frame.phase = Frame::Test;
            return;
        }
        return;
    }

    const QList<jnxComposerSceneNode *> order = graph->order(frame.scope);
    const bool outermost = stack.size() == 1;
    if (frame.index >= order.size()) {
        if (outermost)
            progress = 1000;
        stack.removeLast();
        return;
    }
    if (outermost)
        progress = progressBefore(frame.index, order.size());
    jnxComposerSceneNode *node = order.at(frame.index++);
    for (jnxComposerNodeLeafView *view : graph->viewSources(node))
        waitForView(view);
    if (stopRequested)
        return;
    if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node)) {
        Frame loopFrame;
        loopFrame.loop = loop;
        stack.append(loopFrame);
        return;
    }
    if (auto *composite = dynamic_cast<jnxComposerSceneNodeComposite *>(node)) {
        pushScope(composite);
        return;
    }
    if (logRuns && jnxLogger::instance()->level() <= 1)
        jnxLogEngine(1).stream() << "run" << node->wrapee()->type() << "node" << jnxQuoted(node->title());
    jnxComposerNode *wrapee = node->wrapee();
    ran = true;
    const auto setRunning = [this](jnxComposerNode *runningNode) {
        QMutexLocker locker(&runningMutex);
        if (runningNode)
            runningNode->clearStopRequest();
        running = runningNode;
    };
    // Whatever a node throws is its failure and ends the run.
    failure->failed = false;
    try {
        wrapee->setInputs();
        setRunning(wrapee);
        if (!stopRequested)
            wrapee->run();
        setRunning(nullptr);
    } catch (const std::exception &e) {
        setRunning(nullptr);
        failNode(node, QString::fromLocal8Bit(e.what()));
        return;
    } catch (...) {
        setRunning(nullptr);
        failNode(node, QStringLiteral("unknown exception"));
        return;
    }
    if (failure->failed)
        endLoops(node);
    auto *view = dynamic_cast<jnxComposerNodeLeafView *>(wrapee);
    if (view && view->queuesRun()) {
        postFence(view);
        // Off the view's thread, no node may run (and rewrite what the view
        // reads) before that thread has handled the view.
        auto *target = dynamic_cast<QObject *>(view);
        if (target && target->thread() != QThread::currentThread())
            waitForView(view);
    }
}

bool jnxComposerEvaluatorPrivate::execute(jnxComposerEvaluator *q, Mode mode, bool logRuns)
{
    if (!busy.testAndSetAcquire(0, 1)) {
        jnxLog(256, QStringLiteral("An evaluation is already running: request refused"));
        return false;
    }
    if (!graph) {
        busy.storeRelease(0);
        jnxLog(256, QStringLiteral("No graph to evaluate"));
        return false;
    }
    const bool wasScheduled = scheduled.exchange(false);
    if (mode == Run || stack.isEmpty()) {
        stack.clear();
        progress = 0;
        if (!wasScheduled)
            stopRequested = false;
        if (graph->root())
            pushScope(graph->root());
        weighOutermost();
    }
    const int depth = stack.size();
    failure->watched = QThread::currentThread();
    const QSharedPointer<NodeFailure> shared = failure;
    const int subscription = jnxLogger::instance()->subscribe([shared](int, const QString &) {
        if (QThread::currentThread() == shared->watched && !jnxLogger::publishingWarning())
            shared->failed = true;
    });
    while (!stack.isEmpty()) {
        if (stopRequested) {
            stack.clear();
            break;
        }
        bool ran = false;
        advance(logRuns, ran);
        if (ran && (mode == Step || (mode == Next && stack.size() <= depth)))
            break;
    }
    jnxLogger::instance()->unsubscribe(subscription);
    failure->watched = nullptr;
    const bool ended = stack.isEmpty();
    busy.storeRelease(0);
    if (ended)
        emit q->evaluationStopped();
    return true;
}

jnxComposerEvaluator::jnxComposerEvaluator(QObject *parent) : QObject(parent), d(new jnxComposerEvaluatorPrivate) {}

jnxComposerEvaluator::~jnxComposerEvaluator()
{
    stop();
    delete d;
}

void jnxComposerEvaluator::setGraph(jnxComposerGraph *graph)
{
    if (d->graph)
        QObject::disconnect(d->graph, &jnxComposerGraph::changed, this, nullptr);
    d->graph = graph;
    if (graph)
        QObject::connect(graph, &jnxComposerGraph::changed, this, [this] { stop(); }, Qt::DirectConnection);
}

jnxComposerGraph *jnxComposerEvaluator::graph() const
{
    return d->graph;
}

bool jnxComposerEvaluator::isRunning() const
{
    return d->busy.loadAcquire() != 0;
}

int jnxComposerEvaluator::progress() const
{
    return d->progress;
}

void jnxComposerEvaluator::schedule()
{
    d->stopRequested = false;
    d->scheduled = true;
}

bool jnxComposerEvaluator::run(bool logRuns)
{
    return d->execute(this, jnxComposerEvaluatorPrivate::Run, logRuns);
}

bool jnxComposerEvaluator::step(bool logRuns)
{
    return d->execute(this, jnxComposerEvaluatorPrivate::Step, logRuns);
}

bool jnxComposerEvaluator::next(bool logRuns)
{
    return d->execute(this, jnxComposerEvaluatorPrivate::Next, logRuns);
}

bool jnxComposerEvaluator::cont(bool logRuns)
{
    return d->execute(this, jnxComposerEvaluatorPrivate::Continue, logRuns);
}

void jnxComposerEvaluator::stop()
{
    d->stopRequested = true;
    {
        QMutexLocker locker(&d->runningMutex);
        if (d->running)
            d->running->requestStop();
    }
    {
        QMutexLocker locker(&d->barrier->mutex);
        d->barrier->released.wakeAll();
    }
    // A paused evaluation (nothing running) ends here.
    if (d->busy.testAndSetAcquire(0, 1)) {
        const bool paused = !d->stack.isEmpty();
        d->stack.clear();
        d->busy.storeRelease(0);
        if (paused)
            emit evaluationStopped();
    }
}

void jnxComposerEvaluator::logStack() const
{
    if (jnxLogger::instance()->level() > 1)
        return;
    for (int i = d->stack.size() - 1; i >= 0; --i) {
        const Frame &frame = d->stack.at(i);
        if (frame.loop)
            jnxLogEngine(1).stream() << "loop" << jnxQuoted(frame.loop->title()) << "phase" << int(frame.phase);
        else
            jnxLogEngine(1).stream() << "scope" << jnxQuoted(frame.scope->title()) << "next node" << frame.index;
    }
}
