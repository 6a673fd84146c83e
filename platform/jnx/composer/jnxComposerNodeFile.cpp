/*
 * Emits a string that is either the node's own value or a content kept in its place. The content
 * has one of three forms: text, ASCII bytes, or a view's drawing that is turned into bytes on
 * request; the setters switch form and clear the others. run() decides what the emitter shows, so
 * a changed content reaches receivers through it only at the next run. writeContent() streams the
 * content piece by piece and can take it from the live view named by the value instead.
 */
#include "jnxComposerNodeFile.h"

#include "jnxAbstractView.h"
#include "jnxAbstractViewFactory.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxReleaseAside.h"
#include "jnxXml.h"

#include <algorithm>
#include <limits>

class jnxComposerNodeFilePrivate
{
public:
    QString value{};
    // The content, held as ASCII bytes when given so.
    QString content;
    // Null, as opposed to empty, means that the bytes are not the form in use.
    QByteArray asciiContent;
    // A view's drawing kept for the content: its text is made when asked for.
    jnxAbstractView::Drawing drawn;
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
    // run() may leave value sharing its storage with content, so value is released aside as well;
    // otherwise the last reference to a long text could still be dropped here.
    if (d->content.size() >= freedAside || d->asciiContent.size() >= freedAside) {
        jnxReleaseAside::release(d->value);
        jnxReleaseAside::release(d->content);
        jnxReleaseAside::release(d->asciiContent);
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
    // A content kept as bytes becomes characters only for a receiver that
    // reads characters: those of many megabytes cost their time and memory.
    const auto readsBytes = [](const jnxComposerTransmitter *receiver) {
        return receiver->parentNode() && receiver->parentNode()->readsAsciiContent(receiver);
    };
    const QList<jnxComposerTransmitter *> receivers = d->emitter.receivers();
    // The check for no receivers is needed because all_of is true on an empty list, which would
    // blank the value with nobody reading bytes.
    const bool bytesOnly = (!d->asciiContent.isNull() || d->drawn) && !receivers.isEmpty()
        && std::all_of(receivers.begin(), receivers.end(), readsBytes);
    // When all receivers read bytes the emitted string is left empty; emitsContent() still
    // recognises it, since it compares the address and not the text.
    d->value = !d->hasContent ? value() : bytesOnly ? QString() : content();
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
    // A missing view or an empty text leaves the earlier content in place; recapture() clears
    // first, so there the same case ends with no content.
    const QString text = view->content();
    if (text.isEmpty())
        return;
    setContent(text);
    // Set after setContent(), which resets the flag.
    d->captured = true;
}

void jnxComposerNodeFile::recapture()
{
    // Content that was given is never replaced by the view's; only captured content, or none, is
    // taken anew.
    if (d->hasContent && !d->captured)
        return;
    clearContent();
    capture();
}

QString jnxComposerNodeFile::content() const
{
    // The drawing's bytes are read as UTF-8, whereas bytes given as ASCII are widened one to one.
    if (d->drawn)
        return QString::fromUtf8(asciiContent());
    return d->asciiContent.isNull() ? d->content : QString::fromLatin1(d->asciiContent);
}

int jnxComposerNodeFile::contentSize() const
{
    // For a drawing this is its size hint, cut to the int range, and not a measured length; for
    // text it counts UTF-16 units, not bytes.
    if (d->drawn)
        return int(std::min<qint64>(d->drawn.sizeHint, std::numeric_limits<int>::max()));
    return d->asciiContent.isNull() ? d->content.size() : d->asciiContent.size();
}

QByteArray jnxComposerNodeFile::asciiContent() const
{
    // Null when the content is held as text. A drawing is written out afresh on each call, so
    // callers should keep the result rather than ask twice.
    if (!d->drawn)
        return d->asciiContent;
    QByteArray text;
    text.reserve(int(std::min<qint64>(d->drawn.sizeHint, std::numeric_limits<int>::max() / 2)));
    d->drawn.write([&text](const QByteArray &piece) {
        text += piece;
        return true;
    });
    return text;
}

bool jnxComposerNodeFile::emitsContent(const QString *value) const
{
    return d->hasContent && value == &d->value;
}

void jnxComposerNodeFile::setFollowsView(bool follows)
{
    d->followsView = follows;
}

bool jnxComposerNodeFile::writeContent(const std::function<bool(const QByteArray &)> &write) const
{
    if (d->drawn)
        return d->drawn.write(write);
    // Tells whether the view gave any bytes. Empty pieces are swallowed and do not count, so a
    // view with nothing to show falls back to the kept content.
    bool shown = false;
    if (const jnxAbstractView *view = d->followsView ? viewNamed(value()) : nullptr) {
        const bool written = view->writeContent([&](const QByteArray &piece) {
            if (piece.isEmpty())
                return true;
            shown = true;
            return write(piece);
        });
        // A failed write ends here without the fallback, since some of the view's pieces may
        // already have gone out.
        if (!written)
            return false;
    }
    if (shown || !d->hasContent)
        return true;
    // In pieces: a long content costs no whole copy of itself.
    constexpr int pieceSize = 1 << 16;
    const QByteArray &ascii = d->asciiContent;
    if (!ascii.isNull()) {
        // An empty content still makes one call with an empty piece, while a node without content
        // makes none, so the writer can tell them apart.
        if (ascii.isEmpty())
            return write(QByteArray());
        // A content of 150000 bytes goes out as pieces of 65536, 65536 and 18928.
        for (int at = 0; at < ascii.size(); at += pieceSize)
            if (!write(ascii.mid(at, pieceSize)))
                return false;
        return true;
    }
    const QString &content = d->content;
    if (content.isEmpty())
        return write(QByteArray());
    for (int at = 0; at < content.size();) {
        // Each piece is converted to UTF-8 on its own, so a cut must not part a surrogate pair,
        // and the size must be positive for the loop to end.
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
        // A hint of 0 or less counts as unknown and gives way to the size of the kept content.
        if (hint > 0)
            return hint;
    }
    if (d->drawn)
        return d->drawn.sizeHint;
    return d->hasContent ? contentSize() : 0;
}

void jnxComposerNodeFile::setContent(const QString &content)
{
    d->content = content;
    d->asciiContent = QByteArray();
    d->drawn = {};
    d->hasContent = true;
    d->captured = false;
}

void jnxComposerNodeFile::setContent(const QByteArray &ascii)
{
    d->content = QString();
    d->asciiContent = ascii;
    d->drawn = {};
    d->hasContent = true;
    d->captured = false;
}

void jnxComposerNodeFile::setContent(const jnxAbstractView::Drawing &drawn)
{
    // An empty drawing changes nothing, not even the content held before.
    if (!drawn)
        return;
    clearContent();
    d->drawn = drawn;
    d->hasContent = true;
    // A drawing counts as captured, so recapture() may replace it.
    d->captured = true;
}

void jnxComposerNodeFile::clearContent()
{
    d->content.clear();
    d->asciiContent = QByteArray();
    d->drawn = {};
    d->hasContent = false;
    d->captured = false;
}

bool jnxComposerNodeFile::hasContent() const
{
    return d->hasContent;
}
