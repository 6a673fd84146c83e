#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxAbstractView;
class jnxComposerNodeLeafViewPrivate;

// A leaf that feeds a view. View node classes derive from QObject first and
// from this class second: run() (evaluation thread) emits a signal queued to
// the node's own thread (the GUI thread), whose slot feeds the view. The
// evaluator lets no consumer of a view node's outputs run before the GUI
// thread has handled what run() queued (see jnxComposerEvaluator).
// view() is the view of the chosen implementation, the same while the choice
// stays: a new view filed in the view factory under a unique name, which
// owns it, so that it outlives the node (and the run) until its name is
// removed from the factory.
class jnxComposerNodeLeafView : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeLeafView();
    ~jnxComposerNodeLeafView() override;

    virtual bool isAbstractView() const;
    virtual QString abstractViewType() const;
    // Whether run(), with the inputs as they are, queues work to the node's
    // own thread (yes unless overridden). A node with nothing to show on
    // this run queues nothing, and the evaluator then waits for no turn of
    // that thread.
    virtual bool queuesRun() const;

    QString implementation() const;
    void setImplementation(const QString &implementation);
    bool implementationHasChanged() const;
    jnxAbstractView *view();

private:
    jnxComposerNodeLeafViewPrivate *d;
};
