#pragma once

#include <jnxComposerNodeLeafData.h>

class velorinComposerNodeStructuredGridPrivate;

// Describes one dimension of a grid: the grid's dimension count, and the
// name, point count and coordinates of the chosen dimension.
class velorinComposerNodeStructuredGrid : public jnxComposerNodeLeafData
{
public:
    velorinComposerNodeStructuredGrid();
    ~velorinComposerNodeStructuredGrid() override;

    bool isAbstractData() const override;
    QString abstractDataType() const override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeStructuredGridPrivate *d;
};
