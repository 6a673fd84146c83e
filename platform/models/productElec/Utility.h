#pragma once

#include <memory>

class UtilityPrivate;

// Exponential utility of elasticity g: U(x) = (1 - exp(-g x)) / g, and its
// limit U(x) = x at g = 0.
class Utility
{
public:
    // Elasticity 0.
    Utility();
    explicit Utility(double const& elasticity);
    Utility(const Utility& other);
    Utility& operator=(const Utility& other);
    ~Utility();

    double getUtility(double const& x) const;

    double getElasticity() const;
    void setElasticity(double const& elasticity);

private:
    std::unique_ptr<UtilityPrivate> d;
};
