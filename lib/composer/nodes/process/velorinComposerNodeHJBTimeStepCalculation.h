#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeHJBTimeStepCalculationPrivate;

// Chooses the time step and the number of time steps of the HJB time loop
// with the implementation chosen for the node. A step the process refuses
// (update() not 0) publishes neither output.
class velorinComposerNodeHJBTimeStepCalculation : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeHJBTimeStepCalculation();
    ~velorinComposerNodeHJBTimeStepCalculation() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBTimeStepCalculationPrivate *d;
};
