#include "jnxComposerNodeFile.h"

#include "jnxAbstractView.h"
#include "jnxAbstractViewFactory.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxReleaseAside.h"
#include "jnxXml.h"

class jnxComposerNodeFilePrivate
{
public:
    QString value{};
    QString content;
    bool hasContent = false;
    // The content was taken by capture(), not given.
    bool captured = false;
    bool followsView = false;
    jnxComposerTransmitterEmitter<QString> emitter;
};

jnxComposerNodeFile::jnxComposerNodeFile() : d(new jnxComposerNodeFilePrivate)
{
    appendEmitter(&d->emitter);
}

jnxComposerNodeFile::~jnxComposerNodeFile()
{
    // A view's content runs to hundreds of megabytes: the composition is
    // freed on the window thread, the content on the thread that frees
    // values aside.
    const int freedAside = 1 << 16;
    if (d->content.size() >= freedAside) {
        d->value = QString();
        jnxReleaseAside::release(d->content);
    }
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

namespace {
jnxAbstractView *viewNamed(const QString &name)
{
    return name.isEmpty() ? nullptr : jnxAbstractViewFactory::instance()->view(name);
}
} // namespace

void jnxComposerNodeFile::capture()
{
    jnxAbstractView *view = viewNamed(value());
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

void jnxComposerNodeFile::setFollowsView(bool follows)
{
    d->followsView = follows;
}

bool jnxComposerNodeFile::writeContent(const std::function<bool(const QByteArray &)> &write) const
{
    bool shown = false;
    if (const jnxAbstractView *view = d->followsView ? viewNamed(value()) : nullptr) {
        const bool written = view->writeContent([&](const QByteArray &piece) {
            if (piece.isEmpty())
                return true;
            shown = true;
            return write(piece);
        });
        if (!written)
            return false;
    }
    if (shown || !d->hasContent)
        return true;
    // In pieces: a long content costs no whole copy of itself.
    constexpr int pieceSize = 1 << 16;
    const QString &content = d->content;
    if (content.isEmpty())
        return write(QByteArray());
    for (int at = 0; at < content.size();) {
        const int size = jnxXmlPieceSize(content, at, pieceSize);
        if (!write(content.midRef(at, size).toUtf8()))
            return false;
        at += size;
    }
    return true;
}

qint64 jnxComposerNodeFile::contentSizeHint() const
{
    if (const jnxAbstractView *view = d->followsView ? viewNamed(value()) : nullptr) {
        const qint64 hint = view->contentSizeHint();
        if (hint > 0)
            return hint;
    }
    return d->hasContent ? d->content.size() : 0;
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
