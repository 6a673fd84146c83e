#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodePDFPrivate;

// Runs the Monte-Carlo distributions of the implementation chosen for the
// node, and publishes their x and y vectors and, per density, a legend of one
// title that tells how many paths it leaves out.
class velorinComposerNodePDF : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodePDF();
    ~velorinComposerNodePDF() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodePDFPrivate *d;
};
