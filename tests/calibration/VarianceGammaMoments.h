#pragma once

#include <cmath>
#include <vector>

// Raw moments 1 to 4 (index 0 holds 0) of M dt + theta g + sigma sqrt(g) z,
// g a gamma draw of shape k dt and scale 1/k, from the cumulants of the
// variance-gamma law.
inline std::vector<double> varianceGammaMoments(double theta, double sigma, double k, double M, double dt)
{
    const double k1 = (M + theta) * dt;
    const double k2 = (sigma * sigma + theta * theta / k) * dt;
    const double k3 = (3.0 * sigma * sigma * theta / k + 2.0 * std::pow(theta, 3) / (k * k)) * dt;
    const double k4 = (3.0 * std::pow(sigma, 4) / k + 12.0 * sigma * sigma * theta * theta / (k * k)
                       + 6.0 * std::pow(theta, 4) / std::pow(k, 3)) * dt;
    return {0.0, k1, k2 + k1 * k1, k3 + 3.0 * k2 * k1 + std::pow(k1, 3),
            k4 + 4.0 * k3 * k1 + 3.0 * k2 * k2 + 6.0 * k2 * k1 * k1 + std::pow(k1, 4)};
}
