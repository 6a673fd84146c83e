/*
 * Emits the node's values together as one list, where the other data nodes take just the first;
 * run() refreshes a private copy and hands the emitter its address.
 */
#include "jnxComposerNodeStringList.h"

#include "jnxComposerTransmitterEmitter.h"

class jnxComposerNodeStringListPrivate
{
public:
    QStringList value{};
    jnxComposerTransmitterEmitter<QStringList> emitter;
};

jnxComposerNodeStringList::jnxComposerNodeStringList() : d(new jnxComposerNodeStringListPrivate)
{
    appendEmitter(&d->emitter);
}

jnxComposerNodeStringList::~jnxComposerNodeStringList()
{
    delete d;
}

QString jnxComposerNodeStringList::type() const
{
    return QStringLiteral("stringList");
}

QString jnxComposerNodeStringList::titleHint() const
{
    return QStringLiteral("String list");
}

QString jnxComposerNodeStringList::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("value") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeStringList::run()
{
    d->value = value();
    d->emitter.setData(&d->value);
}

QStringList jnxComposerNodeStringList::value() const
{
    // Entries keep their order, blanks and duplicates, and a node without values gives an empty
    // list, which run() still emits.
    return values();
}
