/*
 * Provides the common base of the distribution classes: construction around a private record,
 * copying, an identifier, and defaults for the optional methods. An implementation that overrides
 * none of these defaults still works through the interface, but its callers must cope with ignored
 * settings and absent counts.
 */
#include "velorinAbstractPDF.h"

velorinAbstractPDFPrivate::velorinAbstractPDFPrivate(velorinAbstractPDF *q) : jnxAbstractProcessPrivate(q) {}

velorinAbstractPDFPrivate::velorinAbstractPDFPrivate(const velorinAbstractPDFPrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinAbstractPDFPrivate::~velorinAbstractPDFPrivate() = default;

// The record receives this before the base class is built, so its constructor may keep the pointer
// but must not call through it.
velorinAbstractPDF::velorinAbstractPDF(jnxAbstractProcess *parent)
    : jnxAbstractProcess(*new velorinAbstractPDFPrivate(this), parent)
{
}

velorinAbstractPDF::velorinAbstractPDF(const velorinAbstractPDF &other)
    : jnxAbstractProcess(*new velorinAbstractPDFPrivate(*other.d_func()), other)
{
}

velorinAbstractPDF::velorinAbstractPDF(velorinAbstractPDFPrivate &dd, QObject *parent) : jnxAbstractProcess(dd, parent)
{
}

velorinAbstractPDF::velorinAbstractPDF(velorinAbstractPDFPrivate &dd, const velorinAbstractPDF &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinAbstractPDF::~velorinAbstractPDF() = default;

velorinAbstractPDF &velorinAbstractPDF::operator=(const velorinAbstractPDF &other)
{
    jnxAbstractProcess::operator=(other);
    return *this;
}

QString velorinAbstractPDF::identifier() const { return "velorinAbstractPDF"; }

void velorinAbstractPDF::setSimulationTimeStep(const double &) {}
void velorinAbstractPDF::setNumberOfMonteCarloSimulationsPreStep(const int &) {}
// Callers have to test for null before they read the counts.
QVector<double> *velorinAbstractPDF::pathsOutsideRange() const { return nullptr; }
int velorinAbstractPDF::numberOfPathsDrawn() const { return 0; }
