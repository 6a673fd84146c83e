/*
 * Declares a leaf node whose working state sits behind a private pointer, so code that includes
 * this header sees the node's interface but none of its ports.
 */
#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeUtilityPrivate;

// Builds the producer's utility function from its elasticity.
class velorinComposerNodeUtility : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeUtility();
    ~velorinComposerNodeUtility() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeUtilityPrivate *d;
};
