#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeSimulateControlPathPrivate;

// Simulates the portfolio along a spot path under the control policy of the
// implementation chosen for the node, and publishes its paths.
class velorinComposerNodeSimulateControlPath : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeSimulateControlPath();
    ~velorinComposerNodeSimulateControlPath() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeSimulateControlPathPrivate *d;
};
