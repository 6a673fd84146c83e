#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeDataPrivate;

// Gathers the market and portfolio model objects, owned upstream, into the
// data set that the processes receive.
class velorinComposerNodeData : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeData();
    ~velorinComposerNodeData() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeDataPrivate *d;
};
