/*
 * Builds its result in three passes over a matrix the node owns: copy the input, scale the copy,
 * then add to its diagonal. run() checks both inputs and the memory budget first, and sets the
 * emitter only after the last pass, so a missing input, a refused reservation or a stop request
 * ends the run with nothing new sent out. The matrix object is created once and reused by later
 * runs.
 */
#include "velorinComposerNodeHJBSparseMatrixBuilderSolver.h"

#include "velorinComposerNodeCommon.h"

#include <jnxComposerMemoryBudget.h>

class velorinComposerNodeHJBSparseMatrixBuilderSolverPrivate
{
public:
    // Owned by the node; null until a run has passed the input and budget checks.
    velorinSparseMatrix *matrix = nullptr;
    jnxComposerTransmitterReceiver<velorinSparseMatrix> input;
    jnxComposerTransmitterReceiver<double> scalar;
    jnxComposerTransmitterEmitter<velorinSparseMatrix> emitter;
};

velorinComposerNodeHJBSparseMatrixBuilderSolver::velorinComposerNodeHJBSparseMatrixBuilderSolver()
    : d(new velorinComposerNodeHJBSparseMatrixBuilderSolverPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->input, &d->scalar}, {&d->input}, {&d->emitter});
}

velorinComposerNodeHJBSparseMatrixBuilderSolver::~velorinComposerNodeHJBSparseMatrixBuilderSolver()
{
    jnxComposerMemoryBudget::release(this);
    delete d->matrix;
    delete d;
}

QString velorinComposerNodeHJBSparseMatrixBuilderSolver::type() const
{
    return QStringLiteral("velorinHJBSparseMatrixBuilderSolver");
}

QString velorinComposerNodeHJBSparseMatrixBuilderSolver::titleHint() const
{
    return QStringLiteral("HJB Sparse Matrix Builder Solver");
}

QString velorinComposerNodeHJBSparseMatrixBuilderSolver::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"sparse matrix", "scalar"}, QStringLiteral("input"));
}

QString velorinComposerNodeHJBSparseMatrixBuilderSolver::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"sparse matrix"}, QStringLiteral("output"));
}

void velorinComposerNodeHJBSparseMatrixBuilderSolver::run()
{
    const velorinSparseMatrix *input = d->input.readOnlyData();
    if (!velorinComposerNodeCommon::required(input, velorinComposerNodeCommon::Notice,
                                             "no matrix specified in HJB Sparse Matrix Builder Solver node"))
        return;
    const double *scalar = d->scalar.data();
    if (!velorinComposerNodeCommon::required(scalar, velorinComposerNodeCommon::Notice,
                                             "no scalar specified in HJB Sparse Matrix Builder Solver node"))
        return;
    // The copy is as large as the input, so the input's byte count is what gets reserved. A
    // refusal leaves the matrix of an earlier run untouched.
    if (!velorinComposerNodeCommon::reserve(this, double(jnxComposerPortType<velorinSparseMatrix>::bytes(*input)),
                                            "sparse matrix", "HJB Sparse Matrix Builder Solver"))
        return;
    if (!d->matrix)
        d->matrix = new velorinSparseMatrix;
    // Three passes over the matrix, a stop request looked at between them.
    *d->matrix = *input;
    // Stopping here leaves a plain copy of A in d->matrix, not emitted; the next run to get this
    // far overwrites it from the input.
    if (stopRequested())
        return;
    *d->matrix *= -*scalar;
    if (stopRequested())
        return;
    // Must follow the scaling, or the 1 would be multiplied by -s as well. With s = 0.5 a diagonal
    // entry of -4 becomes 2 and then 3, while an off-diagonal 2 becomes -1 and stays so.
    d->matrix->addCoefficientDiagonal(1.0);
    d->emitter.setData(d->matrix);
}
