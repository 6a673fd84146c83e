#pragma once

#include <memory>

class TaxPrivate;

// CO2 tax: the emission above the initial allocation is taxed at the tax rate.
class Tax
{
public:
    // Allocation 0, rate 0.
    Tax();
    Tax(double const& initialAllocation, double const& taxRate);
    Tax(const Tax& other);
    Tax& operator=(const Tax& other);
    ~Tax();

    // rate * (x - allocation) when x >= allocation, else 0.
    double getTax(double const& x) const;

    double getInitialAllocation() const;
    double getTaxRate() const;
    void setInitialAllocation(double const& initialAllocation);
    void setTaxRate(double const& taxRate);

private:
    std::unique_ptr<TaxPrivate> d;
};
