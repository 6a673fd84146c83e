/*
 * Subtracts a value from the diagonal of a sparse matrix. The run reuses addCoefficientDiagonal
 * with the sign turned, so a value of 0.5 is added as -0.5.
 */
#include "velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal.h"

#include <velorinSparseMatrix.h>

QString velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal::type() const
{
    return QStringLiteral("velorinSparseMatrixSubstractToDiagonal");
}

QString velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal::titleHint() const
{
    return QStringLiteral("Sparse matrix : Diagonal of Mat - Value");
}

void velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal::run()
{
    modify([](velorinSparseMatrix &matrix, double value) { matrix.addCoefficientDiagonal(-value); });
}
