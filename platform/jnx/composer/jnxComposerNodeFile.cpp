#include "jnxComposerNodeFile.h"

#include "jnxAbstractView.h"
#include "jnxAbstractViewFactory.h"
#include "jnxComposerTransmitterEmitter.h"

class jnxComposerNodeFilePrivate
{
public:
    QString value{};
    QString content;
    bool hasContent = false;
    // The content was taken by capture(), not given.
    bool captured = false;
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
    d->value = d->hasContent ? d->content : value();
    d->emitter.setData(&d->value);
}

QString jnxComposerNodeFile::value() const
{
    return values().value(0);
}

void jnxComposerNodeFile::capture()
{
    const QString name = value();
    jnxAbstractView *view = name.isEmpty() ? nullptr : jnxAbstractViewFactory::instance()->view(name);
    if (!view)
        return;
    const QString text = view->content();
    if (text.isEmpty())
        return;
    setContent(text);
    d->captured = true;
}

void jnxComposerNodeFile::recapture()
{
    if (d->hasContent && !d->captured)
        return;
    clearContent();
    capture();
}

QString jnxComposerNodeFile::content() const
{
    return d->content;
}

void jnxComposerNodeFile::setContent(const QString &content)
{
    d->content = content;
    d->hasContent = true;
    d->captured = false;
}

void jnxComposerNodeFile::clearContent()
{
    d->content.clear();
    d->hasContent = false;
    d->captured = false;
}

bool jnxComposerNodeFile::hasContent() const
{
    return d->hasContent;
}
