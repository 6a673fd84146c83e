#pragma once

#include <jnxComposerNodeLeaf.h>

#include <jnxContainerVector.h>

class velorinSparseMatrix;
class velorinComposerNodeSparseMatrixOperatorBinaryProductMVPrivate;

// Base of the matrix-vector products: inputs "matrix" and "vector", output
// the node's own result vector.
class velorinComposerNodeSparseMatrixOperatorBinaryProductMV : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeSparseMatrixOperatorBinaryProductMV();
    ~velorinComposerNodeSparseMatrixOperatorBinaryProductMV() override;

    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;

protected:
    // The linked values; null for an unlinked input or one without a value.
    const velorinSparseMatrix *matrix();
    const jnxContainerVector<double> *vector();
    // The node's result vector (created on the first call), emitted by emitResult().
    jnxContainerVector<double> &result();
    void emitResult();

private:
    velorinComposerNodeSparseMatrixOperatorBinaryProductMVPrivate *d;
};
