#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodePlotTimeConditionPrivate;

// Passes the time iteration on at every r-th iteration and at the last one,
// -1 otherwise, to thin out plot refreshes in a time loop. Given the value
// function of the time iteration, it also tells, once a run, the first time
// whose values leave the range of a double, and fails at the first that holds
// values the scheme cannot carry (velorinValueFunctionRange); given the
// values' grid too, the cause of negative values is read from where they lie.
class velorinComposerNodePlotTimeCondition : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodePlotTimeCondition();
    ~velorinComposerNodePlotTimeCondition() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;

    void run() override;

private:
    velorinComposerNodePlotTimeConditionPrivate *d;
};
