/*
 * Passes construction, copying and assignment of data objects down to jnxAbstractObject, along
 * with one private object per data object, allocated here or by the derived class.
 */
#include "jnxAbstractData.h"

jnxAbstractDataPrivate::jnxAbstractDataPrivate(jnxAbstractData *q) : jnxAbstractObjectPrivate(q) {}

jnxAbstractDataPrivate::jnxAbstractDataPrivate(const jnxAbstractDataPrivate &other) : jnxAbstractObjectPrivate(other) {}

jnxAbstractDataPrivate::~jnxAbstractDataPrivate() = default;

jnxAbstractData::jnxAbstractData(QObject *parent) : jnxAbstractObject(*new jnxAbstractDataPrivate(this), parent) {}

// The private object is cloned from other's instead of shared, so the two data objects do not use
// the same one.
jnxAbstractData::jnxAbstractData(const jnxAbstractData &other) : jnxAbstractObject(*new jnxAbstractDataPrivate(*other.d_func()), other) {}

jnxAbstractData::jnxAbstractData(jnxAbstractDataPrivate &dd, QObject *parent) : jnxAbstractObject(dd, parent) {}

jnxAbstractData::jnxAbstractData(jnxAbstractDataPrivate &dd, const jnxAbstractData &other) : jnxAbstractObject(dd, other) {}

jnxAbstractData::~jnxAbstractData() = default;

jnxAbstractData &jnxAbstractData::operator=(const jnxAbstractData &other)
{
    // Neither class adds a field at this level, so the base assignment is the whole copy.
    jnxAbstractObject::operator=(other);
    return *this;
}

void jnxAbstractData::update() {}
