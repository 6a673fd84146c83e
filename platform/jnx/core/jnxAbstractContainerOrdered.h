#pragma once

#include "jnxAbstractContainer.h"

template <typename T>
class jnxContainerVector;

// Interface of the index-addressed containers. Positions, counts and steps
// are not checked: they must lie inside the container (see each operation).
// Operations returning jnxContainerVector need jnxContainerVector.h.
template <typename T>
class jnxAbstractContainerOrdered : public jnxAbstractContainer<T>
{
public:
    int type() const override { return 1; }

    void add(const T &value) override { append(value); }
    void add(const jnxAbstractContainer<T> &other) override { append(other); }

    virtual void append(const T &value) = 0;
    virtual void append(const jnxAbstractContainer<T> &other) = 0;
    virtual void prepend(const T &value) = 0;
    // Prepends the elements of other one by one: they end up reversed.
    virtual void prepend(const jnxAbstractContainer<T> &other) = 0;

    // Inserts before position index (0 to count()).
    virtual void insert(long long index, const T &value) = 0;
    virtual void insert(long long from, const jnxAbstractContainer<T> &other) = 0;
    // Element i of other goes before position from + i * step of the growing container.
    virtual void insert(long long from, long long step, const jnxAbstractContainer<T> &other) = 0;
    // Element i of other goes to position indexes[i] of the growing container.
    virtual void insert(long long *indexes, const jnxAbstractContainer<T> &other) = 0;

    virtual void replace(long long index, const T &value) = 0;
    virtual void replace(long long from, const jnxAbstractContainer<T> &other) = 0;
    // Element i of other replaces position from + i * step.
    virtual void replace(long long from, long long step, const jnxAbstractContainer<T> &other) = 0;
    // Element i of other replaces position indexes[i].
    virtual void replace(long long *indexes, const jnxAbstractContainer<T> &other) = 0;

    virtual void removeAt(long long index) = 0;
    // Removes the elements originally at from, from + step, ... before to (step > 0).
    virtual void removeAt(long long from, long long to, long long step) = 0;

    // A negative from counts from the end. -1 when not found.
    virtual long long indexOf(const T &value, long long from) const = 0;
    // A negative from counts from the end; a from past the end means the last element.
    virtual long long lastIndexOf(const T &value, long long from) const = 0;
    // Every position at or after from holding value, in increasing order.
    virtual jnxContainerVector<long long> indicesOf(const T &value, long long from) const = 0;

    virtual const T &at(long long index) const = 0;
    virtual const T &first() const = 0;
    virtual const T &last() const = 0;

    // New containers (caller owns): the elements at the given positions, or
    // at from, from + step, ... for (to - from) / step elements.
    virtual jnxAbstractContainerOrdered<T> *subContainer(
        const jnxAbstractContainerOrdered<long long> &indexes) const = 0;
    virtual jnxAbstractContainerOrdered<T> *subContainer(long long from, long long to, long long step) const = 0;

    virtual const T &operator[](long long index) const = 0;
    // Makes the storage private first.
    virtual T &operator[](long long index) = 0;

    ~jnxAbstractContainerOrdered() override {}
};
