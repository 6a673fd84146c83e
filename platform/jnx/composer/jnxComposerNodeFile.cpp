#include "jnxComposerNodeFile.h"

#include "jnxComposerTransmitterEmitter.h"

class jnxComposerNodeFilePrivate
{
public:
    QString value{};
    jnxComposerTransmitterEmitter<QString> emitter;
};

jnxComposerNodeFile::jnxComposerNodeFile() : d(new jnxComposerNodeFilePrivate)
{
    appendEmitter(&d->emitter);
}

jnxComposerNodeFile::~jnxComposerNodeFile()
{
    delete d;
}

QString jnxComposerNodeFile::type() const
{
    return QStringLiteral("file");
}

QString jnxComposerNodeFile::titleHint() const
{
    return QStringLiteral("File");
}

QString jnxComposerNodeFile::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("value") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeFile::run()
{
    d->value = value();
    d->emitter.setData(&d->value);
}

QString jnxComposerNodeFile::value() const
{
    return values().value(0);
}
