/*
 * Scales a sparse matrix by a value. The run gives the inherited modify a lambda applying
 * operator*=, so the scaling happens on the matrix reference itself.
 */
#include "velorinComposerNodeSparseMatrixOperatorModifierAllMult.h"

#include <velorinSparseMatrix.h>

QString velorinComposerNodeSparseMatrixOperatorModifierAllMult::type() const
{
    return QStringLiteral("velorinSparseMatrixAllMult");
}

QString velorinComposerNodeSparseMatrixOperatorModifierAllMult::titleHint() const
{
    return QStringLiteral("Sparse matrix : Mat * Value");
}

void velorinComposerNodeSparseMatrixOperatorModifierAllMult::run()
{
    modify([](velorinSparseMatrix &matrix, double value) { matrix *= value; });
}
