/*
 * Computes emission rates from a stored control and a borrowed plant set. setControl() keeps a
 * copy of the production rates, which drift() and totalEmission() then combine with the plants
 * through ProducerRates. The initial emission is only kept for callers and enters neither result.
 */
#include "Emission.h"

#include "PlantView.h"
#include "ProducerRates.h"

class EmissionPrivate
{
public:
    const Power* plants = nullptr;
    double initialEmission = 0.0;
    // Production rates by plant index; empty until setControl() is called.
    std::vector<double> control;
};

Emission::Emission()
    : d(new EmissionPrivate)
{
}

Emission::Emission(const Power* plants, double const& initialEmission)
    : d(new EmissionPrivate{plants, initialEmission, {}})
{
}

Emission::Emission(const Emission& other)
    : d(new EmissionPrivate(*other.d))
{
}

Emission& Emission::operator=(const Emission& other)
{
    *d = *other.d;
    return *this;
}

Emission::~Emission() = default;

void Emission::setControl(std::vector<double> const& control)
{
    d->control = control;
}

std::vector<double> Emission::drift() const
{
    std::vector<double> rates;
    drift(rates);
    return rates;
}

void Emission::drift(std::vector<double>& rates) const
{
    const PlantView plants(d->plants);
    rates.resize(static_cast<std::size_t>(plants.count()));
    // The control's length is passed too, since nothing here ties it to the number of plants; the
    // result has one rate per plant.
    ProducerRates::emissionDrift(plants, d->control.data(), static_cast<int>(d->control.size()), rates.data());
}

// Needs no buffer for the single rates, unlike summing the result of drift().
double Emission::totalEmission() const
{
    // The sum of drift() in plant order.
    return ProducerRates::totalEmission(PlantView(d->plants), d->control.data(), static_cast<int>(d->control.size()));
}

const Power* Emission::plants() const { return d->plants; }

double Emission::getInitialEmission() const { return d->initialEmission; }
void Emission::setInitialEmission(double const& initialEmission) { d->initialEmission = initialEmission; }
