#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeHJBDiscreteSchemePrivate;

// Writes, for the grid points of a set of indexes, the discretised HJB
// operator into the upstream system matrix and contribution vector, in
// place, with the scheme chosen for the node.
class velorinComposerNodeHJBDiscreteScheme : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeHJBDiscreteScheme();
    ~velorinComposerNodeHJBDiscreteScheme() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBDiscreteSchemePrivate *d;
};
