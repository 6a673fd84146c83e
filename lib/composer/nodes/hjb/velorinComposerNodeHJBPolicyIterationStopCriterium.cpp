#include "velorinComposerNodeHJBPolicyIterationStopCriterium.h"

#include "velorinComposerNodeCommon.h"

#include <algorithm>
#include <cmath>
#include <limits>

class velorinComposerNodeHJBPolicyIterationStopCriteriumPrivate
{
public:
    double *value = nullptr;
    jnxComposerTransmitterReceiver<double> stopCriterium;
    jnxComposerTransmitterReceiverVector<double> oldVector;
    jnxComposerTransmitterReceiverVector<double> newVector;
    jnxComposerTransmitterEmitter<double> emitter;
};

velorinComposerNodeHJBPolicyIterationStopCriterium::velorinComposerNodeHJBPolicyIterationStopCriterium()
    : d(new velorinComposerNodeHJBPolicyIterationStopCriteriumPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->stopCriterium, &d->oldVector, &d->newVector},
                                      {&d->oldVector, &d->newVector}, {&d->emitter});
}

velorinComposerNodeHJBPolicyIterationStopCriterium::~velorinComposerNodeHJBPolicyIterationStopCriterium()
{
    delete d->value;
    delete d;
}

QString velorinComposerNodeHJBPolicyIterationStopCriterium::type() const
{
    return QStringLiteral("velorinHJBPolicyIterationStopCriterium");
}

QString velorinComposerNodeHJBPolicyIterationStopCriterium::titleHint() const
{
    return QStringLiteral("HJB Policy Iteration Stop Criterium");
}

QString velorinComposerNodeHJBPolicyIterationStopCriterium::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Stop Criterium", "Old Vector", "New Vector"},
                                            QStringLiteral("input"));
}

QString velorinComposerNodeHJBPolicyIterationStopCriterium::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Stop Criterium"}, QStringLiteral("output"));
}

void velorinComposerNodeHJBPolicyIterationStopCriterium::run()
{
    const jnxContainerVector<double> *oldVector = d->oldVector.readOnlyData();
    const jnxContainerVector<double> *newVector = d->newVector.readOnlyData();
    if (!oldVector || !newVector) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice, "No input specified. Nothing is done.");
        return;
    }
    const long long n = oldVector->count();
    if (newVector->count() != n) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice,
                                       "Old Vector and New Vector are different size. Nothing is done.");
        return;
    }
    long long count = 0;
    const double *olds = oldVector->toArray(count);
    const double *news = newVector->toArray(count);
    const double value = change(olds, news, n);
    if (!d->value)
        d->value = new double;
    *d->value = value;
    d->emitter.setData(d->value);
}

double velorinComposerNodeHJBPolicyIterationStopCriterium::change(const double *olds, const double *news, long long n)
{
    // The largest change of an element relative to the element itself, not
    // to the largest element: the value function spans many decades, and its
    // small values must have settled as well. Relative to the larger of the
    // two values, so that an exact zero counts as a full change and two
    // zeros as none, yet no less than 2^-100 of the largest value of either
    // vector, below which a value tells no size. A change that is not a
    // number (a NaN iterate) is infinite: it never meets a tolerance.
    double largest = 0.0;
    for (long long i = 0; i < n; ++i)
        for (const double value : {olds[i], news[i]})
            if (std::isfinite(value))
                largest = std::max(largest, std::fabs(value));
    const double floor = std::ldexp(largest, -100);
    double change = 0.0;
    for (long long i = 0; i < n; ++i) {
        const double difference = std::fabs(news[i] - olds[i]);
        if (difference == 0.0)
            continue;
        const double relative = difference / std::max({std::fabs(news[i]), std::fabs(olds[i]), floor});
        if (std::isnan(relative))
            change = std::numeric_limits<double>::infinity();
        else if (relative > change)
            change = relative;
    }
    return change;
}
