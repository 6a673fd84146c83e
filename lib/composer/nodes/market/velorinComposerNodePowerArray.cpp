/*
 * Copies the plants delivered by the linked nodes into a vector owned by the node, and emits one
 * power array built over that vector. Vector and array are each allocated once; later runs change
 * the vector's contents, and the array follows through its pointer.
 */
#include "velorinComposerNodePowerArray.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"

#include <vector>

class velorinComposerNodePowerArrayPrivate
{
public:
    PowerArray *powerArray = nullptr;
    std::vector<PowerPlant> *plants = nullptr;
    jnxComposerTransmitterReceiver<PowerPlant> powerPlants;
    jnxComposerTransmitterReceiver<QStringList> names;
    jnxComposerTransmitterEmitter<PowerArray> emitter;
};

velorinComposerNodePowerArray::velorinComposerNodePowerArray() : d(new velorinComposerNodePowerArrayPrivate)
{
    // powerPlants appears in the second list too; it is the input that run() reads with allData,
    // over several links.
    velorinComposerNodeCommon::attach(this, {&d->powerPlants, &d->names}, {&d->powerPlants}, {&d->emitter});
}

velorinComposerNodePowerArray::~velorinComposerNodePowerArray()
{
    // The array goes before the vector it reads.
    velorinComposerModelLifetime::release(d->powerArray);
    delete d->plants;
    delete d;
}

QString velorinComposerNodePowerArray::type() const
{
    return QStringLiteral("velorinPowerArray");
}

QString velorinComposerNodePowerArray::titleHint() const
{
    return QStringLiteral("PowerArray");
}

QString velorinComposerNodePowerArray::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Power plants", "Names"}, jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodePowerArray::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"PowerArray"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodePowerArray::run()
{
    // The plants of every link in link order; a link whose node produced
    // nothing delivers none.
    QList<PowerPlant *> delivered = d->powerPlants.allData();
    delivered.removeAll(nullptr);
    // Returning before the clear below leaves the array of an earlier run with its former plants.
    if (delivered.isEmpty()) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice, "no power plants in PowerArray node, abort");
        return;
    }

    if (!d->plants)
        d->plants = new std::vector<PowerPlant>;
    d->plants->clear();
    if (const QStringList *names = d->names.readOnlyData()) {
        // With plants A, B, A linked and the names B, A, the result is B, A, A, since a name takes
        // every plant that bears it. A name without a match adds nothing, and a name listed twice
        // adds its plants twice.
        for (const QString &name : *names) {
            const std::string wanted = name.toStdString();
            for (const PowerPlant *plant : qAsConst(delivered))
                if (plant->name() == wanted)
                    d->plants->push_back(*plant);
        }
    } else {
        for (const PowerPlant *plant : qAsConst(delivered))
            d->plants->push_back(*plant);
    }

    if (!d->powerArray)
        d->powerArray = velorinComposerModelLifetime::adopt(new PowerArray(d->plants));
    d->emitter.setData(d->powerArray);
}
