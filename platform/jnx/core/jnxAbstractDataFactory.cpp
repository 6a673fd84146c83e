/*
 * Maps identifiers to creator functions in two separate tables, one for data types and one for
 * readers. Registration fills the tables, and creation and the listing calls read them, all under
 * one mutex. An object is made by looking its creator up and then calling it.
 */
#include "jnxAbstractDataFactory.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

class jnxAbstractDataFactoryPrivate
{
public:
    struct ReaderEntry
    {
        // Stays null in the default entry that a lookup of an unknown reader returns, which is how
        // reader() detects one.
        jnxAbstractDataFactory::jnxDataReaderCreator creator = nullptr;
        QStringList handled;
    };
    mutable QMutex mutex;
    QMap<QString, jnxAbstractDataFactory::jnxDataCreator> dataTypes;
    QMap<QString, ReaderEntry> readers;
};

jnxAbstractDataFactory::jnxAbstractDataFactory() : d(new jnxAbstractDataFactoryPrivate) {}

jnxAbstractDataFactory::~jnxAbstractDataFactory()
{
    delete d;
}

jnxAbstractDataFactory *jnxAbstractDataFactory::instance()
{
    // Built on the first call; C++ makes that initialization happen once even when threads race to
    // it.
    static jnxAbstractDataFactory factory;
    return &factory;
}

bool jnxAbstractDataFactory::registerDataType(const QString &identifier, jnxDataCreator creator)
{
    QMutexLocker lock(&d->mutex);
    // The first registration of an identifier stays: a second one returns false and changes
    // nothing.
    if (!creator || identifier.isEmpty() || d->dataTypes.contains(identifier))
        return false;
    d->dataTypes.insert(identifier, creator);
    return true;
}

bool jnxAbstractDataFactory::registerDataReaderType(const QString &identifier, const QStringList &handled,
                                                    jnxDataReaderCreator creator)
{
    QMutexLocker lock(&d->mutex);
    if (!creator || identifier.isEmpty() || d->readers.contains(identifier))
        return false;
    d->readers.insert(identifier, {creator, handled});
    return true;
}

jnxAbstractData *jnxAbstractDataFactory::create(const QString &identifier) const
{
    jnxDataCreator creator;
    {
        // Held for the lookup only. The creator runs after the unlock, so it may call the factory
        // itself; this mutex is not recursive, and locking it again in the same thread would
        // deadlock.
        QMutexLocker lock(&d->mutex);
        creator = d->dataTypes.value(identifier, nullptr);
    }
    return creator ? creator() : nullptr;
}

jnxAbstractDataReader *jnxAbstractDataFactory::reader(const QString &identifier) const
{
    jnxDataReaderCreator creator;
    {
        QMutexLocker lock(&d->mutex);
        creator = d->readers.value(identifier).creator;
    }
    return creator ? creator() : nullptr;
}

QStringList jnxAbstractDataFactory::dataTypes() const
{
    QMutexLocker lock(&d->mutex);
    // In ascending order of identifier, as QMap sorts its keys, not in order of registration.
    return d->dataTypes.keys();
}

QStringList jnxAbstractDataFactory::dataReaderTypes() const
{
    QMutexLocker lock(&d->mutex);
    return d->readers.keys();
}

QStringList jnxAbstractDataFactory::handled(const QString &readerIdentifier) const
{
    QMutexLocker lock(&d->mutex);
    // An unknown reader gives an empty list, just like one registered with nothing handled.
    return d->readers.value(readerIdentifier).handled;
}
