#include "velorinHJBAccuracy.h"

#include "velorinHJBTimeSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A positive number rounded to three significant figures, without an
// exponent up to 10^15 nor zeros after the point.
QString threeFigures(double value)
{
    if (!(value > 0.0) || !std::isfinite(value) || value >= 1e15)
        return QString::number(value, 'g', 3);
    const int digits = int(std::floor(std::log10(value)));
    const double unit = std::pow(10.0, digits - 2);
    const double rounded = std::round(value / unit) * unit;
    const int decimals = std::max(0, 2 - int(std::floor(std::log10(rounded))));
    QString text = QString::number(rounded, 'f', decimals);
    // Trailing zeros after the point are no figures.
    if (decimals > 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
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

// Keeps the error of larger size with its place, and tells whether it did;
// one not a number counts as infinite.
bool keepLarger(double error, double e, double s, double &kept, double &keptE, double &keptS)
{
    if (std::isnan(error))
        error = std::numeric_limits<double>::infinity();
    if (!(std::fabs(error) > std::fabs(kept)))
        return false;
    kept = error;
    keptE = e;
    keptS = s;
    return true;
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

double velorinHJBAccuracy::stepLogError(double theta, double change, double steps)
{
    if (!(steps > 0.0))
        return 0.0;
    const double y = change / steps;
    // a(z) = y solved for z: (1 + theta z) = e^y (1 - (1 - theta) z).
    const double z = std::expm1(y) / (theta + (1.0 - theta) * std::exp(y));
    return steps * (y - z);
}

double velorinHJBAccuracy::stepLogErrorAt(double theta, double change, double steps, double ratio, double companionSteps)
{
    if (!(steps > 0.0))
        return 0.0;
    const double y = change / steps;
    const double z = ratio * std::expm1(y) / (theta + (1.0 - theta) * std::exp(y));
    const double held = 1.0 - (1.0 - theta) * z;
    const double explicitPart = 1.0 + theta * z;
    if (!(held > 0.0 && explicitPart > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    return companionSteps * (std::log(explicitPart) - std::log(held) - z);
}

velorinHJBAccuracy::Measured velorinHJBAccuracy::measured(const Surface &run, const Surface &companion,
                                                         const Steps &steps, double slopeFloor)
{
    Measured m;
    const int ny = std::min(run.ny, companion.ny);
    const int nx = companion.nx;
    const double n = double(steps.run), nc = double(steps.companion);
    const double ratio = nc > 0.0 ? n / nc : 1.0;
    const double spaceDivisor = steps.spaceRatio - 1.0;
    // The companion's excess of time error, of order q in the step (2 at
    // theta 1/2), over the run's; 0 at the same steps.
    const double timeExcess = ratio > 1.0 ? std::pow(ratio, steps.theta == 0.5 ? 2.0 : 1.0) - 1.0 : 0.0;
    // The upper emission row takes the tax's derivative rather than a
    // difference: what the companion differs there is the time steps'
    // alone. Row by row of spots, that difference and the run's own time
    // error it tells.
    const double top = companion.emissions[nx - 1];
    std::vector<double> timeDifference(size_t(ny), 0.0), timeError(size_t(ny), 0.0);
    for (int j = 0; j < ny; ++j) {
        const double fine = logAt(run, j, top);
        const double difference = logAt(companion, j, top) - fine;
        // A constant rate of ln V over the run's change: its error at the
        // run's steps, and the companion's excess over it.
        const double change = fine - steps.k * std::max(top, 0.0);
        const double rateError = stepLogError(steps.theta, change, n);
        const double predicted = stepLogErrorAt(steps.theta, change, n, ratio, nc) - rateError;
        timeDifference[size_t(j)] = difference;
        if (!(timeExcess > 0.0))
            // The same steps tell nothing of them: the rate's error stands.
            timeError[size_t(j)] = rateError;
        else if (rateError * predicted > 0.0 && difference * predicted > 0.0
                 && std::fabs(difference) >= 0.5 * std::fabs(predicted))
            // Where the difference bears the rate out (at least half its
            // excess, of its sign), the rows' mixing sets the run's error
            // between the rate's ratio of error to excess and Richardson's:
            // their geometric mean stands within the square root of their
            // ratio of either.
            timeError[size_t(j)] = difference * std::sqrt(rateError / (predicted * timeExcess));
        else
            timeError[size_t(j)] = difference / timeExcess;
    }
    // At the companion's emissions: the difference less the time steps'
    // is the emission step's, of order 1 (Richardson).
    const size_t size = static_cast<size_t>(nx) * ny;
    std::vector<double> companionLog(size);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double e = companion.emissions[i];
            const size_t p = size_t(nx) * size_t(j) + size_t(i);
            const double fine = logAt(run, j, e);
            companionLog[p] = logAt(companion, j, e);
            const double spaceError = (companionLog[p] - fine - timeDifference[size_t(j)]) / spaceDivisor;
            if (keepLarger(spaceError + timeError[size_t(j)], e, companion.spots[j], m.logError, m.logEmission,
                           m.logSpot))
                m.logTimeError = timeError[size_t(j)];
        }

    // The prices, ln V's slopes over each interval of the run's grid, against
    // the companion's over its interval holding that one's middle: the time
    // steps' part, the same along a row of spots, leaves the slopes.
    std::vector<double> runSlopes(static_cast<size_t>(run.nx - 1) * ny);
    double largestSlope = 0.0;
    for (int j = 0; j < ny; ++j) {
        const double *row = run.values + static_cast<long long>(run.nx) * j;
        for (int i = 0; i + 1 < run.nx; ++i) {
            // Not a number beside a value not positive.
            const double slope =
                (std::log(row[i + 1]) - std::log(row[i])) / (run.emissions[i + 1] - run.emissions[i]);
            runSlopes[size_t(run.nx - 1) * size_t(j) + size_t(i)] = slope;
            if (std::isfinite(slope))
                largestSlope = std::max(largestSlope, std::fabs(slope));
        }
    }
    const double floor = std::max(1e-3 * largestSlope, slopeFloor);
    const double *coarseEnd = companion.emissions + nx;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i + 1 < run.nx; ++i) {
            const double middle = 0.5 * (run.emissions[i] + run.emissions[i + 1]);
            const long long above = std::upper_bound(companion.emissions, coarseEnd, middle) - companion.emissions;
            const size_t k = size_t(std::min<long long>(std::max<long long>(above, 1), nx - 1) - 1);
            const size_t p = size_t(nx) * size_t(j) + k;
            const double width = companion.emissions[k + 1] - companion.emissions[k];
            const double runSlope = runSlopes[size_t(run.nx - 1) * size_t(j) + size_t(i)];
            const double error = ((companionLog[p + 1] - companionLog[p]) / width - runSlope) / spaceDivisor;
            const double scale = std::max(std::fabs(runSlope), floor);
            // With no price anywhere only an error not finite is off.
            const double price = scale > 0.0 ? error / scale : (std::isfinite(error) ? 0.0 : error);
            keepLarger(price, middle, companion.spots[j], m.priceError, m.priceEmission, m.priceSpot);
        }
    return m;
}

namespace {

// Aimed at 60 % of the bound, a margin for the estimate's own error.
const double aim = 0.6 * velorinHJBAccuracy::bound;

// The factor that brings part of ln V's error within what other leaves of
// the aim: half of it, or more where other needs less. Infinite where
// either is not finite.
double partRefinement(double part, double other)
{
    const double logAim = std::log1p(aim);
    if (!std::isfinite(part) || !std::isfinite(other))
        return std::numeric_limits<double>::infinity();
    return std::fabs(part) / (logAim - std::min(std::fabs(other), 0.5 * logAim));
}

} // namespace

double velorinHJBAccuracy::spaceRefinement(const Measured &measured)
{
    const double space = measured.logError - measured.logTimeError;
    return std::max({partRefinement(space, measured.logTimeError), std::fabs(measured.priceError) / aim, 1.0});
}

double velorinHJBAccuracy::timeRefinement(const Measured &measured)
{
    return std::max({partRefinement(measured.logTimeError, measured.logError - measured.logTimeError),
                     std::fabs(measured.priceError) / aim, 1.0});
}

double velorinHJBAccuracy::advisedPoints(long long points, const Measured &measured)
{
    return std::ceil(double(points - 1) * spaceRefinement(measured)) + 1.0;
}

double velorinHJBAccuracy::advisedSteps(long long steps, double theta, const Measured &measured)
{
    return std::ceil(double(steps) * std::pow(timeRefinement(measured), theta == 0.5 ? 0.5 : 1.0));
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
