/*
 * Carries the shared construction, copying and assignment of the initial-condition classes. A
 * private record goes from the constructors to jnxAbstractProcess, while the grid and the vector
 * of values are left to pure virtual methods. No value is filled in at this level.
 */
#include "velorinHJBAbstractInitialConditions.h"

velorinHJBAbstractInitialConditionsPrivate::velorinHJBAbstractInitialConditionsPrivate(
    velorinHJBAbstractInitialConditions *q)
    : jnxAbstractProcessPrivate(q)
{
}

velorinHJBAbstractInitialConditionsPrivate::velorinHJBAbstractInitialConditionsPrivate(
    const velorinHJBAbstractInitialConditionsPrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinHJBAbstractInitialConditionsPrivate::~velorinHJBAbstractInitialConditionsPrivate() = default;

// The record receives this before the base class has been constructed, so its constructor may keep
// the pointer but must not use the object through it.
velorinHJBAbstractInitialConditions::velorinHJBAbstractInitialConditions()
    : jnxAbstractProcess(*new velorinHJBAbstractInitialConditionsPrivate(this), nullptr)
{
}

velorinHJBAbstractInitialConditions::velorinHJBAbstractInitialConditions(
    const velorinHJBAbstractInitialConditions &other)
    : jnxAbstractProcess(*new velorinHJBAbstractInitialConditionsPrivate(*other.d_func()), other)
{
}

velorinHJBAbstractInitialConditions::velorinHJBAbstractInitialConditions(
    velorinHJBAbstractInitialConditionsPrivate &dd, QObject *parent)
    : jnxAbstractProcess(dd, parent)
{
}

velorinHJBAbstractInitialConditions::velorinHJBAbstractInitialConditions(
    velorinHJBAbstractInitialConditionsPrivate &dd, const velorinHJBAbstractInitialConditions &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinHJBAbstractInitialConditions::~velorinHJBAbstractInitialConditions() = default;

velorinHJBAbstractInitialConditions &velorinHJBAbstractInitialConditions::operator=(
    const velorinHJBAbstractInitialConditions &other)
{
    jnxAbstractProcess::operator=(other);
    return *this;
}

QString velorinHJBAbstractInitialConditions::identifier() const { return "velorinHJBAbstractInitialConditions"; }

// Initial conditions that need only the grid can leave this as it is; one that reads the data must
// override it, as the pointer is not kept here.
void velorinHJBAbstractInitialConditions::setData(const velorinData *) {}
