#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeHJBVectorBuilderPrivate;

// A vector of zeros, one per grid point; the same object on every run.
class velorinComposerNodeHJBVectorBuilder : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeHJBVectorBuilder();
    ~velorinComposerNodeHJBVectorBuilder() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBVectorBuilderPrivate *d;
};
