/*
 * Runs a spot-price simulation between the ports of a composer node. The constructor attaches four
 * inputs and two outputs in the order that the label methods use. run() needs a process and a spot
 * model, applies the other inputs only where they are linked, then updates the process and
 * publishes the time and price vectors together.
 */
#include "velorinComposerNodeSimulateSpot.h"

#include "velorinComposerNodeCommon.h"

#include <velorinAbstractSimulateSpot.h>

class velorinComposerNodeSimulateSpotPrivate
{
public:
    // Kept between runs and replaced only when the chosen implementation changes; deleted with the
    // node.
    velorinAbstractSimulateSpot *process = nullptr;
    jnxComposerTransmitterReceiver<Spot> spot;
    jnxComposerTransmitterReceiver<velorinReferencePeriod> referencePeriod;
    jnxComposerTransmitterReceiver<double> simulationTimeStep;
    jnxComposerTransmitterReceiver<double> initialSpotPrice;
    jnxComposerTransmitterEmitter<QVector<double>> time;
    jnxComposerTransmitterEmitter<QVector<double>> price;
};

velorinComposerNodeSimulateSpot::velorinComposerNodeSimulateSpot() : d(new velorinComposerNodeSimulateSpotPrivate)
{
    // Input 0 is the spot model and output 1 the price; a change of order here has to be repeated
    // in the labels below.
    velorinComposerNodeCommon::attach(this,
                                      {&d->spot, &d->referencePeriod, &d->simulationTimeStep, &d->initialSpotPrice},
                                      {}, {&d->time, &d->price});
}

velorinComposerNodeSimulateSpot::~velorinComposerNodeSimulateSpot()
{
    delete d->process;
    delete d;
}

QString velorinComposerNodeSimulateSpot::type() const
{
    return QStringLiteral("velorinAbstractSimulateSpot");
}

QString velorinComposerNodeSimulateSpot::titleHint() const
{
    return QStringLiteral("SimulateSpot");
}

QString velorinComposerNodeSimulateSpot::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port, {"Spot", "Reference period", "Simulation time step", "Initial spot price"},
        jnxComposerNodeLeafProcess::inputLabelHint(port));
}

QString velorinComposerNodeSimulateSpot::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Time", "Price"}, jnxComposerNodeLeafProcess::outputLabelHint(port));
}

void velorinComposerNodeSimulateSpot::run()
{
    velorinAbstractSimulateSpot *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "no solver in Simulate Spot node, abort"))
        return;
    // The only mandatory input: without a model there is nothing to simulate, so the run ends
    // before any setter is called.
    const Spot *spot = d->spot.readOnlyData();
    if (!velorinComposerNodeCommon::required(spot, velorinComposerNodeCommon::Notice,
                                             "no spot in Simulate Spot node, abort"))
        return;

    // The simulation draws from the upstream model itself.
    process->setSpot(const_cast<Spot *>(spot));
    // This input and the next two are optional. One without a value leaves the process with the
    // setting it already holds, which may come from an earlier run.
    if (const velorinReferencePeriod *period = d->referencePeriod.readOnlyData())
        process->setReferencePeriod(period);
    if (const double *step = d->simulationTimeStep.readOnlyData())
        process->setSimulationTimeStep(*step);
    if (const double *price = d->initialSpotPrice.readOnlyData())
        process->setInitialSpotPrice(*price);

    process->update();
    // Stopped early: its results are partial, none is passed on.
    if (process->stopRequested())
        return;

    // Both vectors are set after the stop check, so time and price come from the same finished
    // update.
    d->time.setData(process->time());
    d->price.setData(process->price());
}
