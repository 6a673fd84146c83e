#include "velorinHJBAccuracy.h"

#include "velorinHJBTimeSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A positive number rounded to three significant figures, without an
// exponent up to 10^15.
QString threeFigures(double value)
{
    if (!(value > 0.0) || !std::isfinite(value) || value >= 1e15)
        return QString::number(value, 'g', 3);
    const int digits = int(std::floor(std::log10(value)));
    const double unit = std::pow(10.0, digits - 2);
    const double rounded = std::round(value / unit) * unit;
    const int decimals = std::max(0, 2 - int(std::floor(std::log10(rounded))));
    return QString::number(rounded, 'f', decimals);
}

// ln V at the emission e of a row of the surface, linear between points;
// not a number where a value is not positive and finite.
double logAt(const velorinHJBAccuracy::Surface &s, int j, double e)
{
    const double *row = s.values + static_cast<long long>(s.nx) * j;
    const double *end = s.emissions + s.nx;
    const long long above = std::lower_bound(s.emissions, end, e) - s.emissions;
    const long long i = std::min<long long>(std::max<long long>(above, 1), s.nx - 1);
    const double low = row[i - 1], high = row[i];
    if (!(low > 0.0 && high > 0.0 && std::isfinite(low) && std::isfinite(high)))
        return std::numeric_limits<double>::quiet_NaN();
    const double w = (e - s.emissions[i - 1]) / (s.emissions[i] - s.emissions[i - 1]);
    return (1.0 - w) * std::log(low) + w * std::log(high);
}

// Keeps the error of larger size with its place; one not a number counts
// as infinite.
void keepLarger(double error, double e, double s, double &kept, double &keptE, double &keptS)
{
    if (std::isnan(error))
        error = std::numeric_limits<double>::infinity();
    if (std::fabs(error) > std::fabs(kept)) {
        kept = error;
        keptE = e;
        keptS = s;
    }
}

} // namespace

QString velorinHJBAccuracy::percent(double error)
{
    const double value = std::fabs(100.0 * error);
    return (value == 0.0 ? QStringLiteral("0") : threeFigures(value)) + QStringLiteral(" %");
}

QString velorinHJBAccuracy::ofValue(double logError)
{
    const double size = std::fabs(logError);
    if (!std::isfinite(size))
        return QStringLiteral("more than %1 times").arg(largestFactor);
    if (size > std::log(2.0)) {
        const double factor = std::exp(size);
        return std::isfinite(factor) ? threeFigures(factor) + QStringLiteral(" times")
                                     : QStringLiteral("e^%1 times").arg(threeFigures(size));
    }
    return percent(std::expm1(size));
}

velorinHJBAccuracy::Measured velorinHJBAccuracy::measured(const Surface &run, const Surface &companion,
                                                         double divisor, double slopeFloor)
{
    Measured m;
    const int ny = std::min(run.ny, companion.ny);
    const int nx = companion.nx;
    std::vector<double> runLog(static_cast<size_t>(nx)), companionLog(static_cast<size_t>(nx));
    // The run's prices, scaled by gamma: the slopes of its ln V.
    std::vector<double> runSlope(static_cast<size_t>(nx) * ny), companionSlope(runSlope.size());
    double largestSlope = 0.0;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const double e = companion.emissions[i];
            runLog[size_t(i)] = logAt(run, j, e);
            companionLog[size_t(i)] = logAt(companion, j, e);
            keepLarger((companionLog[size_t(i)] - runLog[size_t(i)]) / divisor, e, companion.spots[j], m.logError,
                       m.logEmission, m.logSpot);
        }
        for (int i = 0; i + 1 < nx; ++i) {
            const double width = companion.emissions[i + 1] - companion.emissions[i];
            const size_t k = size_t(nx) * size_t(j) + size_t(i);
            runSlope[k] = (runLog[size_t(i) + 1] - runLog[size_t(i)]) / width;
            companionSlope[k] = (companionLog[size_t(i) + 1] - companionLog[size_t(i)]) / width;
            if (std::isfinite(runSlope[k]))
                largestSlope = std::max(largestSlope, std::fabs(runSlope[k]));
        }
    }
    const double floor = std::max(1e-3 * largestSlope, slopeFloor);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const size_t k = size_t(nx) * size_t(j) + size_t(i);
            const double scale = std::max(std::fabs(runSlope[k]), floor);
            const double difference = companionSlope[k] - runSlope[k];
            // With no price anywhere only a companion price not finite is off.
            const double error = scale > 0.0 ? difference / scale / divisor
                                             : (std::isfinite(difference) ? 0.0 : difference);
            keepLarger(error, 0.5 * (companion.emissions[i] + companion.emissions[i + 1]), companion.spots[j],
                       m.priceError, m.priceEmission, m.priceSpot);
        }
    return m;
}

double velorinHJBAccuracy::richardsonDivisor(double spaceRatio, double timeRatio, double theta)
{
    const double space = spaceRatio - 1.0;
    if (!(timeRatio > 1.0))
        return space;
    return std::min(space, std::pow(timeRatio, theta == 0.5 ? 2.0 : 1.0) - 1.0);
}

double velorinHJBAccuracy::refinement(const Measured &measured)
{
    // Aimed at 70 % of the bound, a margin for the estimate's own error.
    const double aim = 0.7 * bound;
    const double needed = std::max(std::fabs(measured.logError) / std::log1p(aim),
                                   std::fabs(measured.priceError) / aim);
    return std::max(needed, 1.0);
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
