/*
 * Determines the time step and step count for a time loop from the models, the grid and the
 * numerical parameters. run() requires nine of the eleven inputs; the desired time step and the
 * maximum number of steps are optional wishes passed on when present. The return value of update()
 * decides what is published: on 0 both outputs point to values held by the process, otherwise both
 * are set to null. The process therefore has to outlive the use of its outputs, and it is deleted
 * only with the node.
 */
#include "velorinComposerNodeHJBTimeStepCalculation.h"

#include "velorinComposerNodeCommon.h"

#include <velorinHJBAbstractTimeStepCalculation.h>

class velorinComposerNodeHJBTimeStepCalculationPrivate
{
public:
    // The outputs point into this object after a successful run, so replacing or deleting it
    // leaves them dangling.
    velorinHJBAbstractTimeStepCalculation *process = nullptr;
    jnxComposerTransmitterReceiver<Spot> spot;
    jnxComposerTransmitterReceiver<PowerArray> powerArray;
    jnxComposerTransmitterReceiver<Emission> emission;
    jnxComposerTransmitterReceiver<Wealth> wealth;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiver<velorinReferencePeriod> referencePeriod;
    // This input and the next are the optional ones; run() does not stop when they are missing.
    jnxComposerTransmitterReceiver<double> desiredTimeStep;
    jnxComposerTransmitterReceiver<long long> maximumNumberOfTimeSteps;
    jnxComposerTransmitterReceiver<double> theta;
    jnxComposerTransmitterReceiver<double> cfl;
    jnxComposerTransmitterReceiver<double> elasticity;
    jnxComposerTransmitterEmitter<double> timeStep;
    jnxComposerTransmitterEmitter<long long> numberOfTimeSteps;
};

velorinComposerNodeHJBTimeStepCalculation::velorinComposerNodeHJBTimeStepCalculation()
    : d(new velorinComposerNodeHJBTimeStepCalculationPrivate)
{
    // Eleven inputs in the order of the labels in inputLabelHint(). An insertion in the middle
    // shifts every later port, so both lists must change at the same place.
    velorinComposerNodeCommon::attach(this,
                                      {&d->spot, &d->powerArray, &d->emission, &d->wealth, &d->grid,
                                       &d->referencePeriod, &d->desiredTimeStep, &d->maximumNumberOfTimeSteps,
                                       &d->theta, &d->cfl, &d->elasticity},
                                      {}, {&d->timeStep, &d->numberOfTimeSteps});
}

velorinComposerNodeHJBTimeStepCalculation::~velorinComposerNodeHJBTimeStepCalculation()
{
    // Comes before the deletion of d, which stores the pointer.
    delete d->process;
    delete d;
}

QString velorinComposerNodeHJBTimeStepCalculation::type() const
{
    return QStringLiteral("velorinHJBAbstractTimeStepCalculation");
}

QString velorinComposerNodeHJBTimeStepCalculation::titleHint() const
{
    return QStringLiteral("Time Step Calculation");
}

QString velorinComposerNodeHJBTimeStepCalculation::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"spot", "power array", "emission", "wealth", "grid", "reference period",
                                             "desired time step", "maximum number of time steps", "theta", "CFL",
                                             "Elasticity Of The Utility Function"},
                                            QStringLiteral("input"));
}

QString velorinComposerNodeHJBTimeStepCalculation::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"time step", "number of time steps"}, QStringLiteral("output"));
}

void velorinComposerNodeHJBTimeStepCalculation::run()
{
    velorinHJBAbstractTimeStepCalculation *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "no solver in HJBTimeStepCalculation node, abort"))
        return;
    const Spot *spot = d->spot.readOnlyData();
    const PowerArray *powerArray = d->powerArray.readOnlyData();
    const Emission *emission = d->emission.readOnlyData();
    const Wealth *wealth = d->wealth.readOnlyData();
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    const velorinReferencePeriod *period = d->referencePeriod.readOnlyData();
    const double *theta = d->theta.readOnlyData();
    const double *cfl = d->cfl.readOnlyData();
    const double *elasticity = d->elasticity.readOnlyData();
    // A single message covers all nine mandatory inputs, so the log does not tell which one is
    // absent. Past this point they can be dereferenced.
    if (!spot || !powerArray || !emission || !wealth || !grid || !period || !theta || !cfl || !elasticity) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice, "Input are not set, nothing is done.");
        return;
    }

    // The process reads the upstream models themselves.
    process->setSpot(const_cast<Spot *>(spot));
    process->setPowerArray(const_cast<PowerArray *>(powerArray));
    process->setEmission(const_cast<Emission *>(emission));
    process->setWealth(const_cast<Wealth *>(wealth));
    process->setStructuredGrid(grid);
    process->setReferencePeriod(period);
    // The user's step goes in through setTimeStepUser(), while the step published at the end is
    // read from timeStepRun(); the two are separate values, so consumers must not assume that the
    // desired step is the one used.
    if (const double *step = d->desiredTimeStep.readOnlyData())
        process->setTimeStepUser(*step);
    if (const long long *maximum = d->maximumNumberOfTimeSteps.readOnlyData())
        process->setMaximumNumberOfTimeSteps(*maximum);
    process->setTheta(*theta);
    process->setCFL(*cfl);
    process->setElasticityOfTheUtilityFunction(*elasticity);

    // A refused step publishes nothing: what follows finds no input, and a
    // loop over the steps ends, instead of running on a stale step or none
    // (the process has logged why).
    if (process->update() != 0) {
        // The casts give each null the pointer type of its emitter, double here and long long
        // below. Both outputs are cleared together, so a consumer cannot combine a missing step
        // with a count from an earlier run.
        d->timeStep.setData(static_cast<double *>(nullptr));
        d->numberOfTimeSteps.setData(static_cast<long long *>(nullptr));
        return;
    }

    // The process's own values: consumers read their current state.
    d->timeStep.setData(&process->timeStepRun());
    // Taking the address requires the getter to return a reference, not a temporary. The emitter
    // thus refers to storage inside the process, and a later update() changes what consumers see
    // there.
    d->numberOfTimeSteps.setData(&process->numberOfTimeSteps());
}
