#include "jnxComposerNodeArrayScalarSet.h"

#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterReceiver.h"
#include "jnxLogger.h"

class jnxComposerNodeArrayScalarSetPrivate
{
public:
    jnxComposerTransmitterReceiver<QVector<double>> array;
    jnxComposerTransmitterVariant index;
    jnxComposerTransmitterVariant value;
    jnxComposerTransmitterEmitter<QVector<double>> emitter;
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
    QVector<double> *array = d->array.data();
    long long index = 0;
    double value = 0.0;
    if (!array || !jnxComposerScalar::read(d->index.variant(), index) || !jnxComposerScalar::read(d->value.variant(), value)) {
        jnxLog(17, QStringLiteral("missing input in array_scalar_set node"));
        return;
    }
    if (index < 0 || index >= array->size()) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "index" << index << "out of range in array_scalar_set node of size" << array->size();
        return;
    }
    (*array)[int(index)] = value;
    d->emitter.setData(array);
}
