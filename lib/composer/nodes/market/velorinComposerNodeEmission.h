#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeEmissionPrivate;

// Builds the producer's emission over a power array owned upstream, from
// the initial emission.
class velorinComposerNodeEmission : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeEmission();
    ~velorinComposerNodeEmission() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeEmissionPrivate *d;
};
