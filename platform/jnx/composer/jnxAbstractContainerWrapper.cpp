/*
 * Keeps the pointer that a concrete wrapper registers through init(), and supplies the
 * element-wise assign() built on the virtual clear(), count(), at() and append().
 */
#include "jnxAbstractContainerWrapper.h"

class jnxAbstractContainerWrapperPrivate : public jnxAbstractDataPrivate
{
public:
    explicit jnxAbstractContainerWrapperPrivate(jnxAbstractContainerWrapper *q = nullptr) : jnxAbstractDataPrivate(q) {}
    jnxAbstractContainerWrapperPrivate(const jnxAbstractContainerWrapperPrivate &other) = default;

    jnxAbstractContainerWrapper *container = nullptr;
};

jnxAbstractContainerWrapper::jnxAbstractContainerWrapper(QObject *parent)
    : jnxAbstractData(*new jnxAbstractContainerWrapperPrivate(this), parent)
{
}

jnxAbstractContainerWrapper::jnxAbstractContainerWrapper(const jnxAbstractContainerWrapper &other)
    : jnxAbstractData(*new jnxAbstractContainerWrapperPrivate(*other.d_func()), other)
{
    // The copied private data still points to the other wrapper's container object; the copy
    // reports null until its own init().
    d_func()->container = nullptr;
}

jnxAbstractContainerWrapper::~jnxAbstractContainerWrapper() = default;

void jnxAbstractContainerWrapper::init(jnxAbstractContainerWrapper *container)
{
    d_func()->container = container;
}

jnxAbstractContainerWrapper *jnxAbstractContainerWrapper::containerObject() const
{
    return d_func()->container;
}

void jnxAbstractContainerWrapper::assign(const jnxAbstractContainerWrapper &other)
{
    // Clearing comes first, so other must not be this wrapper; jnxComposerPortType's assign()
    // checks that before calling.
    clear();
    const long long n = other.count();
    for (long long i = 0; i < n; ++i)
        append(other.at(i));
}
