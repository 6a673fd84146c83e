#include "jnxComposerNodeIncrement.h"

#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterVariant.h"

class jnxComposerNodeIncrementPrivate
{
public:
    long long result = 0;
    jnxComposerTransmitterEmitter<long long> emitter;
};

jnxComposerNodeIncrement::jnxComposerNodeIncrement() : jnxComposerNodeOperator(1), d(new jnxComposerNodeIncrementPrivate)
{
    appendEmitter(&d->emitter);
}

jnxComposerNodeIncrement::~jnxComposerNodeIncrement()
{
    delete d;
}

QString jnxComposerNodeIncrement::type() const
{
    return QStringLiteral("incr");
}

void jnxComposerNodeIncrement::run()
{
    double unused = 0.0;
    long long value = 0;
    if (!number(0, unused) || !jnxComposerScalar::read(input(0)->variant(), value))
        return;
    d->result = value + 1;
    d->emitter.setData(&d->result);
}
