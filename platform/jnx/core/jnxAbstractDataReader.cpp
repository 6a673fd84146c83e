/*
 * Gives data readers their defaults: a reader handles no formats and fails each read until a
 * subclass overrides both. Construction allocates this class's private record, or passes on one
 * made by a subclass, and hands it to jnxAbstractObject, which deletes it in the end.
 */
#include "jnxAbstractDataReader.h"

jnxAbstractDataReaderPrivate::jnxAbstractDataReaderPrivate(jnxAbstractDataReader *q) : jnxAbstractObjectPrivate(q) {}

jnxAbstractDataReaderPrivate::jnxAbstractDataReaderPrivate(const jnxAbstractDataReaderPrivate &other) : jnxAbstractObjectPrivate(other) {}

jnxAbstractDataReaderPrivate::~jnxAbstractDataReaderPrivate() = default;

jnxAbstractDataReader::jnxAbstractDataReader(QObject *parent) : jnxAbstractObject(*new jnxAbstractDataReaderPrivate(this), parent) {}

// The copied record has a null back pointer until the jnxAbstractObject constructor sets it to
// this object.
jnxAbstractDataReader::jnxAbstractDataReader(const jnxAbstractDataReader &other) : jnxAbstractObject(*new jnxAbstractDataReaderPrivate(*other.d_func()), other) {}

jnxAbstractDataReader::jnxAbstractDataReader(jnxAbstractDataReaderPrivate &dd, QObject *parent) : jnxAbstractObject(dd, parent) {}

jnxAbstractDataReader::jnxAbstractDataReader(jnxAbstractDataReaderPrivate &dd, const jnxAbstractDataReader &other) : jnxAbstractObject(dd, other) {}

jnxAbstractDataReader::~jnxAbstractDataReader() = default;

// Assignment carries the object name; the parent and private record stay.
jnxAbstractDataReader &jnxAbstractDataReader::operator=(const jnxAbstractDataReader &other)
{
    jnxAbstractObject::operator=(other);
    return *this;
}

QStringList jnxAbstractDataReader::handled() const
{
    return QStringList();
}

bool jnxAbstractDataReader::read(const QString &)
{
    return false;
}
