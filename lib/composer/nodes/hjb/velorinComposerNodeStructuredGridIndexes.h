#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeStructuredGridIndexesPrivate;

// The multi-indexes of the interior, the boundary, one boundary plane or all
// points of a grid, with their count.
class velorinComposerNodeStructuredGridIndexes : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeStructuredGridIndexes();
    ~velorinComposerNodeStructuredGridIndexes() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeStructuredGridIndexesPrivate *d;
};
