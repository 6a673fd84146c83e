/*
 * Writes one entry into an array of reals in place and passes that same array on. run() first
 * checks that all three inputs can be read, then that the index fits, and only then touches the
 * array, so a refused run changes neither the array nor the emitter. The private object holds the
 * ports, and the constructor appends them in the order of the port numbers used by the labels.
 */
#include "jnxComposerNodeArrayScalarSet.h"

#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitterVector.h"
#include "jnxComposerTransmitterReceiverVector.h"
#include "jnxLogger.h"

class jnxComposerNodeArrayScalarSetPrivate
{
public:
    jnxComposerTransmitterReceiverVector<double> array;
    jnxComposerTransmitterVariant index;
    jnxComposerTransmitterVariant value;
    jnxComposerTransmitterEmitterVector<double> emitter;
};

jnxComposerNodeArrayScalarSet::jnxComposerNodeArrayScalarSet() : d(new jnxComposerNodeArrayScalarSetPrivate)
{
    appendReceiver(&d->array);
    appendReceiver(&d->index);
    appendReceiver(&d->value);
    appendEmitter(&d->emitter);
}

jnxComposerNodeArrayScalarSet::~jnxComposerNodeArrayScalarSet()
{
    delete d;
}

QString jnxComposerNodeArrayScalarSet::type() const
{
    return QStringLiteral("array_scalar_set");
}

QString jnxComposerNodeArrayScalarSet::inputLabelHint(int port) const
{
    switch (port) {
    case 0:
        return QStringLiteral("array");
    case 1:
        return QStringLiteral("index");
    case 2:
        return QStringLiteral("value");
    }
    return jnxComposerNodeLeaf::inputLabelHint(port);
}

QString jnxComposerNodeArrayScalarSet::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("array") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeArrayScalarSet::run()
{
    jnxContainerVector<double> *array = d->array.data();
    const QVariant &indexValue = d->index.variant();
    double number = 0.0, value = 0.0;
    // The index is read as a real here only to tell a missing input from one out of range; number
    // is not used again.
    if (!array || !jnxComposerScalar::read(indexValue, number) || !jnxComposerScalar::read(d->value.variant(), value)) {
        jnxLog(17, QStringLiteral("missing input in array_scalar_set node"));
        return;
    }
    long long index = 0;
    // With 3 entries, 0 to 2 pass while -1 and 3 are refused; an empty array refuses every index.
    if (!jnxComposerScalar::read(indexValue, index) || index < 0 || index >= array->count()) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "index" << jnxComposerScalar::text(indexValue)
                                      << "out of range in array_scalar_set node of size" << array->count();
        return;
    }
    (*array)[index] = value;
    // The emitter gets the input's own pointer, so other readers of that array see the new entry
    // too.
    d->emitter.setData(array);
}
