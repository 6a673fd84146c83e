/*
 * Holds one power plant, created on the first run and updated in place afterwards, and emits its
 * pointer at the end of each run. No input is required: a missing number counts as 0 and a missing
 * name as PowerPlant.
 */
#include "velorinComposerNodePowerPlant.h"

#include "velorinComposerNodeCommon.h"

class velorinComposerNodePowerPlantPrivate
{
public:
    PowerPlant *plant = nullptr;
    jnxComposerTransmitterReceiver<double> capacity;
    jnxComposerTransmitterReceiver<double> cost;
    jnxComposerTransmitterReceiver<double> emission;
    jnxComposerTransmitterReceiver<QString> name;
    jnxComposerTransmitterEmitter<PowerPlant> emitter;
};

velorinComposerNodePowerPlant::velorinComposerNodePowerPlant() : d(new velorinComposerNodePowerPlantPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->capacity, &d->cost, &d->emission, &d->name}, {}, {&d->emitter});
}

velorinComposerNodePowerPlant::~velorinComposerNodePowerPlant()
{
    // Deleted directly, without the lifetime helper of the model nodes: the PowerArray node copies
    // the plants it is given and keeps no pointer to them.
    delete d->plant;
    delete d;
}

QString velorinComposerNodePowerPlant::type() const
{
    return QStringLiteral("velorinPowerPlant");
}

QString velorinComposerNodePowerPlant::titleHint() const
{
    return QStringLiteral("Power plant");
}

QString velorinComposerNodePowerPlant::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"capacity", "cost", "emission", "name"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodePowerPlant::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Power plant"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodePowerPlant::run()
{
    // Plants left unnamed share this default, so the single name PowerPlant in a PowerArray node's
    // list selects them all.
    const std::string name = velorinComposerNodeCommon::value(d->name, QStringLiteral("PowerPlant")).toStdString();
    const double capacity = velorinComposerNodeCommon::value(d->capacity, 0.0);
    const double cost = velorinComposerNodeCommon::value(d->cost, 0.0);
    const double emission = velorinComposerNodeCommon::value(d->emission, 0.0);
    // The setters change this object alone. Copies held by a PowerArray node follow when that node
    // runs again.
    if (d->plant) {
        d->plant->set_name(name);
        d->plant->set_capacity(capacity);
        d->plant->set_cost(cost);
        d->plant->set_emission(emission);
    } else {
        d->plant = new PowerPlant(capacity, cost, emission, name);
    }
    d->emitter.setData(d->plant);
}
