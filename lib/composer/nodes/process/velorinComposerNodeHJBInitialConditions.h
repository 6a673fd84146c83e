#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeHJBInitialConditionsPrivate;

// Fills the upstream value-function vector with the initial condition of
// the implementation chosen for the node.
class velorinComposerNodeHJBInitialConditions : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeHJBInitialConditions();
    ~velorinComposerNodeHJBInitialConditions() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBInitialConditionsPrivate *d;
};
