/*
 * Divides a sparse matrix by a value. The run gives the inherited modify a lambda applying
 * operator/=, which works on the matrix reference and returns nothing.
 */
#include "velorinComposerNodeSparseMatrixOperatorModifierAllDivide.h"

#include <velorinSparseMatrix.h>

QString velorinComposerNodeSparseMatrixOperatorModifierAllDivide::type() const
{
    return QStringLiteral("velorinSparseMatrixAllDivide");
}

QString velorinComposerNodeSparseMatrixOperatorModifierAllDivide::titleHint() const
{
    return QStringLiteral("Sparse matrix : Mat / Value");
}

void velorinComposerNodeSparseMatrixOperatorModifierAllDivide::run()
{
    modify([](velorinSparseMatrix &matrix, double value) { matrix /= value; });
}
