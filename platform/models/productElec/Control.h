#pragma once

#include <memory>
#include <vector>

class Power;
class Utility;
class Tax;
class ControlPrivate;

// Control laws of the producer: each returns one production rate per plant,
// either 0 or the plant's full capacity, at the spot state {s} and the
// cumulated emission state {e}. The plants, utility and tax are read through
// their pointers, not owned. A null plant set gives an empty control, a null
// utility counts as elasticity 0 and a null tax as no tax.
class Control
{
public:
    Control();
    Control(const Power* plants, const Utility* utility, const Tax* tax);
    Control(const Control& other);
    Control& operator=(const Control& other);
    ~Control();

    // States {s} and {e}; an empty vector sets 0.
    void setSpotState(std::vector<double> const& state);
    void setEmissionState(std::vector<double> const& state);

    // Optimal control of the HJB equation for exponential utility, given the
    // derivative dV/de of the value function along the emission and its value
    // V. The producer minimises V (terminal value exp(g tau e+)), so each plant
    // runs at full capacity exactly when
    //   g (s - cost_i) V - emission_i dV/de > 0,
    // which minimises E(u) dV/de - g w(u, s) V over the controls
    // (g: elasticity, E: emission rate, w: wealth rate).
    std::vector<double> control_optimalHJB(double const& dVde, double const& V) const;

    // Full capacity when s > cost_i, else 0.
    std::vector<double> control_marginalCost() const;

    // As control_marginalCost(), with the cost raised by
    // tax rate * emission_i once e >= the tax's initial allocation.
    std::vector<double> control_conditionalMarginalCost() const;

    // The same laws written into a caller's buffer, resized to one value per
    // plant: a buffer reused from step to step is allocated only once.
    void control_optimalHJB(double const& dVde, double const& V, std::vector<double>& control) const;
    void control_marginalCost(std::vector<double>& control) const;
    void control_conditionalMarginalCost(std::vector<double>& control) const;

    // The plants, utility and tax read; null when none.
    const Power* plants() const;
    const Utility* utility() const;
    const Tax* tax() const;

private:
    std::unique_ptr<ControlPrivate> d;
};
