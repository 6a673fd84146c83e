#include "velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal.h"

#include <velorinSparseMatrix.h>

QString velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal::type() const
{
    return QStringLiteral("velorinSparseMatrixAddToDiagonal");
}

QString velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal::titleHint() const
{
    return QStringLiteral("Sparse matrix : Diagonal of Mat + Value");
}

void velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal::run()
{
    modify([](velorinSparseMatrix &matrix, double value) { matrix.addCoefficientDiagonal(value); });
}
