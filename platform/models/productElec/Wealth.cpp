/*
 * Computes the producer's wealth rate from a stored spot, a control and the OTC contract. The
 * setters only store their input; drift() then reads the plants afresh through the pointer and
 * applies the formula that ProducerRates also uses, so both agree. A copy has its own numbers but
 * points to the same plants.
 */
#include "Wealth.h"

#include "PlantView.h"
#include "ProducerRates.h"

class WealthPrivate
{
public:
    const Power* plants = nullptr;
    double otcProduction = 0.0;
    double otcPrice = 0.0;
    double initialWealth = 0.0;
    double spot = 0.0;
    std::vector<double> control;
};

Wealth::Wealth()
    : d(new WealthPrivate)
{
}

Wealth::Wealth(const Power* plants, double const& otcProduction, double const& otcPrice,
               double const& initialWealth)
    : d(new WealthPrivate{plants, otcProduction, otcPrice, initialWealth, 0.0, {}})
{
}

Wealth::Wealth(const Wealth& other)
    : d(new WealthPrivate(*other.d))
{
}

Wealth& Wealth::operator=(const Wealth& other)
{
    *d = *other.d;
    return *this;
}

Wealth::~Wealth() = default;

void Wealth::setSpotState(std::vector<double> const& state)
{
    d->spot = state.empty() ? 0.0 : state[0];
}

void Wealth::setControl(std::vector<double> const& control)
{
    d->control = control;
}

double Wealth::drift() const
{
    // With q = 10, p = 50 and s = 40 the contract gives 100; one plant of cost 30 running at 5
    // adds 50, so the rate is 150.
    return ProducerRates::wealthDrift(PlantView(d->plants), d->otcProduction, d->otcPrice, d->spot, d->control.data(),
                                      static_cast<int>(d->control.size()));
}

const Power* Wealth::plants() const { return d->plants; }

double Wealth::getOtcProduction() const { return d->otcProduction; }
double Wealth::getOtcPrice() const { return d->otcPrice; }
double Wealth::getInitialWealth() const { return d->initialWealth; }
void Wealth::setOtcProduction(double const& otcProduction) { d->otcProduction = otcProduction; }
void Wealth::setOtcPrice(double const& otcPrice) { d->otcPrice = otcPrice; }
void Wealth::setInitialWealth(double const& initialWealth) { d->initialWealth = initialWealth; }
