#pragma once

#include <QString>

// Interface of the framework's containers. The order of the virtual
// operations is part of the binary interface: do not reorder.
template <typename T>
class jnxAbstractContainer
{
public:
    // "jnxContainerVector<name>" where name is the run-time type name of T.
    virtual QString identifier() const = 0;
    virtual QString description() const = 0;
    // Kind of container; every ordered container answers 1.
    virtual int type() const = 0;

    virtual void clear() = 0;

    virtual void add(const T &value) = 0;
    virtual void add(const jnxAbstractContainer<T> &other) = 0;

    // Removes every element equal to value.
    virtual void remove(const T &value) = 0;
    // Removes every occurrence of every element of other.
    virtual void remove(const jnxAbstractContainer<T> &other) = 0;

    virtual bool isEmpty() const = 0;
    virtual bool contains(const T &value) const = 0;
    // True when every element of other occurs in this container.
    virtual bool contains(const jnxAbstractContainer<T> &other) const = 0;
    virtual long long count() const = 0;

    // Pointer to the first element; count receives the number of elements.
    // The writable form first makes the storage private to this container.
    virtual T *toArray(long long &count) = 0;
    virtual const T *toArray(long long &count) const = 0;

    // A new container equal to this one; the caller owns it.
    virtual jnxAbstractContainer<T> *clone() const = 0;
    virtual bool isEqual(const jnxAbstractContainer<T> &other) const = 0;

    virtual ~jnxAbstractContainer() {}
};
