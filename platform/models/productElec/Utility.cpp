/*
 * Evaluates the utility from one stored elasticity, which each copy holds for itself.
 */
#include "Utility.h"

#include <cmath>

class UtilityPrivate
{
public:
    double elasticity = 0.0;
};

Utility::Utility()
    : d(new UtilityPrivate)
{
}

Utility::Utility(double const& elasticity)
    : d(new UtilityPrivate{elasticity})
{
}

Utility::Utility(const Utility& other)
    : d(new UtilityPrivate(*other.d))
{
}

Utility& Utility::operator=(const Utility& other)
{
    *d = *other.d;
    return *this;
}

Utility::~Utility() = default;

double Utility::getUtility(double const& x) const
{
    const double g = d->elasticity;
    // The formula below would be 0 / 0 here.
    if (g == 0.0)
        return x;
    // expm1 keeps the digits that 1 - exp(-g x) loses to cancellation when g x is near 0.
    return -std::expm1(-g * x) / g;
}

double Utility::getElasticity() const { return d->elasticity; }
void Utility::setElasticity(double const& elasticity) { d->elasticity = elasticity; }
