/*
 * Keeps the allocation and the rate in a private object and computes the tax from them; copies
 * duplicate that object, so they share no state.
 */
#include "Tax.h"

class TaxPrivate
{
public:
    double initialAllocation = 0.0;
    double taxRate = 0.0;
};

Tax::Tax()
    : d(new TaxPrivate)
{
}

Tax::Tax(double const& initialAllocation, double const& taxRate)
    : d(new TaxPrivate{initialAllocation, taxRate})
{
}

Tax::Tax(const Tax& other)
    : d(new TaxPrivate(*other.d))
{
}

Tax& Tax::operator=(const Tax& other)
{
    *d = *other.d;
    return *this;
}

Tax::~Tax() = default;

double Tax::getTax(double const& x) const
{
    // With allocation 100 and rate 2, x = 130 gives 60, while x = 100 gives 0.
    return x >= d->initialAllocation ? d->taxRate * (x - d->initialAllocation) : 0.0;
}

double Tax::getInitialAllocation() const { return d->initialAllocation; }
double Tax::getTaxRate() const { return d->taxRate; }
void Tax::setInitialAllocation(double const& initialAllocation) { d->initialAllocation = initialAllocation; }
void Tax::setTaxRate(double const& taxRate) { d->taxRate = taxRate; }
