/*
 * Provides the construction, copying and assignment shared by the discrete schemes, without
 * computing any matrix row. Each constructor passes a private record to jnxAbstractProcess, and an
 * implementation can supply a larger one of its own. The matrix, vectors, grid and indexes must be
 * held by the implementation, since nothing here keeps them.
 */
#include "velorinHJBAbstractDiscreteScheme.h"

velorinHJBAbstractDiscreteSchemePrivate::velorinHJBAbstractDiscreteSchemePrivate(velorinHJBAbstractDiscreteScheme *q)
    : jnxAbstractProcessPrivate(q)
{
}

// Only the base part is copied because the record has no fields; a field added later must also be
// listed here, or copies would silently lose it.
velorinHJBAbstractDiscreteSchemePrivate::velorinHJBAbstractDiscreteSchemePrivate(
    const velorinHJBAbstractDiscreteSchemePrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinHJBAbstractDiscreteSchemePrivate::~velorinHJBAbstractDiscreteSchemePrivate() = default;

velorinHJBAbstractDiscreteScheme::velorinHJBAbstractDiscreteScheme()
    : jnxAbstractProcess(*new velorinHJBAbstractDiscreteSchemePrivate(this), nullptr)
{
}

velorinHJBAbstractDiscreteScheme::velorinHJBAbstractDiscreteScheme(const velorinHJBAbstractDiscreteScheme &other)
    : jnxAbstractProcess(*new velorinHJBAbstractDiscreteSchemePrivate(*other.d_func()), other)
{
}

velorinHJBAbstractDiscreteScheme::velorinHJBAbstractDiscreteScheme(
    velorinHJBAbstractDiscreteSchemePrivate &dd, QObject *parent)
    : jnxAbstractProcess(dd, parent)
{
}

velorinHJBAbstractDiscreteScheme::velorinHJBAbstractDiscreteScheme(
    velorinHJBAbstractDiscreteSchemePrivate &dd, const velorinHJBAbstractDiscreteScheme &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinHJBAbstractDiscreteScheme::~velorinHJBAbstractDiscreteScheme() = default;

velorinHJBAbstractDiscreteScheme &velorinHJBAbstractDiscreteScheme::operator=(
    const velorinHJBAbstractDiscreteScheme &other)
{
    jnxAbstractProcess::operator=(other);
    return *this;
}

QString velorinHJBAbstractDiscreteScheme::identifier() const { return "velorinHJBAbstractDiscreteScheme"; }

// The pointer is dropped without a log entry, so a scheme that needs the boundary has to override
// this.
void velorinHJBAbstractDiscreteScheme::setBoundaryConditions(const velorinStructuredGridBoundary *) {}
