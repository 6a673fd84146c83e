#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeSimulateSpotPrivate;

// Simulates one spot-price path of a spot model with the implementation
// chosen for the node, and publishes its time and price vectors.
class velorinComposerNodeSimulateSpot : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeSimulateSpot();
    ~velorinComposerNodeSimulateSpot() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeSimulateSpotPrivate *d;
};
