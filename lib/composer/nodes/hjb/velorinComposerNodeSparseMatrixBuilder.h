#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeSparseMatrixBuilderPrivate;
class velorinSparseMatrix;
class velorinStructuredGrid;

// Lays the pattern of the nearest-neighbour stencil of a grid: every point
// coupled with itself and its two neighbours along each dimension, all
// values 0.0.
class velorinComposerNodeSparseMatrixBuilder : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeSparseMatrixBuilder();
    ~velorinComposerNodeSparseMatrixBuilder() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    // Lays that pattern of grid into matrix, replacing what it held; false,
    // leaving matrix as it was, when its rows or entries pass what an int counts.
    static bool lay(const velorinStructuredGrid &grid, velorinSparseMatrix &matrix);

private:
    velorinComposerNodeSparseMatrixBuilderPrivate *d;
};
