#pragma once

#include "jnxAbstractData.h"
#include "jnxComposerPortType.h"

#include <typeinfo>

template <typename T>
class jnxContainerVector;

class jnxAbstractContainerWrapperPrivate;

// A framework data object that exposes a container through QVariant values,
// so that ports and loops handle containers without knowing the element type.
// Container ports publish it typed "jnxAbstractContainerWrapper *". Concrete
// wrappers call init(this) in their constructor. type() 1 is the vector kind;
// vector<T>() and setVector<T>() act on wrappers of that kind whose element
// type is T, through vectorAddress() and setVectorAddress().
class jnxAbstractContainerWrapper : public jnxAbstractData
{
    Q_OBJECT

public:
    explicit jnxAbstractContainerWrapper(QObject *parent = nullptr);
    jnxAbstractContainerWrapper(const jnxAbstractContainerWrapper &other);
    ~jnxAbstractContainerWrapper() override;

    void init(jnxAbstractContainerWrapper *container);
    jnxAbstractContainerWrapper *containerObject() const;

    // A new wrapper of the same element type around a new, empty container.
    virtual jnxAbstractContainerWrapper *emptyCopy() const = 0;
    // Deletes the wrapped container (for the wrappers made by emptyCopy()).
    virtual void releaseContainer() = 0;
    virtual int type() const = 0;
    virtual void clear() = 0;
    virtual void append(const QVariant &value) = 0;
    virtual void prepend(const QVariant &value) = 0;
    virtual void remove(const QVariant &value) = 0;
    virtual void insert(const QVariant &value, long long index) = 0;
    virtual void replace(const QVariant &value, long long index) = 0;
    virtual void resize(long long count) = 0;
    virtual bool isEmpty() const = 0;
    virtual bool contains(const QVariant &value) const = 0;
    virtual long long count() const = 0;
    // About what the wrapped container holds, in bytes.
    virtual qint64 bytes() const = 0;
    virtual long long indexOf(const QVariant &value, long long from = 0) const = 0;
    virtual QVariant at(long long index) const = 0;
    // Makes this container hold the elements of other, element by element;
    // wrappers of one element type may assign the whole container at once.
    virtual void assign(const jnxAbstractContainerWrapper &other);

    template <typename T>
    jnxContainerVector<T> *vector() const
    {
        return type() == 1 ? static_cast<jnxContainerVector<T> *>(vectorAddress(typeid(T))) : nullptr;
    }
    template <typename T>
    void setVector(jnxContainerVector<T> *vector)
    {
        if (type() == 1)
            setVectorAddress(typeid(T), vector);
    }

protected:
    // The wrapped vector when its element type is elementType, else null.
    virtual void *vectorAddress(const std::type_info &elementType) const = 0;
    virtual void setVectorAddress(const std::type_info &elementType, void *vector) = 0;

private:
    JNX_DECLARE_PRIVATE(jnxAbstractContainerWrapper)
};

// Copies of containers (loop variables, receivers) are empty copies filled
// element-wise; they own their container.
template <>
struct jnxComposerPortType<jnxAbstractContainerWrapper> : jnxComposerPortTypeBase<jnxAbstractContainerWrapper>
{
    JNX_COMPOSER_PORT_TYPE_BODY(jnxAbstractContainerWrapper, "jnxAbstractContainerWrapper", "jnxAbstractContainerWrapper *")

    static jnxAbstractContainerWrapper *copy(const jnxAbstractContainerWrapper &source)
    {
        jnxAbstractContainerWrapper *target = source.emptyCopy();
        target->assign(source);
        return target;
    }
    static void assign(jnxAbstractContainerWrapper &target, const jnxAbstractContainerWrapper &source)
    {
        if (&target != &source)
            target.assign(source);
    }
    static void destroy(jnxAbstractContainerWrapper *value)
    {
        if (value)
            value->releaseContainer();
        delete value;
    }
    static qint64 bytes(const jnxAbstractContainerWrapper &value) { return value.bytes(); }
};
