/*
 * Drives a Monte-Carlo density process from the ports of a composer node. The constructor fixes
 * the port order, run() passes the linked inputs to the process, updates it and hands its result
 * vectors to the emitters, and the label methods name the ports by that same order. Output ports 0
 * to 13 follow the getters table and ports 14 to 19 carry the legends, so the table, the
 * constructor and the output labels have to change together.
 */
#include "velorinComposerNodePDF.h"

#include "velorinComposerNodeCommon.h"

#include <velorinAbstractPDF.h>

namespace {
// The getters of the emitters, in emitter order.
typedef QVector<double> *(velorinAbstractPDF::*Getter)() const;
// The position in this table is the output port index: entry 0 feeds port 0 and entry 13 feeds
// port 13. An entry inserted in the middle moves the later ports, legends included, away from
// their labels.
const Getter getters[] = {
    &velorinAbstractPDF::spotX,
    &velorinAbstractPDF::spotY,
    &velorinAbstractPDF::totalEmissionX,
    &velorinAbstractPDF::totalEmissionY,
    &velorinAbstractPDF::totalProductionX,
    &velorinAbstractPDF::totalProductionY,
    &velorinAbstractPDF::wealthX,
    &velorinAbstractPDF::wealthY,
    &velorinAbstractPDF::utilityX,
    &velorinAbstractPDF::utilityY,
    &velorinAbstractPDF::penalityX,
    &velorinAbstractPDF::penalityY,
    &velorinAbstractPDF::powerPlantsTotalEmission,
    &velorinAbstractPDF::powerPlantsTotalProduction,
};
// Computed from the table, 14 here, so the emitter array and the publishing loop in run() grow
// with it; the output labels do not.
const int outputs = int(sizeof(getters) / sizeof(getters[0]));
// Densities: spot, emission, production, wealth, utility, penalty.
const int densities = 6;

// The legend of a density: how many of the paths drawn it leaves out.
QString densityLegend(double outside, int drawn)
{
    // The count comes as a double and is printed without decimals: 12.0 outside and 1000 drawn
    // give "12 of 1000 paths outside the range, not counted".
    return QStringLiteral("%1 of %2 paths outside the range, not counted").arg(outside, 0, 'f', 0).arg(drawn);
}
} // namespace

class velorinComposerNodePDFPrivate
{
public:
    // Null until run() obtains an implementation of this interface; the node's destructor deletes
    // it.
    velorinAbstractPDF *process = nullptr;
    jnxComposerTransmitterReceiver<velorinData> data;
    jnxComposerTransmitterReceiver<velorinReferencePeriod> referencePeriod;
    jnxComposerTransmitterReceiver<double> simulationTimeStep;
    jnxComposerTransmitterReceiver<double> initialSpotPrice;
    jnxComposerTransmitterReceiver<long long> numberOfBins;
    jnxComposerTransmitterReceiver<long long> numberOfSimulations;
    jnxComposerTransmitterReceiver<long long> numberOfSimulationsPreStep;
    jnxComposerTransmitterEmitter<QVector<double>> emitters[outputs];
    // One legend per density, each a list of one title.
    jnxComposerTransmitterEmitter<QStringList> legendEmitters[densities];
    // Backing store of the legend ports: setData() is given the address of an entry, so the lists
    // live in the record and not on the stack of run().
    QStringList legends[densities];
};

velorinComposerNodePDF::velorinComposerNodePDF() : d(new velorinComposerNodePDFPrivate)
{
    // The emitter list is empty because the emitters sit in arrays, which the two loops below
    // append.
    velorinComposerNodeCommon::attach(this,
                                      {&d->data, &d->referencePeriod, &d->simulationTimeStep, &d->initialSpotPrice,
                                       &d->numberOfBins, &d->numberOfSimulations, &d->numberOfSimulationsPreStep},
                                      {}, {});
    for (jnxComposerTransmitterEmitter<QVector<double>> &emitter : d->emitters)
        appendEmitter(&emitter);
    // Appended after the vectors, so that legend k becomes output port 14 + k.
    for (jnxComposerTransmitterEmitter<QStringList> &emitter : d->legendEmitters)
        appendEmitter(&emitter);
}

