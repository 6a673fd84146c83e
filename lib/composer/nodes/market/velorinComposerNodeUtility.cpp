/*
 * Keeps one utility object with the given elasticity, made on the first run and adjusted on later
 * ones. The emitted pointer therefore stays the same while the node lives, and a new elasticity
 * reaches whoever holds it.
 */
#include "velorinComposerNodeUtility.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"

class velorinComposerNodeUtilityPrivate
{
public:
    Utility *utility = nullptr;
    jnxComposerTransmitterReceiver<double> elasticity;
    jnxComposerTransmitterEmitter<Utility> emitter;
};

velorinComposerNodeUtility::velorinComposerNodeUtility() : d(new velorinComposerNodeUtilityPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->elasticity}, {}, {&d->emitter});
}

velorinComposerNodeUtility::~velorinComposerNodeUtility()
{
    // Matches the adopt in run().
    velorinComposerModelLifetime::release(d->utility);
    delete d;
}

QString velorinComposerNodeUtility::type() const
{
    return QStringLiteral("velorinUtility");
}

QString velorinComposerNodeUtility::titleHint() const
{
    return QStringLiteral("Utility");
}

QString velorinComposerNodeUtility::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Elasticity"}, jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeUtility::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Utility"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeUtility::run()
{
    // Without an input the elasticity is 0, even after a run that set another: 0.5 on one run and
    // no value on the next gives 0.
    const double elasticity = velorinComposerNodeCommon::value(d->elasticity, 0.0);
    if (d->utility)
        d->utility->setElasticity(elasticity);
    else
        d->utility = velorinComposerModelLifetime::adopt(new Utility(elasticity));
    d->emitter.setData(d->utility);
}
