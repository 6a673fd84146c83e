#pragma once

#include <QObject>

class jnxComposerEvaluatorPrivate;
class jnxComposerGraph;

// Evaluates a composition graph, one node run at a time, with an explicit
// stack of scope and loop frames (so an evaluation can pause and resume).
//
// - run(): a whole new evaluation; returns when it has ended or was stopped.
// - step(): the next node run of the current evaluation (starting one when
//   none is under way), then pauses; next(): like step(), but a loop met on
//   the way runs to its end; cont(): the rest of the current evaluation.
// - stop(): thread-safe; the running evaluation ends before its next node
//   run or loop test, a paused one is dropped. The node running at that time
//   gets requestStop() (its request is cleared before each of its runs).
//   run/step/next/cont withdraw an earlier stop() as they start, unless
//   schedule() came first: a caller that starts them later on another thread
//   (a pooled one) calls schedule() beforehand, so that a stop() in between
//   ends that evaluation before its first node instead of being lost.
// - A change of the graph (built again or cleared, as the scene is cleared
//   or read) drops a paused evaluation, whose frames name nodes that may be
//   gone: the next step/next/cont starts a new one.
// - evaluationStopped() is emitted at the end of every evaluation (finished
//   or stopped), from the evaluating thread. While an evaluation runs, a
//   second run/step/next/cont is refused (false, level-256 message).
// - The flag of run/step/next/cont logs every node run at level 1.
//
// A node that fails leaves its outputs as they were; the evaluation goes on,
// unless the node runs within a loop: then the loops under way end there
// (logged at level 1, naming the outermost loop and the node), as every
// further pass would fail again, and the evaluation goes on after them. A
// node fails when it logs a message on the evaluating thread while it runs
// (as far as the logger's level lets messages through). Also in a loop's
// condition: the outputs of its nodes are emptied before
// each test, and when one of them holds no value after the condition ran,
// the loop ends (logged at level 1, naming the node) instead of testing a
// result left from an earlier pass.
// View nodes: after a view node's run() the evaluator queues a fence behind
// what run() queued to the node's thread. Evaluating off that thread, it
// waits for the fence right away, so that no node rewrites the view's inputs
// while that thread reads them; on that thread, a node that consumes the view
// node's outputs waits for the fence first (processing events). stop()
// releases a wait at once.
class jnxComposerEvaluator : public QObject
{
    Q_OBJECT

public:
    explicit jnxComposerEvaluator(QObject *parent = nullptr);
    ~jnxComposerEvaluator() override;

    void setGraph(jnxComposerGraph *graph);
    jnxComposerGraph *graph() const;
    bool isRunning() const;
    // The thousandths of the outermost scope's work the evaluation has gone
    // past, 1000 once it went through it all; any thread may ask. Each node
    // there (a loop or a composite counting as one) weighs as much as 256
    // characters of text, plus the characters of the contents carried by
    // file nodes that feed it or what it holds: the text its run goes
    // through.
    int progress() const;
    // Withdraws an earlier stop() now, for the next run/step/next/cont.
    void schedule();

public slots:
    bool run(bool logRuns = false);
    bool step(bool logRuns = false);
    bool next(bool logRuns = false);
    bool cont(bool logRuns = false);
    void stop();
    // Writes the frames of the current evaluation at level 1.
    void logStack() const;

signals:
    void evaluationStopped();

private:
    jnxComposerEvaluatorPrivate *d;
};
