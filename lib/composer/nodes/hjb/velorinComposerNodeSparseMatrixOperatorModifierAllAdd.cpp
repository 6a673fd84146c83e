/*
 * Shifts a sparse matrix by a value. The run passes the inherited modify a lambda applying
 * operator+=, so the matrix it is handed changes in place.
 */
#include "velorinComposerNodeSparseMatrixOperatorModifierAllAdd.h"

#include <velorinSparseMatrix.h>

QString velorinComposerNodeSparseMatrixOperatorModifierAllAdd::type() const
{
    return QStringLiteral("velorinSparseMatrixAllAdd");
}

QString velorinComposerNodeSparseMatrixOperatorModifierAllAdd::titleHint() const
{
    return QStringLiteral("Sparse matrix : Mat + Value");
}

void velorinComposerNodeSparseMatrixOperatorModifierAllAdd::run()
{
    modify([](velorinSparseMatrix &matrix, double value) { matrix += value; });
}
