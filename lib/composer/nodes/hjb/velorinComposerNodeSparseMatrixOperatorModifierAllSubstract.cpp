/*
 * Lowers a sparse matrix by a value. The run gives the inherited modify a lambda applying
 * operator-=, with the value passed on unnegated, and returns no result.
 */
#include "velorinComposerNodeSparseMatrixOperatorModifierAllSubstract.h"

#include <velorinSparseMatrix.h>

QString velorinComposerNodeSparseMatrixOperatorModifierAllSubstract::type() const
{
    return QStringLiteral("velorinSparseMatrixAllSubstract");
}

QString velorinComposerNodeSparseMatrixOperatorModifierAllSubstract::titleHint() const
{
    return QStringLiteral("Sparse matrix : Mat - Value");
}

void velorinComposerNodeSparseMatrixOperatorModifierAllSubstract::run()
{
    modify([](velorinSparseMatrix &matrix, double value) { matrix -= value; });
}
