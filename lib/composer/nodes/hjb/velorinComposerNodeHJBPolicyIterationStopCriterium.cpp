#include "velorinComposerNodeHJBPolicyIterationStopCriterium.h"

#include "velorinComposerNodeCommon.h"

#include <cmath>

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
    double dmax = 0.0;
    double nmax = 0.0;
    for (long long i = 0; i < n; ++i) {
        const double difference = std::fabs(news[i] - olds[i]);
        if (difference > dmax)
            dmax = difference;
        const double size = std::fabs(news[i]);
        if (size > nmax)
            nmax = size;
    }
    if (!d->value)
        d->value = new double;
    // All zeros in New Vector: the absolute change.
    *d->value = nmax > 0.0 ? dmax / nmax : dmax;
    d->emitter.setData(d->value);
}
