#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeHJBPolicyIterationStopCriteriumPrivate;

// Relative change between two iterates: max|new - old| / max|new|, or
// max|new - old| itself when new is all zeros.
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
