/*
 * Shared base for spot-price simulations that adds no state of its own to the process base class.
 * Each public constructor makes a new private record and passes it down, while the protected ones
 * take a record from a derived class, so one object has one record whatever its depth. Assignment
 * goes wholly to the base class.
 */
#include "velorinAbstractSimulateSpot.h"

velorinAbstractSimulateSpotPrivate::velorinAbstractSimulateSpotPrivate(velorinAbstractSimulateSpot *q)
    : jnxAbstractProcessPrivate(q)
{
}

velorinAbstractSimulateSpotPrivate::velorinAbstractSimulateSpotPrivate(const velorinAbstractSimulateSpotPrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinAbstractSimulateSpotPrivate::~velorinAbstractSimulateSpotPrivate() = default;

velorinAbstractSimulateSpot::velorinAbstractSimulateSpot()
    : jnxAbstractProcess(*new velorinAbstractSimulateSpotPrivate(this), nullptr)
{
}

velorinAbstractSimulateSpot::velorinAbstractSimulateSpot(const velorinAbstractSimulateSpot &other)
    : jnxAbstractProcess(*new velorinAbstractSimulateSpotPrivate(*other.d_func()), other)
{
}

velorinAbstractSimulateSpot::velorinAbstractSimulateSpot(velorinAbstractSimulateSpotPrivate &dd, QObject *parent)
    : jnxAbstractProcess(dd, parent)
{
}

velorinAbstractSimulateSpot::velorinAbstractSimulateSpot(
    velorinAbstractSimulateSpotPrivate &dd, const velorinAbstractSimulateSpot &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinAbstractSimulateSpot::~velorinAbstractSimulateSpot() = default;

velorinAbstractSimulateSpot &velorinAbstractSimulateSpot::operator=(const velorinAbstractSimulateSpot &other)
{
    jnxAbstractProcess::operator=(other);
    return *this;
}

QString velorinAbstractSimulateSpot::identifier() const { return "velorinAbstractSimulateSpot"; }

// The step is dropped without notice, so an implementation whose result depends on it must
// override this setter.
void velorinAbstractSimulateSpot::setSimulationTimeStep(const double &) {}
