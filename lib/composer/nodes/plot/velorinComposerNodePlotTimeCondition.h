#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodePlotTimeConditionPrivate;

// Passes the time iteration on at every r-th iteration and at the last one,
// -1 otherwise, to thin out plot refreshes in a time loop.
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
