/*
 * Implements the common base of the time-step calculations: record set-up, copying, assignment, an
 * identifier and two optional setters that ignore their argument. The remaining inputs and both
 * results are pure virtual, so no step is computed here. Copying and assignment carry over just
 * what the framework base holds.
 */
#include "velorinHJBAbstractTimeStepCalculation.h"

velorinHJBAbstractTimeStepCalculationPrivate::velorinHJBAbstractTimeStepCalculationPrivate(
    velorinHJBAbstractTimeStepCalculation *q)
    : jnxAbstractProcessPrivate(q)
{
}

velorinHJBAbstractTimeStepCalculationPrivate::velorinHJBAbstractTimeStepCalculationPrivate(
    const velorinHJBAbstractTimeStepCalculationPrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinHJBAbstractTimeStepCalculationPrivate::~velorinHJBAbstractTimeStepCalculationPrivate() = default;

velorinHJBAbstractTimeStepCalculation::velorinHJBAbstractTimeStepCalculation()
    : jnxAbstractProcess(*new velorinHJBAbstractTimeStepCalculationPrivate(this), nullptr)
{
}

// Copies the other object's record as this class's type; an implementation with a larger record
// should use the protected copying constructor, or its extra fields are sliced off.
velorinHJBAbstractTimeStepCalculation::velorinHJBAbstractTimeStepCalculation(
    const velorinHJBAbstractTimeStepCalculation &other)
    : jnxAbstractProcess(*new velorinHJBAbstractTimeStepCalculationPrivate(*other.d_func()), other)
{
}

velorinHJBAbstractTimeStepCalculation::velorinHJBAbstractTimeStepCalculation(
    velorinHJBAbstractTimeStepCalculationPrivate &dd, QObject *parent)
    : jnxAbstractProcess(dd, parent)
{
}

velorinHJBAbstractTimeStepCalculation::velorinHJBAbstractTimeStepCalculation(
    velorinHJBAbstractTimeStepCalculationPrivate &dd, const velorinHJBAbstractTimeStepCalculation &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinHJBAbstractTimeStepCalculation::~velorinHJBAbstractTimeStepCalculation() = default;

velorinHJBAbstractTimeStepCalculation &velorinHJBAbstractTimeStepCalculation::operator=(
    const velorinHJBAbstractTimeStepCalculation &other)
{
    jnxAbstractProcess::operator=(other);
    return *this;
}

// The string leaves out "Abstract", so it cannot be derived from the class name, unlike in the
// sibling interfaces.
QString velorinHJBAbstractTimeStepCalculation::identifier() const { return "velorinHJBTimeStepCalculation"; }

void velorinHJBAbstractTimeStepCalculation::setTimeStepUser(const double &) {}

// As with setTimeStepUser(), a limit given to an implementation without an override has no effect
// and raises no message.
void velorinHJBAbstractTimeStepCalculation::setMaximumNumberOfTimeSteps(const qlonglong &) {}
