/*
 * Computes boundary values for a structured grid and publishes them for the nodes downstream.
 * run() obtains the process, checks that both grid and data are present, sets them and calls
 * update() before reading the result. The time input is optional and is passed on only when it
 * holds a value. The ports and the process share one private object, created with the node and
 * deleted with it.
 */
#include "velorinComposerNodeHJBBoundaryConditions.h"

#include "velorinComposerNodeCommon.h"

#include <velorinHJBAbstractBoundaryConditions.h>

class velorinComposerNodeHJBBoundaryConditionsPrivate
{
public:
    // Null until a run needs it; the node's destructor deletes it.
    velorinHJBAbstractBoundaryConditions *process = nullptr;
    // The span of the run in hours, when linked: the boundary values do not
    // depend on it, the warning of a coarse emission step does.
    jnxComposerTransmitterReceiver<double> time;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiver<velorinData> data;
    jnxComposerTransmitterEmitter<velorinStructuredGridBoundary> boundaryConditions;
};

velorinComposerNodeHJBBoundaryConditions::velorinComposerNodeHJBBoundaryConditions()
    : d(new velorinComposerNodeHJBBoundaryConditionsPrivate)
{
    // The inputs are registered in the order of the labels in inputLabelHint(), so both lists must
    // change together.
    velorinComposerNodeCommon::attach(this, {&d->time, &d->grid, &d->data}, {&d->grid, &d->data},
                                      {&d->boundaryConditions});
}

velorinComposerNodeHJBBoundaryConditions::~velorinComposerNodeHJBBoundaryConditions()
{
    // Must come before the deletion of d, which holds the pointer.
    delete d->process;
    delete d;
}

QString velorinComposerNodeHJBBoundaryConditions::type() const
{
    return QStringLiteral("velorinHJBAbstractBoundaryConditions");
}

QString velorinComposerNodeHJBBoundaryConditions::titleHint() const
{
    return QStringLiteral("HJB Boundary Conditions");
}

QString velorinComposerNodeHJBBoundaryConditions::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Time", "Grid", "Data"}, QStringLiteral("input"));
}

QString velorinComposerNodeHJBBoundaryConditions::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Boundary Conditions"}, QStringLiteral("output"));
}

void velorinComposerNodeHJBBoundaryConditions::run()
{
    velorinHJBAbstractBoundaryConditions *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "no solver in HJBBoundaryConditions node, abort"))
        return;
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    const velorinData *data = d->data.readOnlyData();
    // Either input missing ends the run before the process is touched, with one message for both
    // cases.
    if (!grid || !data) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice,
                                       "No input specified in HJBBoundaryConditions node. Nothing is done.");
        return;
    }

    if (const double *time = d->time.readOnlyData())
        process->setTime(*time);
    process->setStructuredGrid(grid);
    process->setData(data);

    process->update();

    // Read after update(), so that the output reflects the grid and data set in this run.
    d->boundaryConditions.setData(process->boundaryConditions());
}
