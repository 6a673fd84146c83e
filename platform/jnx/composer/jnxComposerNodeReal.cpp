/*
 * Parses the node's value text as a double and emits it, run() storing the result in a private
 * field whose address the emitter receives.
 */
#include "jnxComposerNodeReal.h"

#include "jnxComposerTransmitterEmitter.h"

class jnxComposerNodeRealPrivate
{
public:
    double value{};
    jnxComposerTransmitterEmitter<double> emitter;
};

jnxComposerNodeReal::jnxComposerNodeReal() : d(new jnxComposerNodeRealPrivate)
{
    appendEmitter(&d->emitter);
}

jnxComposerNodeReal::~jnxComposerNodeReal()
{
    delete d;
}

QString jnxComposerNodeReal::type() const
{
    return QStringLiteral("real");
}

QString jnxComposerNodeReal::titleHint() const
{
    return QStringLiteral("Real");
}

QString jnxComposerNodeReal::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("value") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeReal::run()
{
    d->value = value();
    d->emitter.setData(&d->value);
}

double jnxComposerNodeReal::value() const
{
    // No success flag is asked for, so missing or unreadable text can't be told from a real 0: "
    // 2.5 " gives 2.5, while "2,5" gives 0.
    return values().value(0).trimmed().toDouble();
}
