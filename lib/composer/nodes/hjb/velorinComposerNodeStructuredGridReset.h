#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeStructuredGridResetPrivate;

// Empties the grid it receives in place, or a grid of its own when its input
// is unlinked.
class velorinComposerNodeStructuredGridReset : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeStructuredGridReset();
    ~velorinComposerNodeStructuredGridReset() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeStructuredGridResetPrivate *d;
};
