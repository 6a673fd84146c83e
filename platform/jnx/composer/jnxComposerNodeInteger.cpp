#include "jnxComposerNodeInteger.h"

#include "jnxComposerTransmitterEmitter.h"

class jnxComposerNodeIntegerPrivate
{
public:
    long long value{};
    jnxComposerTransmitterEmitter<long long> emitter;
};

jnxComposerNodeInteger::jnxComposerNodeInteger() : d(new jnxComposerNodeIntegerPrivate)
{
    appendEmitter(&d->emitter);
}

jnxComposerNodeInteger::~jnxComposerNodeInteger()
{
    delete d;
}

QString jnxComposerNodeInteger::type() const
{
    return QStringLiteral("integer");
}

QString jnxComposerNodeInteger::titleHint() const
{
    return QStringLiteral("Integer");
}

QString jnxComposerNodeInteger::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("value") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeInteger::run()
{
    d->value = value();
    d->emitter.setData(&d->value);
}

long long jnxComposerNodeInteger::value() const
{
    const QString text = values().value(0).trimmed();
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    return ok ? v : static_cast<long long>(text.toDouble());
}
