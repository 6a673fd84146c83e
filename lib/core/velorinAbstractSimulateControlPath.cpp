/*
 * Provides the common base of the control path simulations: construction around a private record,
 * copying, an identifier and two optional setters that ignore their argument. The simulation and
 * its results come from the implementations, which override the pure virtual methods.
 */
#include "velorinAbstractSimulateControlPath.h"

velorinAbstractSimulateControlPathPrivate::velorinAbstractSimulateControlPathPrivate(
    velorinAbstractSimulateControlPath *q)
    : jnxAbstractProcessPrivate(q)
{
}

velorinAbstractSimulateControlPathPrivate::velorinAbstractSimulateControlPathPrivate(
    const velorinAbstractSimulateControlPathPrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinAbstractSimulateControlPathPrivate::~velorinAbstractSimulateControlPathPrivate() = default;

// Creates the plain record of this class. An implementation that keeps fields in a derived record
// has to use the protected constructor below instead.
velorinAbstractSimulateControlPath::velorinAbstractSimulateControlPath(jnxAbstractProcess *parent)
    : jnxAbstractProcess(*new velorinAbstractSimulateControlPathPrivate(this), parent)
{
}

velorinAbstractSimulateControlPath::velorinAbstractSimulateControlPath(const velorinAbstractSimulateControlPath &other)
    : jnxAbstractProcess(*new velorinAbstractSimulateControlPathPrivate(*other.d_func()), other)
{
}

// The record comes from the derived class by reference and is passed straight to the base class,
// so no second one is created here.
velorinAbstractSimulateControlPath::velorinAbstractSimulateControlPath(
    velorinAbstractSimulateControlPathPrivate &dd, QObject *parent)
    : jnxAbstractProcess(dd, parent)
{
}

velorinAbstractSimulateControlPath::velorinAbstractSimulateControlPath(
    velorinAbstractSimulateControlPathPrivate &dd, const velorinAbstractSimulateControlPath &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinAbstractSimulateControlPath::~velorinAbstractSimulateControlPath() = default;

velorinAbstractSimulateControlPath &velorinAbstractSimulateControlPath::operator=(
    const velorinAbstractSimulateControlPath &other)
{
    jnxAbstractProcess::operator=(other);
    return *this;
}

QString velorinAbstractSimulateControlPath::identifier() const { return "velorinAbstractSimulateControlPath"; }

void velorinAbstractSimulateControlPath::setSimulationTimeStep(const double &) {}
// The file name is dropped without a sign to the caller unless an implementation overrides this.
void velorinAbstractSimulateControlPath::setValueFunctionHJBFile(const QString &) {}
