#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeHJBPolicyIterationStopCriteriumPrivate;

// Relative change between two iterates, element by element:
// max |new(i) - old(i)| / max(|new(i)|, |old(i)|), 0 where both are 0.
class velorinComposerNodeHJBPolicyIterationStopCriterium : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeHJBPolicyIterationStopCriterium();
    ~velorinComposerNodeHJBPolicyIterationStopCriterium() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBPolicyIterationStopCriteriumPrivate *d;
};
