#pragma once

#include "jnxComposerValueCopier.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <type_traits>

class jnxAbstractObject;

// How a value type T travels through ports. Every port value type is declared
// to Qt's metatype system twice: the value form (the port's data type) and the
// pointer form (the type of the QVariant a port publishes), each under its
// exact name as an id of its own (QMetaType::typeName() gives the name back,
// blanks included). A type becomes a port type with
// JNX_COMPOSER_PORT_TYPE(T, "ValueName", "PointerName") at global scope, in a
// header seen by every user of the type (for a type whose name holds a comma,
// declare a typedef first).
//
// copy(), assign() and destroy() make and refresh the copies that receivers,
// variant ports and loops own, bytes() tells about what a copy holds: framework objects (jnxAbstractObject) are copied
// with clone(), other types with their copy constructor; both are refreshed by
// assignment. A specialisation may override them (QVector copies element-wise).
template <typename T>
struct jnxComposerPortType;

// What a value holds, about: its object, and the elements of a vector
// without what they refer to.
template <typename T>
qint64 jnxComposerValueBytes(const T &)
{
    return qint64(sizeof(T));
}
template <typename U>
qint64 jnxComposerValueBytes(const QVector<U> &value)
{
    return qint64(sizeof(value)) + value.size() * qint64(sizeof(U));
}

template <typename T>
struct jnxComposerPortTypeBase
{
    static constexpr bool isObject = std::is_base_of<jnxAbstractObject, T>::value;

    static T *copy(const T &source)
    {
        if constexpr (isObject)
            return static_cast<T *>(source.clone());
        else
            return new T(source);
    }
    static void assign(T &target, const T &source) { target = source; }
    static void destroy(T *value) { delete value; }
    // What a copy holds, about.
    static qint64 bytes(const T &value) { return jnxComposerValueBytes(value); }

    static jnxAbstractObject *object(T *value)
    {
        if constexpr (isObject)
            return value;
        else
            return nullptr;
    }

    // Registers a value-form name as a type of its own: the name is kept
    // exactly as given (not normalised, never an alias of another name), so
    // QMetaType::typeName() of the id gives it back. Abstract and
    // non-copyable types only get an id.
    static int registerValue(const char *name)
    {
        if constexpr (std::is_abstract<T>::value || !std::is_copy_constructible<T>::value) {
            return QMetaType::registerNormalizedType(
                QByteArray(name), [](void *) {}, [](void *where, const void *) -> void * { return where; },
                int(sizeof(void *)), QMetaType::TypeFlags(), nullptr);
        } else {
            return registerExact<T>(name);
        }
    }

    // Registers a pointer-form name exactly like a value-form name, and the
    // copy functions loops use for it.
    template <typename Traits>
    static int registerPointer(const char *name)
    {
        const int id = registerExact<T *>(name);
        jnxComposerValueCopier::registerType(
            id,
            [](const void *source) -> void * { return Traits::copy(*static_cast<const T *>(source)); },
            [](void *target, const void *source) {
                Traits::assign(*static_cast<T *>(target), *static_cast<const T *>(source));
            },
            [](void *value) { Traits::destroy(static_cast<T *>(value)); },
            [](void *value) { return Traits::object(static_cast<T *>(value)); },
            [](const void *value) { return Traits::bytes(*static_cast<const T *>(value)); });
        return id;
    }

private:
    template <typename U>
    static int registerExact(const char *name)
    {
        return QMetaType::registerNormalizedType(
            QByteArray(name), QtMetaTypePrivate::QMetaTypeFunctionHelper<U>::Destruct,
            QtMetaTypePrivate::QMetaTypeFunctionHelper<U>::Construct, int(sizeof(U)),
            QMetaType::TypeFlags(QtPrivate::QMetaTypeTypeFlags<U>::Flags), QtPrivate::MetaObjectForType<U>::value());
    }
};

// Conversions between a T* and the QVariant of its pointer form.
template <typename T>
QVariant jnxComposerToVariant(T *value)
{
    return QVariant(jnxComposerPortType<T>::pointerTypeId(), &value);
}

// The pointer held by v when v is exactly of T's pointer form, else null.
template <typename T>
T *jnxComposerFromVariant(const QVariant &v)
{
    if (!v.isValid() || v.userType() != jnxComposerPortType<T>::pointerTypeId())
        return nullptr;
    return *static_cast<T *const *>(v.constData());
}

#define JNX_COMPOSER_PORT_TYPE_BODY(TYPE, VALUE_NAME, POINTER_NAME)                             \
    static int valueTypeId()                                                                    \
    {                                                                                           \
        static const int id = jnxComposerPortTypeBase<TYPE>::registerValue(VALUE_NAME);        \
        return id;                                                                              \
    }                                                                                           \
    static int pointerTypeId()                                                                  \
    {                                                                                           \
        static const int id = jnxComposerPortTypeBase<TYPE>::registerPointer<jnxComposerPortType<TYPE>>(POINTER_NAME); \
        return id;                                                                              \
    }

#define JNX_COMPOSER_PORT_TYPE(TYPE, VALUE_NAME, POINTER_NAME)                                  \
    template <>                                                                                 \
    struct jnxComposerPortType<TYPE> : jnxComposerPortTypeBase<TYPE>                            \
    {                                                                                           \
        JNX_COMPOSER_PORT_TYPE_BODY(TYPE, VALUE_NAME, POINTER_NAME)                             \
    };

JNX_COMPOSER_PORT_TYPE(double, "double", "qreal*")
JNX_COMPOSER_PORT_TYPE(long long, "qlonglong", "qlonglong*")
JNX_COMPOSER_PORT_TYPE(bool, "bool", "bool*")
JNX_COMPOSER_PORT_TYPE(QString, "QString", "QString*")
JNX_COMPOSER_PORT_TYPE(QStringList, "QStringList", "QStringList*")
// Index vectors: the elements of the index-list containers (their wrapper's
// at() gives a "QVectorInt" variant).
JNX_COMPOSER_PORT_TYPE(QVector<long long>, "QVectorInt", "QVectorInt*")

// Vectors of double: copies are refreshed element by element into the owned
// vector, so the copy never shares storage with a producer that keeps writing
// through a raw pointer into its own vector.
template <>
struct jnxComposerPortType<QVector<double>> : jnxComposerPortTypeBase<QVector<double>>
{
    JNX_COMPOSER_PORT_TYPE_BODY(QVector<double>, "QVectorDouble", "QVectorDouble*")

    static QVector<double> *copy(const QVector<double> &source)
    {
        auto *target = new QVector<double>;
        assign(*target, source);
        return target;
    }
    static void assign(QVector<double> &target, const QVector<double> &source)
    {
        if (&target == &source)
            return;
        target.resize(source.size());
        std::copy(source.constBegin(), source.constEnd(), target.begin());
    }
};
