#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeWealthPrivate;

// Builds the producer's wealth over a power array owned upstream, with the
// OTC contract and the initial wealth.
class velorinComposerNodeWealth : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeWealth();
    ~velorinComposerNodeWealth() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeWealthPrivate *d;
};