velorinComposerNodePDF::~velorinComposerNodePDF()
{
    // The process is reached through the record, so it has to go first.
    delete d->process;
    delete d;
}

QString velorinComposerNodePDF::type() const
{
    return QStringLiteral("velorinAbstractPDF");
}

QString velorinComposerNodePDF::titleHint() const
{
    return QStringLiteral("PDF");
}

QString velorinComposerNodePDF::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"Data", "Reference Period", "Simulation time step", "Initial spot price",
                                             "Number of bins", "Number of Monte-Carlo simulations",
                                             "Number of Monte-Carlo simulations pre-step"},
                                            jnxComposerNodeLeafProcess::inputLabelHint(port));
}

QString velorinComposerNodePDF::outputLabelHint(int port) const
{
    // One label per appended emitter, 20 in all: port 14 gives "Electricity spot legend", and port
    // 20 would fall back to the base class's hint.
    return velorinComposerNodeCommon::label(port,
                                            {"Electricity spot x", "Electricity spot y", "Total emission x",
                                             "Total emission y", "Total production x", "Total production y",
                                             "Wealth x", "Wealth y", "Utility x", "Utility y", "Penality x",
                                             "Penality y", "Total power plants emission",
                                             "Total power plants production", "Electricity spot legend",
                                             "Total emission legend", "Total production legend", "Wealth legend",
                                             "Utility legend", "Penality legend"},
                                            jnxComposerNodeLeafProcess::outputLabelHint(port));
}

void velorinComposerNodePDF::run()
{
    velorinAbstractPDF *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "no solver in PDF node, abort"))
        return;
    const velorinData *data = d->data.readOnlyData();
    const velorinReferencePeriod *period = d->referencePeriod.readOnlyData();
    const double *initialSpotPrice = d->initialSpotPrice.readOnlyData();
    const long long *bins = d->numberOfBins.readOnlyData();
    const long long *simulations = d->numberOfSimulations.readOnlyData();
    const long long *simulationsPreStep = d->numberOfSimulationsPreStep.readOnlyData();
    // The simulation time step is left out of this check because it is optional.
    if (!data || !period || !initialSpotPrice || !bins || !simulations || !simulationsPreStep) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice, "missing inputs in PDF path node, abort");
        return;
    }

    process->setData(data);
    process->setReferencePeriod(period);
    // Without a linked value the setter is not called, and the process keeps the step it already
    // has.
    if (const double *step = d->simulationTimeStep.readOnlyData())
        process->setSimulationTimeStep(*step);
    process->setInitialSpotPrice(*initialSpotPrice);
    const int numberOfBins = int(*bins);
    const int numberOfSimulations = int(*simulations);
    const int numberOfSimulationsPreStep = int(*simulationsPreStep);
    process->setNumberOfBins(numberOfBins);
    process->setNumberOfMonteCarloSimulations(numberOfSimulations);
    process->setNumberOfMonteCarloSimulationsPreStep(numberOfSimulationsPreStep);

    process->update();
    // Stopped early: its results are partial, none is passed on.
    if (process->stopRequested())
        return;

    for (int k = 0; k < outputs; ++k)
        d->emitters[k].setData((process->*getters[k])());
    // One count per density is expected, in the order of the legend ports. With fewer, or none,
    // the legend ports are left as they were, while the vectors above are already published.
    const QVector<double> *outside = process->pathsOutsideRange();
    if (!outside || outside->size() < densities)
        return;
    for (int k = 0; k < densities; ++k) {
        // For k = 2 this fills the total production legend, on output port 16.
        d->legends[k] = QStringList{densityLegend(outside->at(k), process->numberOfPathsDrawn())};
        d->legendEmitters[k].setData(&d->legends[k]);
    }
}
