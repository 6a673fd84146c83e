#include "jnxComposerNodeRemote.h"

#include "jnxComposerMemoryBudget.h"
#include "jnxComposerWriter.h"
#include "jnxLogger.h"

#include <QBuffer>

namespace {
// A document built and the reservation of its bytes, released with it.
struct jnxComposerRemoteDocument
{
    ~jnxComposerRemoteDocument() { jnxComposerMemoryBudget::release(this); }
    QDomDocument document;
};
} // namespace

class jnxComposerNodeRemotePrivate
{
public:
    // Builds the composite's document; null when the text or the budget
    // refuses it.
    std::shared_ptr<jnxComposerRemoteDocument> build(const QString &type) const;

    const jnxComposerSceneNodeComposite *composite = nullptr;
    bool asked = false;
    std::shared_ptr<jnxComposerRemoteDocument> built;
};

namespace {
// A device that keeps nothing of what is written to it but its size.
class jnxComposerSizeDevice : public QIODevice
{
public:
    qint64 written = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        written += size;
        return size;
    }
};
} // namespace

std::shared_ptr<jnxComposerRemoteDocument> jnxComposerNodeRemotePrivate::build(const QString &type) const
{
    const auto refuse = [&type](const QString &why) {
        jnxLog(256, QStringLiteral("The document of %1 node was not built: %2").arg(type, why));
        return nullptr;
    };
    // The text is measured first: neither it nor the document is made
    // before its bytes are reserved.
    jnxComposerSizeDevice size;
    size.open(QIODevice::WriteOnly);
    QString reason;
    if (!jnxComposerWriter::toText(composite, &size, reason))
        return refuse(reason);
    auto result = std::make_shared<jnxComposerRemoteDocument>();
    if (!jnxComposerMemoryBudget::reserve(result.get(), size.written * jnxComposerNodeRemote::bytesPerCharacter,
                                          QStringLiteral("document"), type))
        return nullptr;
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    if (!jnxComposerWriter::toText(composite, &text, reason))
        return refuse(reason);
    QString error;
    if (!result->document.setContent(QString::fromLatin1(text.data()), &error))
        return refuse(error);
    return result;
}

jnxComposerNodeRemote::jnxComposerNodeRemote() : d(new jnxComposerNodeRemotePrivate) {}

jnxComposerNodeRemote::~jnxComposerNodeRemote()
{
    delete d;
}

QString jnxComposerNodeRemote::type() const
{
    return QStringLiteral("remote");
}

void jnxComposerNodeRemote::setComposition(const jnxComposerSceneNodeComposite *composite)
{
    d->composite = composite;
    d->asked = false;
    d->built.reset();
}

std::shared_ptr<const QDomDocument> jnxComposerNodeRemote::composition() const
{
    if (d->composite && !d->asked) {
        d->asked = true;
        d->built = d->build(type());
    }
    if (!d->built)
        return nullptr;
    return std::shared_ptr<const QDomDocument>(d->built, &d->built->document);
}
