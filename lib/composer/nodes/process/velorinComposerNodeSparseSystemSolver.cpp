/*
 * Solves a sparse linear system inside a composer node and passes the solution vector on. run()
 * checks its three mandatory inputs, reserves memory for the working vector, fills that vector
 * with the starting values and lets the solver run on it. The outcome then decides the output: a
 * stopped run leaves it untouched, a failed solve clears it, and a status of 0 publishes the
 * solution. The memory reserved under this node is given back in the destructor.
 */
#include "velorinComposerNodeSparseSystemSolver.h"

#include "velorinComposerNodeCommon.h"

#include <jnxComposerMemoryBudget.h>
#include <jnxLogger.h>
#include <velorinAbstractSparseSystemSolver.h>

class velorinComposerNodeSparseSystemSolverPrivate
{
public:
    velorinAbstractSparseSystemSolver *process = nullptr;
    // Owned by the node and created on the first run that gets its memory reserved; null before
    // that.
    jnxContainerVector<double> *workingVector = nullptr;
    jnxComposerTransmitterReceiver<velorinSparseMatrix> matrix;
    jnxComposerTransmitterReceiverVector<double> leftHandSide;
    jnxComposerTransmitterReceiverVector<double> rightHandSide;
    // Linked for the compositions' sake: the solver keeps its own limits.
    jnxComposerTransmitterReceiver<long long> maxIteration;
    jnxComposerTransmitterReceiver<long long> minResidualNorm;
    jnxComposerTransmitterEmitterVector<double> solution;
};

velorinComposerNodeSparseSystemSolver::velorinComposerNodeSparseSystemSolver()
    : d(new velorinComposerNodeSparseSystemSolverPrivate)
{
    // The matrix and both vectors appear twice: the first list gives them their port index, the
    // second marks them by reference, so that run() reads the upstream objects without a copy.
    velorinComposerNodeCommon::attach(
        this, {&d->matrix, &d->leftHandSide, &d->rightHandSide, &d->maxIteration, &d->minResidualNorm},
        {&d->matrix, &d->leftHandSide, &d->rightHandSide}, {&d->solution});
}

velorinComposerNodeSparseSystemSolver::~velorinComposerNodeSparseSystemSolver()
{
    // Gives back what reserve() booked in run(); both calls use this node's address as the key.
    jnxComposerMemoryBudget::release(this);
    delete d->process;
    delete d->workingVector;
    delete d;
}

QString velorinComposerNodeSparseSystemSolver::type() const
{
    return QStringLiteral("velorinAbstractSparseSystemSolver");
}

QString velorinComposerNodeSparseSystemSolver::titleHint() const
{
    return QStringLiteral("Sparse System Solver");
}

QString velorinComposerNodeSparseSystemSolver::inputLabelHint(int port) const
{
    // The fallback is a fixed word here, not the base class's hint: port 5 is labelled "input".
    return velorinComposerNodeCommon::label(port,
                                            {"sparse matrix", "left-hand side vector", "right-hand side vector",
                                             "max iteration", "min residual norm"},
                                            QStringLiteral("input"));
}

QString velorinComposerNodeSparseSystemSolver::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"solution vector"}, QStringLiteral("output"));
}

void velorinComposerNodeSparseSystemSolver::run()
{
    velorinAbstractSparseSystemSolver *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "No solver implementation found in HJB Sparse System Solver node!"))
        return;
    const velorinSparseMatrix *matrix = d->matrix.readOnlyData();
    const jnxContainerVector<double> *leftHandSide = d->leftHandSide.readOnlyData();
    const jnxContainerVector<double> *rightHandSide = d->rightHandSide.readOnlyData();
    if (!matrix || !leftHandSide || !rightHandSide) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice,
                                       "No input specified. Nothing is done in HJB Sparse System Solver node!");
        return;
    }

    // Asked before the vector is allocated, so a refusal costs no memory. With 8-byte doubles,
    // 1,000,000 entries ask for 8,000,000 bytes, and the 256 MB bound is reached at 33,554,432
    // entries.
    if (!velorinComposerNodeCommon::reserve(this, double(leftHandSide->count()) * sizeof(double), "working vector",
                                            "HJB Sparse System Solver"))
        return;
    // The upstream matrix and right-hand side themselves, never copies.
    process->setMatrix(const_cast<velorinSparseMatrix *>(matrix));
    // The vector object is created once and reused. The assignment after it is needed on every
    // run: the solver works in this vector, and without fresh values it would start from what the
    // previous solve left there.
    if (!d->workingVector)
        d->workingVector = new jnxContainerVector<double>(leftHandSide->count());
    *d->workingVector = *leftHandSide;
    process->setLeftHandSide(d->workingVector);
    process->setRightHandSide(const_cast<jnxContainerVector<double> *>(rightHandSide));

    // The stop request is examined before the status, so a stopped solve neither clears the output
    // nor logs a failure.
    const int status = process->update();
    // Stopped early: its results are partial, none is passed on.
    if (process->stopRequested())
        return;
    // A failed solve leaves no solution, only the solver's last iterate: the
    // output is cleared, so that what follows finds no input instead of a
    // wrong value function (the solver has logged why it failed).
    if (status != 0) {
        // Downstream nodes that test their input with required() treat this null like an unlinked
        // input.
        d->solution.setData(static_cast<jnxContainerVector<double> *>(nullptr));
        // Logged directly because log() takes a fixed text, while this message includes the
        // solver's identifier.
        jnxLog(velorinComposerNodeCommon::Warning,
               QStringLiteral("%1 failed: no solution is passed on from HJB Sparse System Solver node!")
                   .arg(process->identifier()));
        return;
    }

    d->solution.setData(process->solutionVector());
}
