#pragma once

#include <QVariant>

class jnxAbstractObject;

// Type-erased copies of port values, keyed by the metatype id of a pointer
// form. Port types register their copy functions here (jnxComposerPortType);
// loops use them to keep the values handed back into their loop variables in
// storage they own. Thread-safe.
class jnxComposerValueCopier
{
public:
    typedef void *(*Create)(const void *source);
    typedef void (*Assign)(void *target, const void *source);
    typedef void (*Destroy)(void *value);
    typedef jnxAbstractObject *(*Object)(void *value);
    typedef qint64 (*Bytes)(const void *value);

    static void registerType(int pointerTypeId, Create create, Assign assign, Destroy destroy, Object object,
                             Bytes bytes);
    static bool isRegistered(int pointerTypeId);
    // True when value holds a value: valid, and not a null pointer of a
    // registered type.
    static bool hasValue(const QVariant &value);

    // Copies the value that source points at into owned: the first call makes
    // a new value (owned then holds a pointer of the same type), later calls
    // with an owned value of that type assign onto it, so owned keeps its
    // address. False (owned unchanged) when source holds no registered
    // pointer or a null pointer.
    static bool copy(const QVariant &source, QVariant &owned);
    // True when a and b hold the same registered pointer (not null).
    static bool holdsSame(const QVariant &a, const QVariant &b);
    // About what a copy of the value holds, in bytes; 0 for no value or a
    // type without copy functions.
    static qint64 bytes(const QVariant &value);
    // Deletes the value owned points at and clears owned.
    static void release(QVariant &owned);
    // The value as a framework object, or null for other types.
    static jnxAbstractObject *object(const QVariant &value);
};
