#pragma once

#include <QString>
#include <QStringList>

class jnxAbstractProcess;

// The one process factory. Processes are registered by identifier with a
// create function and the name of the abstract interface they implement.
// Thread-safe: compositions create processes on their evaluation thread.
class jnxAbstractProcessFactory
{
public:
    typedef jnxAbstractProcess *(*jnxProcessCreator)();

    static jnxAbstractProcessFactory *instance();

    // False (and nothing changes) when the identifier is already registered
    // or the create function is null.
    bool registerProcessType(const QString &identifier, jnxProcessCreator creator, const QString &abstractType);
    // A new process owned by the caller; null for an unknown identifier.
    jnxAbstractProcess *create(const QString &identifier) const;
    bool isRegistered(const QString &identifier) const;
    // Identifiers registered with this abstract type, sorted.
    QStringList implementations(const QString &abstractType) const;
    // The abstract type given at registration; "" for an unknown identifier.
    QString abstractType(const QString &identifier) const;

private:
    jnxAbstractProcessFactory();
    ~jnxAbstractProcessFactory();
    class jnxAbstractProcessFactoryPrivate *d;
};
