/*
 * Gives boundary-condition classes their common construction, copying and assignment, with a
 * private record handed up to jnxAbstractProcess. The grid and data setters and the result getter
 * are pure virtual, so these constructors run only as part of a derived object. No grid, data or
 * time is stored at this level.
 */
#include "velorinHJBAbstractBoundaryConditions.h"

velorinHJBAbstractBoundaryConditionsPrivate::velorinHJBAbstractBoundaryConditionsPrivate(
    velorinHJBAbstractBoundaryConditions *q)
    : jnxAbstractProcessPrivate(q)
{
}

velorinHJBAbstractBoundaryConditionsPrivate::velorinHJBAbstractBoundaryConditionsPrivate(
    const velorinHJBAbstractBoundaryConditionsPrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinHJBAbstractBoundaryConditionsPrivate::~velorinHJBAbstractBoundaryConditionsPrivate() = default;

velorinHJBAbstractBoundaryConditions::velorinHJBAbstractBoundaryConditions()
    : jnxAbstractProcess(*new velorinHJBAbstractBoundaryConditionsPrivate(this), nullptr)
{
}

velorinHJBAbstractBoundaryConditions::velorinHJBAbstractBoundaryConditions(
    const velorinHJBAbstractBoundaryConditions &other)
    : jnxAbstractProcess(*new velorinHJBAbstractBoundaryConditionsPrivate(*other.d_func()), other)
{
}

velorinHJBAbstractBoundaryConditions::velorinHJBAbstractBoundaryConditions(
    velorinHJBAbstractBoundaryConditionsPrivate &dd, QObject *parent)
    : jnxAbstractProcess(dd, parent)
{
}

velorinHJBAbstractBoundaryConditions::velorinHJBAbstractBoundaryConditions(
    velorinHJBAbstractBoundaryConditionsPrivate &dd, const velorinHJBAbstractBoundaryConditions &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinHJBAbstractBoundaryConditions::~velorinHJBAbstractBoundaryConditions() = default;

velorinHJBAbstractBoundaryConditions &velorinHJBAbstractBoundaryConditions::operator=(
    const velorinHJBAbstractBoundaryConditions &other)
{
    // The base operator must be named explicitly; a plain assignment of other to *this would call
    // this operator again without end.
    jnxAbstractProcess::operator=(other);
    return *this;
}

QString velorinHJBAbstractBoundaryConditions::identifier() const { return "velorinHJBAbstractBoundaryConditions"; }

// Having a body instead of being pure lets conditions that do not depend on time skip the
// override, while callers can still set the time through the interface.
void velorinHJBAbstractBoundaryConditions::setTime(const double &) {}
