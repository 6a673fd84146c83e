#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeHJBSparseMatrixBuilderSolverPrivate;

// I - s A on a copy of its own; the input matrix is never changed.
class velorinComposerNodeHJBSparseMatrixBuilderSolver : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeHJBSparseMatrixBuilderSolver();
    ~velorinComposerNodeHJBSparseMatrixBuilderSolver() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBSparseMatrixBuilderSolverPrivate *d;
};
