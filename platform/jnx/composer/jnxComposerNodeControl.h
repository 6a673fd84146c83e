#pragma once

#include "jnxComposerNode.h"
#include "jnxComposerNodeComposite.h"

#include <QVariant>

class jnxComposerNodeControlPrivate;
class jnxComposerTransmitter;
class jnxComposerTransmitterVariant;

// Base of the loops. A loop has blocks (composites owned by its scene node)
// and loop variables: a non-proxy input port of the body with loop number L
// holds variable L. The evaluator drives a loop through enter(), then, before
// each pass, runs conditionBlock() (when there is one) and asks test(); a
// pass runs bodyBlock() and ends with feedback().
//
// enter() sets every loop variable to its outside value; feedback() sets
// variable L to the body output whose twin is the input of variable L. Both
// copy the value into storage the loop owns (jnxComposerValueCopier: objects
// cloned once then assigned, vectors element-wise, scalars by value), so a
// producer that refills its own result object never makes the previous and
// the next value one object. feedback() hands all variables on together:
// each takes the value its output had at the end of the pass, whatever the
// port order, even when that output passes another variable on (a swap). So
// it writes into a second copy of the variable, which becomes the current
// one, whenever the output is not the variable's current copy itself. Values
// of types without copy functions are handed on by reference. The copies are
// reserved from the run's memory budget (jnxComposerMemoryBudget): a copy
// beyond it is refused, and the loop runs no pass or ends. Proxy ports pass
// their outside source through unchanged. exitPort() is the body output as seen after the loop: it holds
// the final loop variable (the entry value when no pass ran).
//
// enter() fixes the type of each loop variable to that of its entry value:
// feedback() refuses a body output of another type or without a value
// (logged at level 1, the loop ends) and leaves the variables, and the values
// nodes of the pass hold, as they were. A copy is never deleted while the
// loop lives: a variable keeps its copies (the current one and the spare)
// per type it takes (its entry value may change type between runs of the
// loop), reused whenever that type comes back, so alternating types hold no
// more than two copies each.
class jnxComposerNodeControl : public jnxComposerNode
{
public:
    jnxComposerNodeControl();
    ~jnxComposerNodeControl() override;

    void appendBlock(jnxComposerNodeComposite *block);
    QList<jnxComposerNodeComposite *> blocks() const;

    // Adds the implicit ports once the document's ports are read.
    virtual void setupPorts();
    virtual jnxComposerNodeComposite *conditionBlock() const;
    virtual jnxComposerNodeComposite *bodyBlock() const = 0;
    // False when the copies of the entry values would pass the memory
    // budget: the loop must run no pass.
    virtual bool enter();
    virtual bool test() = 0;
    // False when a loop variable would change type or lose its value, or
    // its copy would pass the memory budget: the loop must end.
    virtual bool feedback();

    // The port consumers outside the loop read for body output id; for other
    // blocks, their output port itself.
    jnxComposerTransmitter *exitPort(jnxComposerNodeComposite *block, int id);

    // Loop number of the loop variable that body output port's twin names,
    // 0 when none.
    static int twinLoop(const jnxComposerNodeComposite *body, const jnxComposerNodeComposite::Port &output);

protected:
    // Publishes the loop variables on the body and condition ports.
    void publish();

private:
    jnxComposerNodeControlPrivate *d;
};
