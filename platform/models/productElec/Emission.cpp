#include "Emission.h"

#include "Power.h"

#include <algorithm>
#include <numeric>

class EmissionPrivate
{
public:
    const Power* plants = nullptr;
    double initialEmission = 0.0;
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
    const int n = d->plants ? d->plants->number_of_plants() : 0;
    std::vector<double> rates(static_cast<std::size_t>(n), 0.0);
    const int controlled = std::min(n, static_cast<int>(d->control.size()));
    for (int i = 0; i < controlled; ++i)
        rates[static_cast<std::size_t>(i)] = d->control[static_cast<std::size_t>(i)] * d->plants->plant_emission(i);
    return rates;
}

double Emission::totalEmission() const
{
    const std::vector<double> rates = drift();
    return std::accumulate(rates.begin(), rates.end(), 0.0);
}

double Emission::getInitialEmission() const { return d->initialEmission; }
void Emission::setInitialEmission(double const& initialEmission) { d->initialEmission = initialEmission; }
