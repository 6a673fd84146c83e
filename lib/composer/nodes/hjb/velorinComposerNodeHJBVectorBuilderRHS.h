#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeHJBVectorBuilderRHSPrivate;

// Right-hand side of a time step: v when s is 0, v + s F without a matrix,
// v + s (A v + F) with one.
class velorinComposerNodeHJBVectorBuilderRHS : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeHJBVectorBuilderRHS();
    ~velorinComposerNodeHJBVectorBuilderRHS() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBVectorBuilderRHSPrivate *d;
};
