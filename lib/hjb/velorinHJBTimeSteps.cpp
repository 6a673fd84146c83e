#include "velorinHJBTimeSteps.h"

#include <Emission.h>
#include <PowerArray.h>
#include <Spot.h>
#include <Wealth.h>

#include <algorithm>
#include <cmath>
#include <vector>

double velorinHJBTimeSteps::explicitRate(Spot &spot, const PowerArray &plants, Emission &emission, Wealth &wealth,
                                         double s, double dx, double dy, double elasticity)
{
    const std::vector<double> spotState{s};
    spot.set_state(spotState);
    const double b = spot.drift_at_state()[0];
    const double diffusion = spot.diffusion()[0][0];

    std::vector<double> fullCapacity(static_cast<size_t>(plants.number_of_plants()));
    for (int q = 0; q < plants.number_of_plants(); ++q)
        fullCapacity[static_cast<size_t>(q)] = plants.plant_capacity(q);

    emission.setControl(fullCapacity);
    const double emissionRate = emission.totalEmission();
    wealth.setSpotState(spotState);
    wealth.setControl(fullCapacity);
    const double w = wealth.drift();

    // The drift enters as a bound on the row's magnitude, whatever its sign.
    return std::fabs(b) / dy + 2.0 * diffusion / (dy * dy) + emissionRate / dx + elasticity * w;
}

double velorinHJBTimeSteps::boundedStep(double step, double theta, double cfl, double lambda)
{
    const double bound = cfl / (theta * lambda);
    if (lambda > 0.0 && std::isfinite(lambda) && bound > 0.0 && std::isfinite(bound))
        return std::min(bound, step);
    return step;
}

double velorinHJBTimeSteps::numberOfSteps(double duration, double step)
{
    return duration > 0.0 ? std::ceil(duration / step * (1.0 - 1e-12)) : 0.0;
}
