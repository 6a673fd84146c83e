/*
 * Turns the rates of change of the grid's rows into a step length and a count of steps. The models
 * are evaluated at the ends of the spot range or at one price; the resulting rates cap the user's
 * step, and the capped step gives the count. Evaluating a rate leaves the models it sets in
 * another state, which a caller must not rely on being preserved.
 */
#include "velorinHJBTimeSteps.h"

#include <Emission.h>
#include <PowerArray.h>
#include <Spot.h>
#include <Wealth.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The plants at full capacity where the spot price s exceeds their cost, or
// all of them; the others off.
std::vector<double> capacities(const PowerArray &plants, double s, bool paidOnly)
{
    std::vector<double> control(static_cast<size_t>(plants.number_of_plants()));
    for (int q = 0; q < plants.number_of_plants(); ++q)
        control[static_cast<size_t>(q)] = !paidOnly || s > plants.plant_cost(q) ? plants.plant_capacity(q) : 0.0;
    return control;
}

double wealthRate(Wealth &wealth, double s, const std::vector<double> &control)
{
    wealth.setSpotState(std::vector<double>{s});
    wealth.setControl(control);
    return wealth.drift();
}

} // namespace

double velorinHJBTimeSteps::explicitRate(Spot &spot, const PowerArray &plants, Emission &emission, Wealth &wealth,
                                         double sLow, double sHigh, double dx, double dy, double elasticity)
{
    // Each call sets price and control before it reads the drift, so the order in which the two
    // arguments are evaluated does not matter.
    const double w = std::max(wealthRate(wealth, sLow, capacities(plants, sLow, true)),
                              wealthRate(wealth, sHigh, capacities(plants, sHigh, true)));

    const std::vector<double> spotState{sHigh};
    spot.set_state(spotState);
    const double b = spot.drift_at_state()[0];
    const double diffusion = spot.diffusion()[0][0];
    const std::vector<double> fullCapacity = capacities(plants, sHigh, false);
    emission.setControl(fullCapacity);
    const double emissionRate = emission.totalEmission();
    // Called only for the state it leaves in wealth; its rate is dropped, w being already taken.
    wealthRate(wealth, sHigh, fullCapacity);

    // The drift enters as a bound on the row's magnitude, whatever its sign.
    return std::fabs(b) / dy + 2.0 * diffusion / (dy * dy) + emissionRate / dx + elasticity * std::max(w, 0.0);
}

double velorinHJBTimeSteps::growthRate(const PowerArray &plants, Wealth &wealth, double s, double elasticity)
{
    const std::vector<double> off(static_cast<size_t>(plants.number_of_plants()), 0.0);
    return std::max(-elasticity * wealthRate(wealth, s, off), 0.0);
}

double velorinHJBTimeSteps::growthStep(double theta, double growth)
{
    const double implicitPart = 1.0 - theta;
    // Negated so that a growth that is not a number also gives infinity.
    if (!(growth > 0.0 && implicitPart > 0.0))
        return std::numeric_limits<double>::infinity();
    return 0.5 / (implicitPart * growth);
}

double velorinHJBTimeSteps::boundedStep(double step, double theta, double cfl, double lambda, double growth)
{
    // With theta 0.5, cfl 0.9 and lambda 10 the bound is 0.18, and a growth of 2 allows 0.5: a
    // user's step of 1 becomes 0.18.
    const double bound = cfl / (theta * lambda);
    if (theta > 0.0 && lambda > 0.0 && std::isfinite(lambda) && bound > 0.0 && std::isfinite(bound))
        step = std::min(bound, step);
    return std::min(step, growthStep(theta, growth));
}

double velorinHJBTimeSteps::numberOfSteps(double duration, double step)
{
    // The factor takes a quotient of 24.000000000001 just below 24, so that ceil gives 24 and not
    // 25.
    return duration > 0.0 ? std::ceil(duration / step * (1.0 - 1e-12)) : 0.0;
}
