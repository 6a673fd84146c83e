/*
 * Keeps one Control object over three upstream inputs and emits it. The first complete run creates
 * it; later runs overwrite it in place when an input object changes or has been released, so its
 * address stays the same for whoever holds it. The links remember which objects it was last built
 * from, and must be updated together with it.
 */
#include "velorinComposerNodeControl.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"

class velorinComposerNodeControlPrivate
{
public:
    // Owned and adopted here; null until a run has had all three inputs.
    Control *control = nullptr;
    // The objects that control reads.
    velorinComposerModelLifetime::Link<PowerArray> plants;
    velorinComposerModelLifetime::Link<Utility> utilityUsed;
    velorinComposerModelLifetime::Link<Tax> taxUsed;
    jnxComposerTransmitterReceiver<PowerArray> powerArray;
    jnxComposerTransmitterReceiver<Utility> utility;
    jnxComposerTransmitterReceiver<Tax> tax;
    jnxComposerTransmitterEmitter<Control> emitter;

    // Points control at these objects (null for none), in place.
    void link(const PowerArray *powerArray, const Utility *utility, const Tax *tax)
    {
        *control = Control(powerArray, utility, tax);
        plants.set(powerArray);
        utilityUsed.set(utility);
        taxUsed.set(tax);
    }
};

velorinComposerNodeControl::velorinComposerNodeControl() : d(new velorinComposerNodeControlPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->powerArray, &d->utility, &d->tax}, {}, {&d->emitter});
}

velorinComposerNodeControl::~velorinComposerNodeControl()
{
    // Must come before d is deleted, since the pointer lives in d. The links hold only addresses
    // and weak watches, so destroying them frees no upstream object.
    velorinComposerModelLifetime::release(d->control);
    delete d;
}

QString velorinComposerNodeControl::type() const
{
    return QStringLiteral("velorinControl");
}

QString velorinComposerNodeControl::titleHint() const
{
    return QStringLiteral("Control");
}

QString velorinComposerNodeControl::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Power plants array", "Utility", "Tax"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeControl::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Control"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeControl::run()
{
    // The held control lets go of the objects deleted since.
    if (d->control && (d->plants.died() || d->utilityUsed.died() || d->taxUsed.died()))
        d->link(d->plants.get(), d->utilityUsed.get(), d->taxUsed.get());

    // Each missing input ends the run here, which is why released objects are dropped above,
    // before the first of these returns.
    const PowerArray *powerArray = d->powerArray.readOnlyData();
    if (!velorinComposerNodeCommon::required(powerArray, velorinComposerNodeCommon::Notice,
                                             "no power plants in Control node, abort"))
        return;
    const Utility *utility = d->utility.readOnlyData();
    if (!velorinComposerNodeCommon::required(utility, velorinComposerNodeCommon::Notice,
                                             "no utility in Control node, abort"))
        return;
    const Tax *tax = d->tax.readOnlyData();
    if (!velorinComposerNodeCommon::required(tax, velorinComposerNodeCommon::Notice, "no tax in Control node, abort"))
        return;

    // The links are compared through get(), which gives null for a released object. A new object
    // that happens to reuse a freed address therefore still counts as changed and is linked again.
    if (!d->control) {
        d->control = velorinComposerModelLifetime::adopt(new Control(powerArray, utility, tax));
        d->plants.set(powerArray);
        d->utilityUsed.set(utility);
        d->taxUsed.set(tax);
    } else if (powerArray != d->plants.get() || utility != d->utilityUsed.get() || tax != d->taxUsed.get()) {
        // Assigning to the existing object leaves its registry token in place, so watches on it
        // downstream do not expire.
        d->link(powerArray, utility, tax); // relinked: the same object reads the new ones
    }
    d->emitter.setData(d->control);
}
