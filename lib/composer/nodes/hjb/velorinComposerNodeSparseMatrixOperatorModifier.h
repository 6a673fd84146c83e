#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinSparseMatrix;
class velorinComposerNodeSparseMatrixOperatorModifierPrivate;

// Base of the in-place modifiers: inputs "matrix" (the upstream node's own
// object) and "value"; the output is the very matrix received.
class velorinComposerNodeSparseMatrixOperatorModifier : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeSparseMatrixOperatorModifier();
    ~velorinComposerNodeSparseMatrixOperatorModifier() override;

    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;

protected:
    // Applies effect to the received matrix with the value, then emits the
    // matrix; logs and emits nothing when an input is missing.
    void modify(void (*effect)(velorinSparseMatrix &matrix, double value));

private:
    velorinComposerNodeSparseMatrixOperatorModifierPrivate *d;
};
