#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeHJBPolicyIterationStopCriteriumPrivate;

// Relative change between two iterates, element by element:
// max |new(i) - old(i)| / max(|new(i)|, |old(i)|, 2^-100 m), 0 where both are
// equal, m the largest finite |value| of either vector; infinite when a
// change is not a number.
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

    // The change from olds to news, n values each, as run() publishes it.
    static double change(const double *olds, const double *news, long long n);

private:
    velorinComposerNodeHJBPolicyIterationStopCriteriumPrivate *d;
};
