#include "Control.h"

#include "PlantView.h"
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

namespace {

// Full capacity of each plant whose gain(plants, i) is positive, else 0.
template <typename Gain>
void fullCapacityWhere(const ControlPrivate& d, Gain gain, std::vector<double>& control)
{
    const PlantView plants(d.plants);
    const int n = plants.count();
    control.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        control[static_cast<std::size_t>(i)] = gain(plants, i) > 0.0 ? plants.capacity(i) : 0.0;
}

} // namespace

std::vector<double> Control::control_optimalHJB(double const& dVde, double const& V) const
{
    std::vector<double> control;
    control_optimalHJB(dVde, V, control);
    return control;
}

std::vector<double> Control::control_marginalCost() const
{
    std::vector<double> control;
    control_marginalCost(control);
    return control;
}

std::vector<double> Control::control_conditionalMarginalCost() const
{
    std::vector<double> control;
    control_conditionalMarginalCost(control);
    return control;
}

void Control::control_optimalHJB(double const& dVde, double const& V, std::vector<double>& control) const
{
    const double g = d->utility ? d->utility->getElasticity() : 0.0;
    const double s = d->spot;
    fullCapacityWhere(
        *d, [&](const PlantView& p, int i) { return g * (s - p.cost(i)) * V - p.emission(i) * dVde; }, control);
}

void Control::control_marginalCost(std::vector<double>& control) const
{
    const double s = d->spot;
    fullCapacityWhere(*d, [&](const PlantView& p, int i) { return s - p.cost(i); }, control);
}

void Control::control_conditionalMarginalCost(std::vector<double>& control) const
{
    const bool taxed = d->tax && d->emission >= d->tax->getInitialAllocation();
    const double rate = taxed ? d->tax->getTaxRate() : 0.0;
    const double s = d->spot;
    fullCapacityWhere(
        *d, [&](const PlantView& p, int i) { return s - (p.cost(i) + rate * p.emission(i)); }, control);
}
