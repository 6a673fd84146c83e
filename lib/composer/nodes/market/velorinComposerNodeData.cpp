/*
 * Gathers up to seven upstream model objects into one velorinData and emits it. Each run passes
 * every input through store(), which pairs the input with its link and its setter, so the data set
 * and the links always name the same objects. The data set is created by the first run and reused
 * by later ones, and an input left empty does not stop a run.
 */
#include "velorinComposerNodeData.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"

#include <QThread>

namespace {
// Stores the input's object in the data set when the input has one. An
// input without one leaves the data set's pointer as it was, unless that
// object has been deleted since: then the data set lets go of it.
template <typename T>
void store(jnxComposerTransmitterReceiver<T> &input, velorinComposerModelLifetime::Link<T> &link, velorinData *data,
           void (velorinData::*setter)(const T *))
{
    // A present object is set again on every run, even when it is the one already held.
    if (const T *object = input.data()) {
        link.set(object);
        (data->*setter)(object);
    } else if (link.died()) {
        // Clearing the link makes died() false from then on, so the setter gets null once and not
        // on each later run.
        link.set(nullptr);
        (data->*setter)(nullptr);
    }
}
} // namespace

class velorinComposerNodeDataPrivate
{
public:
    // Owned here; null until the first run.
    velorinData *data = nullptr;
    // The objects that data points at.
    velorinComposerModelLifetime::Link<Spot> spotUsed;
    velorinComposerModelLifetime::Link<Emission> emissionUsed;
    velorinComposerModelLifetime::Link<Wealth> wealthUsed;
    velorinComposerModelLifetime::Link<Control> controlUsed;
    velorinComposerModelLifetime::Link<Utility> utilityUsed;
    velorinComposerModelLifetime::Link<Tax> taxUsed;
    velorinComposerModelLifetime::Link<PowerArray> powerArrayUsed;
    // The node's thread, to which the data set made on the evaluation
    // thread belongs.
    QThread *thread = QThread::currentThread();
    jnxComposerTransmitterReceiver<Spot> spot;
    jnxComposerTransmitterReceiver<Emission> emission;
    jnxComposerTransmitterReceiver<Wealth> wealth;
    jnxComposerTransmitterReceiver<Control> control;
    jnxComposerTransmitterReceiver<Utility> utility;
    jnxComposerTransmitterReceiver<Tax> tax;
    jnxComposerTransmitterReceiver<PowerArray> powerArray;
    jnxComposerTransmitterEmitter<velorinData> emitter;
};

velorinComposerNodeData::velorinComposerNodeData() : d(new velorinComposerNodeDataPrivate)
{
    velorinComposerNodeCommon::attach(
        this, {&d->spot, &d->emission, &d->wealth, &d->control, &d->utility, &d->tax, &d->powerArray},
        {&d->spot, &d->emission, &d->wealth, &d->control, &d->utility, &d->tax, &d->powerArray}, {&d->emitter});
}

velorinComposerNodeData::~velorinComposerNodeData()
{
    // The data set comes from a plain new and was never adopted, so there is no token to release.
    delete d->data;
    delete d;
}

QString velorinComposerNodeData::type() const
{
    return QStringLiteral("velorinData");
}

QString velorinComposerNodeData::titleHint() const
{
    return QStringLiteral("Data");
}

QString velorinComposerNodeData::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"Spot", "Emission", "Wealth", "Control", "Utility", "Tax", "PowerArray"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeData::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Data"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeData::run()
{
    if (!d->data) {
        d->data = new velorinData;
        // Qt lets an object be moved only from the thread it currently lives in. Right after its
        // creation that is the thread executing run(), so the move belongs here and not in a later
        // run.
        d->data->moveToThread(d->thread);
    }
    // T is deduced from the input, the link and the setter alike, so pairing an input with the
    // link or setter of another type does not compile.
    store(d->spot, d->spotUsed, d->data, &velorinData::setSpot);
    store(d->emission, d->emissionUsed, d->data, &velorinData::setEmission);
    store(d->wealth, d->wealthUsed, d->data, &velorinData::setWealth);
    store(d->control, d->controlUsed, d->data, &velorinData::setControl);
    store(d->utility, d->utilityUsed, d->data, &velorinData::setUtility);
    store(d->tax, d->taxUsed, d->data, &velorinData::setTax);
    store(d->powerArray, d->powerArrayUsed, d->data, &velorinData::setPowerArray);
    // Emitted even when some inputs have never had an object, so a reader may meet a partly filled
    // data set.
    d->emitter.setData(d->data);
}
