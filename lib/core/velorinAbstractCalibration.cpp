/*
 * Provides the construction, copying and identifier that calibrations share, while the calibration
 * itself is left to pure virtual methods. An implementation passes its own private record through
 * the protected constructors to jnxAbstractProcess, so one record serves the whole class chain.
 */
#include "velorinAbstractCalibration.h"

velorinAbstractCalibrationPrivate::velorinAbstractCalibrationPrivate(velorinAbstractCalibration *q)
    : jnxAbstractProcessPrivate(q)
{
}

velorinAbstractCalibrationPrivate::velorinAbstractCalibrationPrivate(const velorinAbstractCalibrationPrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinAbstractCalibrationPrivate::~velorinAbstractCalibrationPrivate() = default;

velorinAbstractCalibration::velorinAbstractCalibration(jnxAbstractProcess *parent)
    : jnxAbstractProcess(*new velorinAbstractCalibrationPrivate(this), parent)
{
}

// The new record is built as this class's own type, so fields that a derived record adds are not
// carried over by this constructor.
velorinAbstractCalibration::velorinAbstractCalibration(const velorinAbstractCalibration &other)
    : jnxAbstractProcess(*new velorinAbstractCalibrationPrivate(*other.d_func()), other)
{
}

velorinAbstractCalibration::velorinAbstractCalibration(velorinAbstractCalibrationPrivate &dd, QObject *parent)
    : jnxAbstractProcess(dd, parent)
{
}

velorinAbstractCalibration::velorinAbstractCalibration(
    velorinAbstractCalibrationPrivate &dd, const velorinAbstractCalibration &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinAbstractCalibration::~velorinAbstractCalibration() = default;

velorinAbstractCalibration &velorinAbstractCalibration::operator=(const velorinAbstractCalibration &other)
{
    jnxAbstractProcess::operator=(other);
    return *this;
}

QString velorinAbstractCalibration::identifier() const { return "velorinAbstractCalibration"; }
