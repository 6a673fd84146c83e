/*
 * Derives indifference prices from a linked view and publishes them with the emission and spot
 * vectors that go with them. run() needs a view and an elasticity; the allowed size is optional.
 * It tells an unlinked view input from a linked one that has no view to offer, and logs only the
 * first case. Once the inputs are set, update() computes the three vectors that are then emitted.
 */
#include "velorinComposerNodeHJBIndifferencePrice.h"

#include "velorinComposerNodeCommon.h"

#include <velorinHJBAbstractIndifferencePrice.h>

class velorinComposerNodeHJBIndifferencePricePrivate
{
public:
    // Starts null and is deleted in the node's destructor, not at the end of a run.
    velorinHJBAbstractIndifferencePrice *process = nullptr;
    jnxComposerTransmitterReceiver<jnxAbstractView> view;
    jnxComposerTransmitterReceiver<double> allowedSize;
    jnxComposerTransmitterReceiver<double> elasticity;
    jnxComposerTransmitterEmitterVector<double> emissionVector;
    jnxComposerTransmitterEmitterVector<double> spotVector;
    jnxComposerTransmitterEmitterVector<double> indifferencePrice;
};

velorinComposerNodeHJBIndifferencePrice::velorinComposerNodeHJBIndifferencePrice()
    : d(new velorinComposerNodeHJBIndifferencePricePrivate)
{
    // The view, allowed size and elasticity keep the order used by inputLabelHint().
    velorinComposerNodeCommon::attach(this, {&d->view, &d->allowedSize, &d->elasticity}, {&d->view},
                                      {&d->emissionVector, &d->spotVector, &d->indifferencePrice});
}

velorinComposerNodeHJBIndifferencePrice::~velorinComposerNodeHJBIndifferencePrice()
{
    // Has to precede the deletion of d, where the pointer is kept.
    delete d->process;
    delete d;
}

QString velorinComposerNodeHJBIndifferencePrice::type() const
{
    return QStringLiteral("velorinHJBAbstractIndifferencePrice");
}

QString velorinComposerNodeHJBIndifferencePrice::titleHint() const
{
    return QStringLiteral("IndifferencePrice ");
}

QString velorinComposerNodeHJBIndifferencePrice::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"View", "Allowed size", "Elasticity Of The Utility Function"},
                                            QStringLiteral("input"));
}

QString velorinComposerNodeHJBIndifferencePrice::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Emission Vector", "Spot Vector", "Indifference Price"},
                                            QStringLiteral("output"));
}

void velorinComposerNodeHJBIndifferencePrice::run()
{
    velorinHJBAbstractIndifferencePrice *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "no solver in HJBIndifferencePrice node, abort"))
        return;
    const double *elasticity = d->elasticity.readOnlyData();
    // isEmpty() tests the input itself, not the view behind it, which is checked separately below.
    // A missing elasticity is tested here too, so it is logged even when the view turns out to be
    // null.
    if (d->view.isEmpty() || !elasticity) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice, "Input are not set, nothing is done.");
        return;
    }
    // A view node that holds no view yet: nothing to price, silently.
    const jnxAbstractView *view = d->view.readOnlyData();
    if (!view)
        return;

    process->setView(view);
    if (const double *quota = d->allowedSize.readOnlyData())
        process->setQuota(*quota);
    // Dereferenced without a further test, as the check above has already ruled out null.
    process->setElasticityOfTheUtilityFunction(*elasticity);

    process->update();

    // The three vectors are read after the same update(), so they belong together.
    d->emissionVector.setData(process->emissionVector());
    d->spotVector.setData(process->spotVector());
    d->indifferencePrice.setData(process->indifferencePrice());
}
