/*
 * Maps identifiers to create functions and abstract type names, in one table behind one mutex.
 * Registration fills the table, create() looks a function up and calls it, and the other queries
 * read what registration stored.
 */
#include "jnxAbstractProcessFactory.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

class jnxAbstractProcessFactoryPrivate
{
public:
    struct Entry
    {
        jnxAbstractProcessFactory::jnxProcessCreator creator = nullptr;
        QString abstractType;
    };
    mutable QMutex mutex;
    // QMap keeps its keys in order, which is what sorts the result of implementations().
    QMap<QString, Entry> entries;
};

jnxAbstractProcessFactory::jnxAbstractProcessFactory() : d(new jnxAbstractProcessFactoryPrivate) {}

jnxAbstractProcessFactory::~jnxAbstractProcessFactory()
{
    delete d;
}

jnxAbstractProcessFactory *jnxAbstractProcessFactory::instance()
{
    // Built on the first call; C++ makes this initialisation happen once even when threads race
    // for it.
    static jnxAbstractProcessFactory factory;
    return &factory;
}

bool jnxAbstractProcessFactory::registerProcessType(const QString &identifier, jnxProcessCreator creator,
                                                    const QString &abstractType)
{
    QMutexLocker lock(&d->mutex);
    // Check and insert share one lock, so of two threads registering the same identifier exactly
    // one succeeds.
    if (!creator || identifier.isEmpty() || d->entries.contains(identifier))
        return false;
    d->entries.insert(identifier, {creator, abstractType});
    return true;
}

jnxAbstractProcess *jnxAbstractProcessFactory::create(const QString &identifier) const
{
    jnxProcessCreator creator = nullptr;
    {
        // The lock ends with this block, before the create function runs. That function may thus
        // use the factory itself, which would deadlock on this non-recursive mutex if it were
        // still held.
        QMutexLocker lock(&d->mutex);
        auto it = d->entries.constFind(identifier);
        if (it == d->entries.constEnd())
            return nullptr;
        creator = it->creator;
    }
    return creator();
}

bool jnxAbstractProcessFactory::isRegistered(const QString &identifier) const
{
    QMutexLocker lock(&d->mutex);
    return d->entries.contains(identifier);
}

QStringList jnxAbstractProcessFactory::implementations(const QString &abstractType) const
{
    QMutexLocker lock(&d->mutex);
    QStringList result;
    for (auto it = d->entries.constBegin(); it != d->entries.constEnd(); ++it)
        if (it->abstractType == abstractType)
            result << it.key();
    return result;
}

QString jnxAbstractProcessFactory::abstractType(const QString &identifier) const
{
    QMutexLocker lock(&d->mutex);
    return d->entries.value(identifier).abstractType;
}
