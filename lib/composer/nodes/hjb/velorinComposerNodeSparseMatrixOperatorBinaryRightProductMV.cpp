/*
 * Multiplies the input matrix by the input vector into the result vector kept by the base class.
 * Missing inputs and a size mismatch are logged and still reach the emit at the end, while a
 * refused reservation returns before it.
 */
#include "velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV.h"

#include "velorinComposerNodeCommon.h"

QString velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV::type() const
{
    return QStringLiteral("velorinSparseMatrixProductVector");
}

QString velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV::titleHint() const
{
    return QStringLiteral("Sparse matrix : Mat * Vec");
}

void velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV::run()
{
    jnxContainerVector<double> &out = result();
    const velorinSparseMatrix *a = matrix();
    const jnxContainerVector<double> *v = vector();
    // Has to come first, as the conditions after it dereference both pointers.
    if (!a || !v) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning, "Inputs not specified. Nothing is done");
    } else if (a->lineNumber() != v->count()) {
        // Every stored column lies below the row count, so a vector of that
        // size is never read beyond its end.
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning,
                                       "Matrix's row and vector's column are different size. Nothing is done");
    } else if (!velorinComposerNodeCommon::reserve(this, double(a->lineNumber()) * sizeof(double), "vector",
                                                   "Sparse matrix : Mat * Vec")) {
        return;
    } else {
        a->productVector(*v, out);
    }
    // After a warning this sends the product of an earlier run, or an empty vector if none was
    // computed yet.
    emitResult();
}
