#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeHJBBoundaryConditionsPrivate;

// Produces the boundary values of the grid with the implementation chosen
// for the node.
class velorinComposerNodeHJBBoundaryConditions : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeHJBBoundaryConditions();
    ~velorinComposerNodeHJBBoundaryConditions() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBBoundaryConditionsPrivate *d;
};
