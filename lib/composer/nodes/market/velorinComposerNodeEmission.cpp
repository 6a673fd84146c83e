/*
 * Wraps a power array owned upstream in an emission object that the node keeps from run to run.
 * Each run first drops an array that has died, then reads the inputs, and creates, reassigns or
 * adjusts the one held object before emitting it. The object is allocated once, so later runs emit
 * the same address.
 */
#include "velorinComposerNodeEmission.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"

class velorinComposerNodeEmissionPrivate
{
public:
    Emission *emission = nullptr;
    // The power array that emission reads.
    velorinComposerModelLifetime::Link<PowerArray> plants;
    jnxComposerTransmitterReceiver<PowerArray> powerArray;
    jnxComposerTransmitterReceiver<double> initialEmission;
    jnxComposerTransmitterEmitter<Emission> emitter;
};

velorinComposerNodeEmission::velorinComposerNodeEmission() : d(new velorinComposerNodeEmissionPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->powerArray, &d->initialEmission}, {}, {&d->emitter});
}

velorinComposerNodeEmission::~velorinComposerNodeEmission()
{
    velorinComposerModelLifetime::release(d->emission);
    delete d;
}

QString velorinComposerNodeEmission::type() const
{
    return QStringLiteral("velorinEmission");
}

QString velorinComposerNodeEmission::titleHint() const
{
    return QStringLiteral("Emission");
}

QString velorinComposerNodeEmission::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Power array", "Initial Emission"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeEmission::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Emission"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeEmission::run()
{
    // The held emission lets go of a power array deleted since.
    if (d->emission && d->plants.died()) {
        *d->emission = Emission(nullptr, d->emission->getInitialEmission());
        // With the link cleared, a new array that happens to sit at the dead one's address still
        // differs from get(), so the emission is assigned anew below.
        d->plants.set(nullptr);
    }

    const PowerArray *plants = d->powerArray.readOnlyData();
    // A dead array is already dropped at this point, so this return leaves no held emission
    // reading it. The emitter is not touched.
    if (!velorinComposerNodeCommon::required(plants, velorinComposerNodeCommon::Notice,
                                             "no power array in Emission node, abort"))
        return;
    const double initialEmission = velorinComposerNodeCommon::value(d->initialEmission, 0.0);
    if (!d->emission)
        d->emission = velorinComposerModelLifetime::adopt(new Emission(plants, initialEmission));
    else if (plants != d->plants.get())
        *d->emission = Emission(plants, initialEmission); // relinked: the same object reads the new array
    else
        d->emission->setInitialEmission(initialEmission);
    // Set on every path that emits, so that the next run watches and compares against the array
    // the emission now reads.
    d->plants.set(plants);
    d->emitter.setData(d->emission);
}
