#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeTaxPrivate;

// Builds the CO2 tax from the initial allocation and the tax rate.
class velorinComposerNodeTax : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeTax();
    ~velorinComposerNodeTax() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeTaxPrivate *d;
};
