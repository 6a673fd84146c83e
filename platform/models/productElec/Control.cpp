#include "Control.h"

#include "Power.h"
#include "Tax.h"
#include "Utility.h"

class ControlPrivate
{
public:
    const Power* plants = nullptr;
    const Utility* utility = nullptr;
    const Tax* tax = nullptr;
    double spot = 0.0;
    double emission = 0.0;

    int numberOfPlants() const { return plants ? plants->number_of_plants() : 0; }
};

Control::Control()
    : d(new ControlPrivate)
{
}

Control::Control(const Power* plants, const Utility* utility, const Tax* tax)
    : d(new ControlPrivate{plants, utility, tax, 0.0, 0.0})
{
}

Control::Control(const Control& other)
    : d(new ControlPrivate(*other.d))
{
}

Control& Control::operator=(const Control& other)
{
    *d = *other.d;
    return *this;
}

Control::~Control() = default;

void Control::setSpotState(std::vector<double> const& state)
{
    d->spot = state.empty() ? 0.0 : state[0];
}

void Control::setEmissionState(std::vector<double> const& state)
{
    d->emission = state.empty() ? 0.0 : state[0];
}

std::vector<double> Control::control_optimalHJB(double const& dVde, double const& V) const
{
    const double g = d->utility ? d->utility->getElasticity() : 0.0;
    std::vector<double> gain(static_cast<std::size_t>(d->numberOfPlants()));
    for (int i = 0; i < d->numberOfPlants(); ++i)
        gain[static_cast<std::size_t>(i)] = g * (d->spot - d->plants->plant_cost(i)) * V
                                            - d->plants->plant_emission(i) * dVde;
    return fullCapacityWhere(gain);
}

std::vector<double> Control::control_marginalCost() const
{
    std::vector<double> gain(static_cast<std::size_t>(d->numberOfPlants()));
    for (int i = 0; i < d->numberOfPlants(); ++i)
        gain[static_cast<std::size_t>(i)] = d->spot - d->plants->plant_cost(i);
    return fullCapacityWhere(gain);
}

std::vector<double> Control::control_conditionalMarginalCost() const
{
    const bool taxed = d->tax && d->emission >= d->tax->getInitialAllocation();
    const double rate = taxed ? d->tax->getTaxRate() : 0.0;
    std::vector<double> gain(static_cast<std::size_t>(d->numberOfPlants()));
    for (int i = 0; i < d->numberOfPlants(); ++i)
        gain[static_cast<std::size_t>(i)] = d->spot - (d->plants->plant_cost(i) + rate * d->plants->plant_emission(i));
    return fullCapacityWhere(gain);
}

std::vector<double> Control::fullCapacityWhere(std::vector<double> const& gain) const
{
    std::vector<double> control(gain.size(), 0.0);
    for (std::size_t i = 0; i < gain.size(); ++i)
        if (gain[i] > 0.0)
            control[i] = d->plants->plant_capacity(static_cast<int>(i));
    return control;
}
