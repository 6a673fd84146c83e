#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodePowerPlantPrivate;

// Builds a power plant from its capacity, marginal cost, emission rate and
// name.
class velorinComposerNodePowerPlant : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodePowerPlant();
    ~velorinComposerNodePowerPlant() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodePowerPlantPrivate *d;
};
