/*
 * Keeps one Wealth object across runs and hands it downstream. The constructor registers the input
 * ports and the emitter with the node; run() then reads the ports, creates, rebuilds or updates
 * the object, and emits it. Because the power array under the wealth can be deleted between runs,
 * a link beside the object records which array it was last built on, and run() consults that link
 * before it reads the ports.
 */
#include "velorinComposerNodeWealth.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"

class velorinComposerNodeWealthPrivate
{
public:
    Wealth *wealth = nullptr;
    // The power array that wealth reads.
    velorinComposerModelLifetime::Link<PowerArray> plants;
    jnxComposerTransmitterReceiver<PowerArray> powerArray;
    jnxComposerTransmitterReceiver<double> otcProduction;
    jnxComposerTransmitterReceiver<double> otcPrice;
    jnxComposerTransmitterReceiver<double> initialWealth;
    jnxComposerTransmitterEmitter<Wealth> emitter;
};

velorinComposerNodeWealth::velorinComposerNodeWealth() : d(new velorinComposerNodeWealthPrivate)
{
    // Keep this order in step with the labels in inputLabelHint(): the third entry is the OTC
    // price in both lists.
    velorinComposerNodeCommon::attach(this, {&d->powerArray, &d->otcProduction, &d->otcPrice, &d->initialWealth}, {},
                                      {&d->emitter});
}

velorinComposerNodeWealth::~velorinComposerNodeWealth()
{
    // Pairs with adopt() in run(). It has to come before the delete below, since the pointer is
    // read from d.
    velorinComposerModelLifetime::release(d->wealth);
    delete d;
}

QString velorinComposerNodeWealth::type() const
{
    return QStringLiteral("velorinWealth");
}

QString velorinComposerNodeWealth::titleHint() const
{
    return QStringLiteral("Wealth");
}

QString velorinComposerNodeWealth::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Power plants", "OTC Electricity production", "OTC Price",
                                                   "initial wealth"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeWealth::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Wealth"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeWealth::run()
{
    // The held wealth lets go of a power array deleted since.
    if (d->wealth && d->plants.died()) {
        *d->wealth = Wealth(nullptr, d->wealth->getOtcProduction(), d->wealth->getOtcPrice(),
                            d->wealth->getInitialWealth());
        // With the link cleared, the comparison further down takes the next array as a new one,
        // even if it was allocated at the old address.
        d->plants.set(nullptr);
    }

    const PowerArray *plants = d->powerArray.readOnlyData();
    if (!velorinComposerNodeCommon::required(plants, velorinComposerNodeCommon::Notice,
                                             "no power plants in Wealth node, abort"))
        return;
    const double otcProduction = velorinComposerNodeCommon::value(d->otcProduction, 0.0);
    const double otcPrice = velorinComposerNodeCommon::value(d->otcPrice, 0.0);
    const double initialWealth = velorinComposerNodeCommon::value(d->initialWealth, 0.0);
    // The object is created once and afterwards changed in place, so its address stays the same
    // from run to run.
    if (!d->wealth) {
        d->wealth = velorinComposerModelLifetime::adopt(new Wealth(plants, otcProduction, otcPrice, initialWealth));
    } else if (plants != d->plants.get()) {
        // Relinked to another power array: the same object reads the new one.
        *d->wealth = Wealth(plants, otcProduction, otcPrice, initialWealth);
    } else {
        d->wealth->setOtcProduction(otcProduction);
        d->wealth->setOtcPrice(otcPrice);
        d->wealth->setInitialWealth(initialWealth);
    }
    // Recorded only after the comparison above, which needs the array of the previous run.
    d->plants.set(plants);
    d->emitter.setData(d->wealth);
}
