/*
 * Declares a process node whose run lengthens a grid by one dimension, so that several in a chain
 * can build a grid dimension by dimension. Its receivers and emitter sit behind d, which the
 * destructor frees.
 */
#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeStructuredGridBuilderPrivate;

// Appends one dimension of evenly spaced points to the grid it receives.
class velorinComposerNodeStructuredGridBuilder : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeStructuredGridBuilder();
    ~velorinComposerNodeStructuredGridBuilder() override;

    bool isAbstractProcess() const override;
    QString abstractProcessType() const override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeStructuredGridBuilderPrivate *d;
};
