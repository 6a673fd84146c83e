#include "velorinComposerNodePlotTimeCondition.h"
#include "velorinComposerNodeCommon.h"
#include "velorinValueFunctionRange.h"

#include <jnxLogger.h>
#include <velorinStructuredGrid.h>

class velorinComposerNodePlotTimeConditionPrivate
{
public:
    long long *timeValue = nullptr;
    jnxComposerTransmitterReceiver<long long> timeIteration;
    jnxComposerTransmitterReceiver<long long> numberOfTimeSteps;
    jnxComposerTransmitterReceiver<long long> refreshing;
    jnxComposerTransmitterReceiverVector<double> valueFunction;
    // The (emission, spot) grid of the values, when linked: negative values
    // are then told with where they lie, their cause read from it.
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterEmitter<long long> emitter;
    // The last time iteration seen: one not after it starts a new run.
    long long lastTime = -1;
    // What this run said of values out of the range of a double, or not carried.
    bool toldBelow = false;
    bool toldNotCarried = false;
};

velorinComposerNodePlotTimeCondition::velorinComposerNodePlotTimeCondition()
    : d(new velorinComposerNodePlotTimeConditionPrivate)
{
    velorinComposerNodeCommon::attach(
        this, {&d->timeIteration, &d->numberOfTimeSteps, &d->refreshing, &d->valueFunction, &d->grid}, {&d->grid},
        {&d->emitter});
}

velorinComposerNodePlotTimeCondition::~velorinComposerNodePlotTimeCondition()
{
    delete d->timeValue;
    d->timeValue = nullptr;
    delete d;
}

QString velorinComposerNodePlotTimeCondition::type() const
{
    return QStringLiteral("velorinPlotTimeCondition");
}

QString velorinComposerNodePlotTimeCondition::titleHint() const
{
    return QStringLiteral("PlotTimeCondition");
}

QString velorinComposerNodePlotTimeCondition::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port, {"Time iteration", "Number of time steps", "Plot time refreshing", "Value function", "Grid"},
        jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodePlotTimeCondition::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Time"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodePlotTimeCondition::run()
{
    using C = velorinComposerNodeCommon;
    const long long *time = d->timeIteration.readOnlyData();
    if (!C::required(time, C::Notice, "no time in PlotTimeCondition node, abort"))
        return;
    const long long *steps = d->numberOfTimeSteps.readOnlyData();
    if (!C::required(steps, C::Warning, "no number of time steps in PlotTimeCondition node, abort"))
        return;
    const long long t = *time;
    // A refresh count of 0 or less lets every iteration pass.
    const long long r = C::value(d->refreshing, t);
    if (!d->timeValue)
        d->timeValue = new long long(0);
    *d->timeValue = (r <= 0 || t % r == 0 || t == *steps) ? t : -1;
    d->emitter.setData(d->timeValue);

    // The value function of this time, when linked, is watched once a run.
    if (t <= d->lastTime)
        d->toldBelow = d->toldNotCarried = false;
    d->lastTime = t;
    if (const jnxContainerVector<double> *values = d->valueFunction.readOnlyData())
        velorinValueFunctionRange::tell(*values, values->count(), t, steps, QStringLiteral("PlotTimeCondition"),
                                        d->toldBelow, d->toldNotCarried, d->grid.readOnlyData());
}
