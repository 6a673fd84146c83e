#include "jnxComposerNodeArrayScalar.h"

#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterReceiver.h"

class jnxComposerNodeArrayScalarPrivate
{
public:
    QVector<double> array;
    jnxComposerTransmitterReceiver<QVector<double>> input;
    jnxComposerTransmitterVariant size;
    jnxComposerTransmitterVariant value;
    jnxComposerTransmitterEmitter<QVector<double>> emitter;
};

jnxComposerNodeArrayScalar::jnxComposerNodeArrayScalar() : d(new jnxComposerNodeArrayScalarPrivate)
{
    appendReceiver(&d->input);
    appendReceiver(&d->size);
    appendReceiver(&d->value);
    appendEmitter(&d->emitter);
}

jnxComposerNodeArrayScalar::~jnxComposerNodeArrayScalar()
{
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
    QVector<double> *array = d->input.data();
    if (!array)
        array = &d->array;
    long long size = 0;
    if (jnxComposerScalar::read(d->size.variant(), size))
        array->resize(int(qMax(0LL, size)));
    double value = 0.0;
    if (jnxComposerScalar::read(d->value.variant(), value))
        array->fill(value);
    d->emitter.setData(array);
}
