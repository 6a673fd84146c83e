#pragma once

#include "RandomStuff.h"
#include "Spot.h"

#include <algorithm>
#include <vector>

// An hourly price path of the spot model from its scale (log price 0 for the
// exponential models), returned newest first as the calibration takes it.
inline std::vector<double> simulatedPrices(const Spot& spot, int hours, double dt, int seed)
{
    randomStuff::set_seed(seed);
    std::vector<double> path(hours, 0.0);
    path[0] = spot.get_spot_scale();
    spot.simulate_path(dt, path);
    std::reverse(path.begin(), path.end());
    return path;
}
