/*
 * Gathers the inputs of the control laws and passes them to ProducerRates, which computes the
 * rates. The setters store the current spot and emission states, which the laws read, so they must
 * be set before a law is evaluated for a new step. Each law sizes the buffer from the plants and
 * has it filled in place; the overloads returning a vector wrap the buffer versions.
 */
#include "Control.h"

#include "PlantView.h"
#include "ProducerRates.h"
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

// The copy gets its own spot and emission states but points to the same plants, utility and tax,
// which must outlive both.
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

// Only the first entry is used; further ones are ignored.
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

// dVde and V must not refer to elements of control, which is resized before they are read.
void Control::control_optimalHJB(double const& dVde, double const& V, std::vector<double>& control) const
{
    const PlantView plants(d->plants);
    control.resize(static_cast<std::size_t>(plants.count()));
    // With g = 0 the rule in the header keeps only its emission term: a plant runs when
    // -emission_i dV/de > 0.
    const double g = d->utility ? d->utility->getElasticity() : 0.0;
    ProducerRates::optimalHJB(plants, g, d->spot, dVde, V, control.data());
}

void Control::control_marginalCost(std::vector<double>& control) const
{
    const PlantView plants(d->plants);
    control.resize(static_cast<std::size_t>(plants.count()));
    ProducerRates::marginalCost(plants, d->spot, control.data());
}

void Control::control_conditionalMarginalCost(std::vector<double>& control) const
{
    const PlantView plants(d->plants);
    control.resize(static_cast<std::size_t>(plants.count()));
    const Tax* tax = d->tax;
    // Whether there is a tax is passed as a flag of its own, because an allocation and rate of 0
    // could also belong to a real tax. The result is one rate, applied to all plants.
    const double rate = ProducerRates::conditionalTaxRate(tax != nullptr, tax ? tax->getInitialAllocation() : 0.0,
                                                          tax ? tax->getTaxRate() : 0.0, d->emission);
    ProducerRates::conditionalMarginalCost(plants, rate, d->spot, control.data());
}

const Power* Control::plants() const { return d->plants; }
const Utility* Control::utility() const { return d->utility; }
const Tax* Control::tax() const { return d->tax; }
