#pragma once

#include <memory>
#include <vector>

class Power;
class WealthPrivate;

// Wealth of the producer. Its rate at spot s under a control u (one
// production rate per plant) is
//   sum over plants of u_i (s - cost_i)  +  q (p - s),
// where q is the OTC production sold forward at the OTC price p: the
// contract pays p per unit while the quantity q is delivered at the spot
// price. The plants are read through the pointer, not owned; a null pointer
// means no plant. Control values beyond the number of plants are ignored,
// missing ones count as 0.
class Wealth
{
public:
    // No plants, everything 0.
    Wealth();
    Wealth(const Power* plants, double const& otcProduction, double const& otcPrice,
           double const& initialWealth);
    Wealth(const Wealth& other);
    Wealth& operator=(const Wealth& other);
    ~Wealth();

    // State {s}; an empty vector sets s = 0.
    void setSpotState(std::vector<double> const& state);
    void setControl(std::vector<double> const& control);
    // The wealth rate at the spot state under the control.
    double drift() const;

    // The plants read; null when none.
    const Power* plants() const;

    double getOtcProduction() const;
    double getOtcPrice() const;
    double getInitialWealth() const;
    void setOtcProduction(double const& otcProduction);
    void setOtcPrice(double const& otcPrice);
    void setInitialWealth(double const& initialWealth);

private:
    std::unique_ptr<WealthPrivate> d;
};
