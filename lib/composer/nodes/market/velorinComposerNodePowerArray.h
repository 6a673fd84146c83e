#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodePowerArrayPrivate;

// Builds an array of copies of the linked power plants, all of them in link
// order or, with a list of names, those of each name in list order. The
// array reads the node's own vector of plants, refilled on every run.
class velorinComposerNodePowerArray : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodePowerArray();
    ~velorinComposerNodePowerArray() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodePowerArrayPrivate *d;
};
