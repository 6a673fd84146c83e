/*
 * Sizes and fills an array of reals, then publishes it. run() first picks the array to work on,
 * then reads the fill value, then applies the size, and fills last if that is still needed. Each
 * refusal returns before the emitter is set. A linked array is worked on directly, so its owner
 * sees the changes too.
 */
#include "jnxComposerNodeArrayScalar.h"

#include "jnxComposerMemoryBudget.h"
#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitterVector.h"
#include "jnxComposerTransmitterReceiverVector.h"
#include "jnxLogger.h"

#include <new>

class jnxComposerNodeArrayScalarPrivate
{
public:
    // Used when no array is linked; it persists between runs, so without a size input it keeps its
    // last size.
    jnxContainerVector<double> array;
    jnxComposerTransmitterReceiverVector<double> input;
    jnxComposerTransmitterVariant size;
    jnxComposerTransmitterVariant value;
    jnxComposerTransmitterEmitterVector<double> emitter;
};

jnxComposerNodeArrayScalar::jnxComposerNodeArrayScalar() : d(new jnxComposerNodeArrayScalarPrivate)
{
    // By reference, so that run() gets the linked array itself to change.
    d->input.setDataTransmission(jnxComposerTransmitter::ByReference);
    // The order of these calls fixes the port indexes, which inputLabelHint() and run() rely on.
    appendReceiver(&d->input);
    appendReceiver(&d->size);
    appendReceiver(&d->value);
    appendEmitter(&d->emitter);
}

jnxComposerNodeArrayScalar::~jnxComposerNodeArrayScalar()
{
    jnxComposerMemoryBudget::release(this);
    delete d;
}

QString jnxComposerNodeArrayScalar::type() const
{
    return QStringLiteral("array_scalar");
}

QString jnxComposerNodeArrayScalar::inputLabelHint(int port) const
{
    switch (port) {
    case 0:
        return QStringLiteral("array");
    case 1:
        return QStringLiteral("size");
    case 2:
        return QStringLiteral("value");
    }
    return jnxComposerNodeLeaf::inputLabelHint(port);
}

QString jnxComposerNodeArrayScalar::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("array") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeArrayScalar::run()
{
    jnxContainerVector<double> *array = d->input.data();
    if (!array)
        array = &d->array;
    double value = 0.0;
    // fill stays true only while the entries still have to be written with value.
    bool fill = jnxComposerScalar::read(d->value.variant(), value);
    const QVariant &sizeValue = d->size.variant();
    double number = 0.0;
    // Reading as a real tells whether there is a size at all; without one the array keeps its
    // length. The second read, as a whole number, decides whether that size is accepted.
    if (jnxComposerScalar::read(sizeValue, number)) {
        long long size = 0;
        if (!jnxComposerScalar::read(sizeValue, size) || size < 0 || size > jnxComposerScalar::maximumSize) {
            if (jnxLogger::instance()->level() <= 17)
                jnxLogEngine(17).stream() << "Size" << jnxComposerScalar::text(sizeValue)
                                          << "refused in array_scalar node: a size from 0 to"
                                          << jnxComposerScalar::maximumSize << "is expected";
            return;
        }
        // Reserved before any allocation: 1000 entries ask for 8000 bytes. A refusal leaves the
        // array as it was.
        if (!jnxComposerMemoryBudget::reserve(this, size * qint64(sizeof(double)), QStringLiteral("array"), type()))
            return;
        try {
            // A new size and a value: the entries are written once.
            if (fill && array->count() != size) {
                *array = jnxContainerVector<double>(size, value);
                // An array of 3 with size 5 and value 2 is made anew as five 2s, so the fill below
                // is skipped. With size 3 it is kept and filled below.
                fill = false;
            } else {
                array->resize(size);
            }
        } catch (const std::bad_alloc &) {
            if (jnxLogger::instance()->level() <= 17)
                jnxLogEngine(17).stream() << "Not enough memory for" << size << "values in array_scalar node";
            return;
        }
    }
    if (fill)
        array->fill(value);
    // Passes on the linked array itself when there is one, not the node's own.
    d->emitter.setData(array);
}
