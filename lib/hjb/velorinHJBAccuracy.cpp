#include "velorinHJBAccuracy.h"

#include "velorinHJBTimeSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString velorinHJBAccuracy::percent(double error)
{
    const double value = 100.0 * error;
    return QStringLiteral("%1 %").arg(value, 0, value < 10.0 ? 'g' : 'f', value < 10.0 ? 2 : 0);
}

QString velorinHJBAccuracy::ofValue(double logError)
{
    const double size = std::fabs(logError);
    if (size > std::log(2.0))
        return QStringLiteral("%1 times").arg(std::exp(size), 0, 'g', 3);
    return percent(std::expm1(size));
}

double velorinHJBAccuracy::overstatement(double x)
{
    return x > 0.0 && std::isfinite(x) ? std::expm1(x) / x - 1.0 : 0.0;
}

double velorinHJBAccuracy::settledOverstatement(double x)
{
    return x > 0.0 && std::isfinite(x) ? 1.0 - std::log1p(x) / x : 0.0;
}

double velorinHJBAccuracy::emissionLogError(double k, double dx, double emissionRate, double hours, double low,
                                            double high)
{
    const double positive = high - std::max(low, 0.0);
    const double x = k * dx;
    if (!(positive > 0.0 && emissionRate > 0.0 && x > 0.0))
        return 0.0;
    const double settled = k * positive * settledOverstatement(x);
    if (!(hours > 0.0 && std::isfinite(hours)))
        return settled;
    return std::min(k * overstatement(x) * emissionRate * hours, settled);
}

double velorinHJBAccuracy::emissionPriceError(double k, double dx, double emissionRate, double hours)
{
    const double x = k * dx;
    if (!(emissionRate > 0.0 && x > 0.0))
        return 0.0;
    const double settled = settledOverstatement(x);
    if (!(hours > 0.0 && std::isfinite(hours)))
        return settled;
    return std::min(overstatement(x) * emissionRate * hours / dx, settled);
}

double velorinHJBAccuracy::emissionPointsWithin(double k, double low, double high, double emissionRate,
                                                double hours)
{
    // Both errors grow with the step: the longest that keeps them within the
    // bound, by bisection on k dx.
    const auto within = [&](double x) {
        const double dx = x / k;
        return emissionPriceError(k, dx, emissionRate, hours) <= bound
               && std::expm1(emissionLogError(k, dx, emissionRate, hours, low, high)) <= bound;
    };
    double shortest = 1.0, longest = 1.0;
    for (int halving = 0; halving < 1100 && !within(shortest); ++halving)
        shortest /= 2.0;
    while (within(longest) && longest < 1e6)
        longest *= 2.0;
    for (int step = 0; step < 200 && longest - shortest > 1e-12 * longest; ++step) {
        const double middle = 0.5 * (shortest + longest);
        (within(middle) ? shortest : longest) = middle;
    }
    return std::ceil((high - low) * k / shortest * (1.0 - 1e-12)) + 1.0;
}

double velorinHJBAccuracy::growthLogError(double theta, double step, double growth, double steps)
{
    const double g = step * growth;
    if (!(g > 0.0) || !(steps > 0.0))
        return 0.0;
    const double held = 1.0 - (1.0 - theta) * g;
    if (!(held > 0.0))
        return std::numeric_limits<double>::infinity();
    return steps * (std::log1p(theta * g) - std::log(held) - g);
}

double velorinHJBAccuracy::stepsWithin(double duration, double theta, double growth)
{
    const double allowed = std::log1p(bound);
    const auto within = [&](double n) {
        return std::fabs(growthLogError(theta, duration / n, growth, n)) <= allowed;
    };
    const double most = double(velorinHJBTimeSteps::mostSteps);
    double high = 1.0;
    while (!within(high)) {
        if (high >= most)
            return std::numeric_limits<double>::infinity();
        high = std::min(2.0 * high, most);
    }
    double low = std::floor(high / 2.0);
    if (low < 1.0)
        return high;
    // within(low) fails, within(high) holds.
    while (high - low > 1.0) {
        const double middle = std::floor(0.5 * (low + high));
        (within(middle) ? high : low) = middle;
    }
    return high;
}
