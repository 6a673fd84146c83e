/*
 * Applies a discretisation scheme that adds its part to a linear system shared along a chain of
 * nodes. The matrix and right-hand side come in through two inputs, are written by the process,
 * and go out again through two outputs, so a further node can take them from here. run() checks
 * the inputs, sets them on the process, calls update() and then emits. The grid, indexes, data and
 * current vector are inputs to that work, while boundary conditions are optional.
 */
#include "velorinComposerNodeHJBDiscreteScheme.h"

#include "velorinComposerNodeCommon.h"

#include <velorinHJBAbstractDiscreteScheme.h>

class velorinComposerNodeHJBDiscreteSchemePrivate
{
public:
    // Kept from run to run and deleted by the node's destructor.
    velorinHJBAbstractDiscreteScheme *process = nullptr;
    jnxComposerTransmitterReceiver<velorinSparseMatrix> systemMatrix;
    jnxComposerTransmitterReceiverVector<double> contributionRhs;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiverVector<QVector<long long>> indexes;
    jnxComposerTransmitterReceiver<velorinData> data;
    jnxComposerTransmitterReceiverVector<double> u;
    jnxComposerTransmitterReceiver<velorinStructuredGridBoundary> boundaryConditions;
    // These two emitters carry the same kinds of object as the first two receivers, which lets the
    // outputs of one such node feed the inputs of another.
    jnxComposerTransmitterEmitter<velorinSparseMatrix> systemMatrixEmitter;
    jnxComposerTransmitterEmitterVector<double> contributionRhsEmitter;
};

velorinComposerNodeHJBDiscreteScheme::velorinComposerNodeHJBDiscreteScheme()
    : d(new velorinComposerNodeHJBDiscreteSchemePrivate)
{
    // The seven inputs follow the order of the labels in inputLabelHint(), and the two outputs
    // that of outputLabelHint(); keep them in step.
    velorinComposerNodeCommon::attach(
        this, {&d->systemMatrix, &d->contributionRhs, &d->grid, &d->indexes, &d->data, &d->u, &d->boundaryConditions},
        {&d->systemMatrix, &d->contributionRhs, &d->grid, &d->indexes, &d->data, &d->u, &d->boundaryConditions},
        {&d->systemMatrixEmitter, &d->contributionRhsEmitter});
}

velorinComposerNodeHJBDiscreteScheme::~velorinComposerNodeHJBDiscreteScheme()
{
    // Frees the process while d, which stores its pointer, still exists.
    delete d->process;
    delete d;
}

QString velorinComposerNodeHJBDiscreteScheme::type() const
{
    return QStringLiteral("velorinHJBAbstractDiscreteScheme");
}

QString velorinComposerNodeHJBDiscreteScheme::titleHint() const
{
    return QStringLiteral("HJB  Discrete Scheme");
}

QString velorinComposerNodeHJBDiscreteScheme::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port, {"System Matrix", "Contribution Rhs Vector", "Grid", "Indexes", "Data", "U", "Boundary Conditions"},
        QStringLiteral("input"));
}

QString velorinComposerNodeHJBDiscreteScheme::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"System Matrix", "Contribution Rhs Vector"},
                                            QStringLiteral("output"));
}

void velorinComposerNodeHJBDiscreteScheme::run()
{
    velorinHJBAbstractDiscreteScheme *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "no solver in HJBDiscreteScheme node, abort"))
        return;
    // The matrix and the vector are the upstream objects, written in place.
    velorinSparseMatrix *systemMatrix = d->systemMatrix.data();
    jnxContainerVector<double> *contributionRhs = d->contributionRhs.data();
    // The remaining inputs are fetched through readOnlyData(), unlike the matrix and the vector
    // above, which need writable pointers from data().
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    const jnxContainerVector<QVector<long long>> *indexes = d->indexes.readOnlyData();
    const velorinData *data = d->data.readOnlyData();
    const jnxContainerVector<double> *u = d->u.readOnlyData();
    // The boundary conditions are not tested here, because a run without them is accepted. Any
    // other missing input ends the run before the matrix or the vector is handed to the process.
    if (!systemMatrix || !contributionRhs || !grid || !indexes || !data || !u) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice, "No input specified. Nothing is done.");
        return;
    }

    process->setSystemMatrix(systemMatrix);
    process->setContributionRhsVector(contributionRhs);
    // The setter takes a non-const pointer, so the const of the read-only access has to be cast
    // away.
    process->setStructuredGrid(const_cast<velorinStructuredGrid *>(grid));
    process->setIndexesList(indexes);
    process->setData(data);
    process->setU(u);
    if (const velorinStructuredGridBoundary *boundary = d->boundaryConditions.readOnlyData())
        process->setBoundaryConditions(boundary);

    process->update();

    // Emitted only after update(), so a consumer receives the system with this node's part already
    // written.
    d->systemMatrixEmitter.setData(process->systemMatrix());
    d->contributionRhsEmitter.setData(process->contributionRhsVector());
}
