#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeOptimizerPrivate;

// Creates the optimizer of a calibration, a new one on every run.
class velorinComposerNodeOptimizer : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeOptimizer();
    ~velorinComposerNodeOptimizer() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeOptimizerPrivate *d;
};
