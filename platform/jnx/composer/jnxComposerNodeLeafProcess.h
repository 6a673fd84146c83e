#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxAbstractProcess;
class jnxComposerNodeLeafProcessPrivate;

// A leaf that drives a process chosen by implementation identifier (the
// document's implementation element). process() creates the chosen
// implementation through the process factory and returns the same instance
// until the choice changes; implementationHasChanged() tells whether the
// next process() would create a new one. The caller owns the instance it
// holds; an instance superseded by a new choice is deleted by the next
// process() call, so every instance is released exactly once. An instance
// belongs to the thread the node was made in, whichever thread creates it.
// A stop request reaches the current instance, and one created while the
// request stands.
class jnxComposerNodeLeafProcess : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeLeafProcess();
    ~jnxComposerNodeLeafProcess() override;

    virtual bool isAbstractProcess() const;
    // The abstract process type whose implementations the node offers.
    virtual QString abstractProcessType() const;

    QString implementation() const;
    void setImplementation(const QString &implementation);
    bool implementationHasChanged() const;
    jnxAbstractProcess *process();

    void requestStop() override;
    void clearStopRequest() override;

private:
    jnxComposerNodeLeafProcessPrivate *d;
};
