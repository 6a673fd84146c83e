/*
 * Holds one tax object made from two numbers, creates it on the first run and changes it in place
 * later, so that consumers keep the same pointer and see the new values. Both inputs are optional,
 * and no run ends without emitting the object.
 */
#include "velorinComposerNodeTax.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"

class velorinComposerNodeTaxPrivate
{
public:
    Tax *tax = nullptr;
    jnxComposerTransmitterReceiver<double> initialAllocation;
    jnxComposerTransmitterReceiver<double> taxRate;
    jnxComposerTransmitterEmitter<Tax> emitter;
};

velorinComposerNodeTax::velorinComposerNodeTax() : d(new velorinComposerNodeTaxPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->initialAllocation, &d->taxRate}, {}, {&d->emitter});
}

velorinComposerNodeTax::~velorinComposerNodeTax()
{
    // Comes before the deletion of d, which holds the pointer.
    velorinComposerModelLifetime::release(d->tax);
    delete d;
}

QString velorinComposerNodeTax::type() const
{
    return QStringLiteral("velorinTax");
}

QString velorinComposerNodeTax::titleHint() const
{
    return QStringLiteral("Tax");
}

QString velorinComposerNodeTax::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"initial allocation", "tax rate"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeTax::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Tax"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeTax::run()
{
    // A missing input counts as 0 on later runs too; the value of an earlier run is not kept.
    const double initialAllocation = velorinComposerNodeCommon::value(d->initialAllocation, 0.0);
    const double taxRate = velorinComposerNodeCommon::value(d->taxRate, 0.0);
    if (d->tax) {
        d->tax->setInitialAllocation(initialAllocation);
        d->tax->setTaxRate(taxRate);
    } else {
        // The adopt here is matched by the release in the destructor.
        d->tax = velorinComposerModelLifetime::adopt(new Tax(initialAllocation, taxRate));
    }
    d->emitter.setData(d->tax);
}
