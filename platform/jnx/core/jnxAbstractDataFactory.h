#pragma once

#include <QString>
#include <QStringList>

class jnxAbstractData;
class jnxAbstractDataReader;

// The one data factory: data types and data readers by identifier.
// Thread-safe. Duplicate identifiers are refused (false).
class jnxAbstractDataFactory
{
public:
    typedef jnxAbstractData *(*jnxDataCreator)();
    typedef jnxAbstractDataReader *(*jnxDataReaderCreator)();

    static jnxAbstractDataFactory *instance();

    bool registerDataType(const QString &identifier, jnxDataCreator creator);
    bool registerDataReaderType(const QString &identifier, const QStringList &handled, jnxDataReaderCreator creator);

    // New objects owned by the caller; null for an unknown identifier.
    jnxAbstractData *create(const QString &identifier) const;
    jnxAbstractDataReader *reader(const QString &identifier) const;

    QStringList dataTypes() const;
    QStringList dataReaderTypes() const;
    // The formats given when the reader was registered.
    QStringList handled(const QString &readerIdentifier) const;

private:
    jnxAbstractDataFactory();
    ~jnxAbstractDataFactory();
    class jnxAbstractDataFactoryPrivate *d;
};
