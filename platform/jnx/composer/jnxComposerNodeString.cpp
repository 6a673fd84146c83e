/*
 * Emits the node's first value as text, run() copying it into a private field first so that the
 * address given to the emitter outlives the call.
 */
#include "jnxComposerNodeString.h"

#include "jnxComposerTransmitterEmitter.h"

class jnxComposerNodeStringPrivate
{
public:
    QString value{};
    jnxComposerTransmitterEmitter<QString> emitter;
};

jnxComposerNodeString::jnxComposerNodeString() : d(new jnxComposerNodeStringPrivate)
{
    appendEmitter(&d->emitter);
}

jnxComposerNodeString::~jnxComposerNodeString()
{
    delete d;
}

QString jnxComposerNodeString::type() const
{
    return QStringLiteral("string");
}

QString jnxComposerNodeString::titleHint() const
{
    return QStringLiteral("String");
}

QString jnxComposerNodeString::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("value") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeString::run()
{
    d->value = value();
    d->emitter.setData(&d->value);
}

QString jnxComposerNodeString::value() const
{
    // Unlike the numeric nodes, the text isn't trimmed, so surrounding spaces are kept; with no
    // value the result is an empty string.
    return values().value(0);
}
