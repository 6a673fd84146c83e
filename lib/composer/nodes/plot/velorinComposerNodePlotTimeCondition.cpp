#include "velorinComposerNodePlotTimeCondition.h"
#include "velorinComposerNodeCommon.h"

class velorinComposerNodePlotTimeConditionPrivate
{
public:
    long long *timeValue = nullptr;
    jnxComposerTransmitterReceiver<long long> timeIteration;
    jnxComposerTransmitterReceiver<long long> numberOfTimeSteps;
    jnxComposerTransmitterReceiver<long long> refreshing;
    jnxComposerTransmitterEmitter<long long> emitter;
};

velorinComposerNodePlotTimeCondition::velorinComposerNodePlotTimeCondition()
    : d(new velorinComposerNodePlotTimeConditionPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->timeIteration, &d->numberOfTimeSteps, &d->refreshing}, {},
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
    return velorinComposerNodeCommon::label(port, {"Time iteration", "Number of time steps", "Plot time refreshing"},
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
}
