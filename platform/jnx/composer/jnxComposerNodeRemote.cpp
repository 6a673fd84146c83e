#include "jnxComposerNodeRemote.h"

#include "jnxComposerMemoryBudget.h"
#include "jnxComposerWriter.h"
#include "jnxLogger.h"

#include <QBuffer>

class jnxComposerNodeRemotePrivate
{
public:
    ~jnxComposerNodeRemotePrivate() { jnxComposerMemoryBudget::release(this); }

    // Builds document; false when the text or the budget refuses it.
    bool build(const QString &type);

    const jnxComposerSceneNodeComposite *composite = nullptr;
    bool built = false;
    QDomDocument document;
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

bool jnxComposerNodeRemotePrivate::build(const QString &type)
{
    const auto refuse = [&type](const QString &why) {
        jnxLog(256, QStringLiteral("The document of %1 node was not built: %2").arg(type, why));
        return false;
    };
    // The text is measured first: neither it nor the document is made
    // before its bytes are reserved.
    jnxComposerSizeDevice size;
    size.open(QIODevice::WriteOnly);
    QString reason;
    if (!jnxComposerWriter::toText(composite, &size, reason))
        return refuse(reason);
    if (!jnxComposerMemoryBudget::reserve(this, size.written * jnxComposerNodeRemote::bytesPerCharacter,
                                          QStringLiteral("document"), type))
        return false;
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    if (!jnxComposerWriter::toText(composite, &text, reason))
        return refuse(reason);
    QString error;
    if (!document.setContent(QString::fromLatin1(text.data()), &error))
        return refuse(error);
    return true;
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
    d->built = false;
    d->document.clear();
    jnxComposerMemoryBudget::release(d);
}

QDomDocument jnxComposerNodeRemote::composition() const
{
    if (d->composite && !d->built) {
        d->built = true;
        if (!d->build(type())) {
            d->document.clear();
            jnxComposerMemoryBudget::release(d);
        }
    }
    return d->document;
}
