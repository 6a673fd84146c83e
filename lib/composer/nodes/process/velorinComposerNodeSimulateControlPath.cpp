/*
 * Feeds a control-path simulation from a composer node's input ports and publishes its
 * trajectories. The constructor attaches five inputs and eight outputs, and the label methods
 * repeat that order in words. run() fetches the process, checks the mandatory inputs, hands over
 * what is linked, calls update() and only then sets the emitters. The process lives in the private
 * record from one run to the next, so a setting that a run does not renew stays as the process
 * holds it.
 */
#include "velorinComposerNodeSimulateControlPath.h"

#include "velorinComposerNodeCommon.h"

#include <velorinAbstractSimulateControlPath.h>

class velorinComposerNodeSimulateControlPathPrivate
{
public:
    // Filled by run() through the shared process() helper, and null while no implementation of
    // this interface is available.
    velorinAbstractSimulateControlPath *process = nullptr;
    jnxComposerTransmitterReceiver<velorinData> data;
    jnxComposerTransmitterReceiver<velorinReferencePeriod> referencePeriod;
    jnxComposerTransmitterReceiver<double> simulationTimeStep;
    jnxComposerTransmitterReceiverVector<double> spotData;
    // Optional: run() goes ahead without a file name.
    jnxComposerTransmitterReceiver<QString> valueFunctionFile;
    jnxComposerTransmitterEmitter<QVector<double>> time;
    jnxComposerTransmitterEmitter<QVector<double>> wealthUtility;
    jnxComposerTransmitterEmitter<QVector<double>> wealth;
    jnxComposerTransmitterEmitter<QVector<double>> cumulatedTotalEmission;
    jnxComposerTransmitterEmitter<QVector<double>> cumulatedTotalProduction;
    jnxComposerTransmitterEmitter<QVector<double>> totalProduction;
    jnxComposerTransmitterEmitter<QVectorDoubleList> plantsProduction;
    jnxComposerTransmitterEmitter<QVector<double>> meanTimePlantsProduction;
};

velorinComposerNodeSimulateControlPath::velorinComposerNodeSimulateControlPath()
    : d(new velorinComposerNodeSimulateControlPathPrivate)
{
    // The position in these lists is the port index: input 4 is the value function file and output
    // 0 the time, as the label methods below expect. The empty list means that no input is marked
    // by reference here.
    velorinComposerNodeCommon::attach(
        this, {&d->data, &d->referencePeriod, &d->simulationTimeStep, &d->spotData, &d->valueFunctionFile}, {},
        {&d->time, &d->wealthUtility, &d->wealth, &d->cumulatedTotalEmission, &d->cumulatedTotalProduction,
         &d->totalProduction, &d->plantsProduction, &d->meanTimePlantsProduction});
}

velorinComposerNodeSimulateControlPath::~velorinComposerNodeSimulateControlPath()
{
    // Deleted before the record that holds the pointer; a process that was never obtained is null,
    // and deleting null does nothing.
    delete d->process;
    delete d;
}

QString velorinComposerNodeSimulateControlPath::type() const
{
    return QStringLiteral("velorinAbstractSimulateControlPath");
}

QString velorinComposerNodeSimulateControlPath::titleHint() const
{
    return QStringLiteral("SimulateControlPath");
}

QString velorinComposerNodeSimulateControlPath::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port, {"Data", "Reference Period", "Simulation time step", "Spot data", "Value function HJB file"},
        jnxComposerNodeLeafProcess::inputLabelHint(port));
}

QString velorinComposerNodeSimulateControlPath::outputLabelHint(int port) const
{
    // Kept in step with the emitter list of the constructor: port 4 is "Cumulated total production
    // capacity used", and port 8 would get the base class's hint.
    return velorinComposerNodeCommon::label(port,
                                            {"Time", "Wealth utility", "Wealth", "Cumulated total emission",
                                             "Cumulated total production capacity used",
                                             "Total production capacity used", "Power plants production capacity used",
                                             "Mean time power plants production capacity used"},
                                            jnxComposerNodeLeafProcess::outputLabelHint(port));
}

void velorinComposerNodeSimulateControlPath::run()
{
    // The pointer is renewed only when the chosen implementation has changed; otherwise the
    // process of the previous run is used again.
    velorinAbstractSimulateControlPath *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "no solver in SimulateControlPath path node, abort"))
        return;
    const velorinData *data = d->data.readOnlyData();
    const velorinReferencePeriod *period = d->referencePeriod.readOnlyData();
    const jnxContainerVector<double> *spotData = d->spotData.readOnlyData();
    // These three are mandatory. A null here means that the input is unlinked or that its upstream
    // node gave nothing, and the run ends before the process is touched.
    if (!data || !period || !spotData) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice,
                                       "missing inputs in SimulateControlPath path node, abort");
        return;
    }

    process->setData(data);
    process->setReferencePeriod(period);
    if (const double *step = d->simulationTimeStep.readOnlyData())
        process->setSimulationTimeStep(*step);
    process->setSpotData(spotData);
    // As with the time step, a missing value skips the setter and does not reset the process to an
    // empty file name.
    if (const QString *file = d->valueFunctionFile.readOnlyData())
        process->setValueFunctionHJBFile(*file);

    // Comes after the setters, since the simulation has to see the inputs of this run.
    process->update();
    // Stopped early: its results are partial, none is passed on.
    if (process->stopRequested())
        return;

    // Reached only when the update was not stopped, so an interrupted run leaves the emitters as
    // they were.
    d->time.setData(process->time());
    d->wealthUtility.setData(process->wealthUtility());
    d->wealth.setData(process->wealth());
    d->cumulatedTotalEmission.setData(process->cumulatedTotalEmission());
    d->cumulatedTotalProduction.setData(process->cumulatedTotalProductionCapacityUsed());
    d->totalProduction.setData(process->totalProductionCapacityUsed());
    // The one output that is a list of vectors, hence its port type QVectorDoubleList; the others
    // are single vectors.
    d->plantsProduction.setData(process->powerPlantsProductionCapacityUsed());
    d->meanTimePlantsProduction.setData(process->meanTimePowerPlantsProductionCapacityUsed());
}
