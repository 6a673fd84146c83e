#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeStructuredGridReaderPrivate;

// Reads a grid description file into a grid of its own, the same object on
// every run.
class velorinComposerNodeStructuredGridReader : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeStructuredGridReader();
    ~velorinComposerNodeStructuredGridReader() override;

    bool isAbstractProcess() const override;
    QString abstractProcessType() const override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeStructuredGridReaderPrivate *d;
};
