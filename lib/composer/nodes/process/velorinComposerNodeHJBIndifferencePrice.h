#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeHJBIndifferencePricePrivate;

// Computes indifference prices from the value-function surface held by a
// view, with the implementation chosen for the node.
class velorinComposerNodeHJBIndifferencePrice : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeHJBIndifferencePrice();
    ~velorinComposerNodeHJBIndifferencePrice() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBIndifferencePricePrivate *d;
};
