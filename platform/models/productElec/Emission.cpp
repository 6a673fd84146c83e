#include "Emission.h"

#include "PlantView.h"

#include <algorithm>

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
    std::vector<double> rates;
    drift(rates);
    return rates;
}

void Emission::drift(std::vector<double>& rates) const
{
    const PlantView plants(d->plants);
    const int n = plants.count();
    rates.assign(static_cast<std::size_t>(n), 0.0);
    const int controlled = std::min(n, static_cast<int>(d->control.size()));
    for (int i = 0; i < controlled; ++i)
        rates[static_cast<std::size_t>(i)] = d->control[static_cast<std::size_t>(i)] * plants.emission(i);
}

double Emission::totalEmission() const
{
    // The sum of drift() in plant order, the plants without a control value
    // adding their rate 0.
    const PlantView plants(d->plants);
    const int n = plants.count();
    const int controlled = std::min(n, static_cast<int>(d->control.size()));
    double total = 0.0;
    for (int i = 0; i < n; ++i)
        total += i < controlled ? d->control[static_cast<std::size_t>(i)] * plants.emission(i) : 0.0;
    return total;
}

double Emission::getInitialEmission() const { return d->initialEmission; }
void Emission::setInitialEmission(double const& initialEmission) { d->initialEmission = initialEmission; }
