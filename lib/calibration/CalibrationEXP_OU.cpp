#include "CalibrationEXP_OU.h"
#include "CalibrationPrivate.h"

#include "RandomStuff.h"

#include <cmath>

CalibrationEXP_OU::CalibrationEXP_OU()
    : Calibration(0.0)
{
}

CalibrationEXP_OU::~CalibrationEXP_OU() = default;

std::vector<double> CalibrationEXP_OU::f(const std::vector<double>& x) const
{
    if (!check_point(x))
        return {1e30};
    const std::vector<double>& r = d_func()->rentability_obs;
    const std::vector<bool>& fitted = d_func()->fitted;
    const double dt = d_func()->dt;
    const double kappa = x[0];
    const double mu = x[1];
    const double sigma = x[2];
    const double e = std::exp(-kappa * dt);
    // expm1: at a tiny mean reversion 1 - exp(-2 kappa dt) would be all rounding.
    const double v = sigma * sigma * -std::expm1(-2.0 * kappa * dt) / (2.0 * kappa);
    // Without a spread no step is possible: no likelihood, not a number.
    if (!(v > 0.0))
        return {HUGE_VAL};
    double ss = 0.0;
    double transitions = 0.0;
    for (std::size_t i = 1; i < r.size(); ++i) {
        if (!fitted.empty() && !fitted[i])
            continue;
        const double residual = r[i] - (e * (r[i - 1] - mu) + mu);
        ss += residual * residual;
        transitions += 1.0;
    }
    const double pi = std::acos(-1.0);
    return {ss / (2.0 * v) + transitions * (0.5 * std::log(2.0 * pi) + 0.5 * std::log(v))};
}

// The objective is the exact likelihood of the AR(1) process the log price
// follows: the bounded regression is its minimum while its volatility lies
// within the bounds. Otherwise the noise variance, which depends on the mean
// reversion, makes the regression's mean reversion no longer the minimum:
// the profile over the mean reversion is.
std::vector<double> CalibrationEXP_OU::closed_form_estimate() const
{
    const std::vector<double> estimate = reversion_estimate(d_func()->rentability_obs);
    if (estimate.size() == 3 && estimate[2] > lowerBound(2) && estimate[2] < upperBound(2))
        return estimate;
    return clamped_volatility_estimate();
}

std::vector<double> CalibrationEXP_OU::clamped_volatility_estimate() const
{
    const std::vector<double>& r = d_func()->rentability_obs;
    const double dt = d_func()->dt;
    // Sums over the fitted transitions, centred on the older log prices' mean.
    double n = 0.0, centre = 0.0;
    for (std::size_t t = 1; t < r.size(); ++t) {
        if (isTransition(t)) {
            n += 1.0;
            centre += r[t - 1];
        }
    }
    if (n < 1.0 || !(dt > 0.0))
        return std::vector<double>();
    centre /= n;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, syy = 0.0;
    for (std::size_t t = 1; t < r.size(); ++t) {
        if (isTransition(t)) {
            const double x = r[t - 1] - centre, y = r[t] - centre;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
            syy += y * y;
        }
    }
    const double meanLow = lowerBound(1), meanHigh = upperBound(1);
    const double sigmaLow = lowerBound(2), sigmaHigh = upperBound(2);
    // For one mean reversion: the mean in closed form (the squares are a
    // quadratic in it), then the volatility that the objective takes for
    // them, moved within its bounds (the objective has one minimum in it).
    struct Point
    {
        double kappa, mu, sigma, value;
    };
    const auto profile = [&](double kappa) {
        const double e = std::exp(-kappa * dt), a = -std::expm1(-kappa * dt);
        const double sd = sy - e * sx, sdd = syy - 2.0 * e * sxy + e * e * sxx;
        const double shifted = std::min(std::max(sd / (n * a) + centre, meanLow), meanHigh) - centre;
        const double ss = std::max(sdd - 2.0 * a * shifted * sd + n * a * a * shifted * shifted, 0.0);
        const double spread = -std::expm1(-2.0 * kappa * dt) / (2.0 * kappa);
        const double sigma = std::min(std::max(std::sqrt(ss / (n * spread)), sigmaLow), sigmaHigh);
        const double v = sigma * sigma * spread;
        // A volatility of 0 (its lower bound, the stretch constant) has no likelihood.
        const double value = v > 0.0 ? ss / (2.0 * v) + 0.5 * n * std::log(v) : HUGE_VAL;
        return Point{kappa, shifted + centre, sigma, value};
    };
    // The mean reversion by the logit of a = 1 - exp(-kappa dt): a grid over
    // the bounds, then golden sections around its least point.
    const double kappaLow = std::max(lowerBound(0), 1e-300), kappaHigh = upperBound(0);
    const auto kappaOf = [&](double logit) {
        const double kappa = std::log1p(std::exp(logit)) / dt;
        return std::min(std::max(kappa, kappaLow), kappaHigh);
    };
    const auto logitOf = [&](double kappa) {
        return std::min(std::max(std::log(std::expm1(kappa * dt)), -700.0), 700.0);
    };
    const double from = logitOf(kappaLow), to = std::isfinite(kappaHigh) ? logitOf(kappaHigh) : 700.0;
    const int points = 4000;
    Point best = profile(kappaLow);
    int bestIndex = 0;
    for (int i = 1; i <= points; ++i) {
        const Point point = profile(i == points ? kappaHigh : kappaOf(from + (to - from) * i / points));
        if (point.value < best.value) {
            best = point;
            bestIndex = i;
        }
    }
    double low = from + (to - from) * std::max(bestIndex - 1, 0) / points;
    double high = from + (to - from) * std::min(bestIndex + 1, points) / points;
    const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int i = 0; i < 200 && high - low > 1e-15 * (1.0 + std::fabs(low)); ++i) {
        const double left = high - golden * (high - low), right = low + golden * (high - low);
        const Point l = profile(kappaOf(left)), rt = profile(kappaOf(right));
        (l.value < rt.value ? high : low) = l.value < rt.value ? right : left;
        for (const Point& point : {l, rt})
            if (point.value < best.value)
                best = point;
    }
    if (!std::isfinite(best.value))
        return std::vector<double>();
    return {best.kappa, best.mu, best.sigma};
}

bool CalibrationEXP_OU::closed_form_is_maximum() const
{
    return true;
}

double CalibrationEXP_OU::delta_rentability_obs(const double& a, const double& b, const std::vector<double>& x) const
{
    const double dt = d_func()->dt;
    const double kappa = x[0];
    const double mu = x[1];
    const double e = std::exp(-kappa * dt);
    const double sd = x[2] * std::sqrt(-std::expm1(-2.0 * kappa * dt) / (2.0 * kappa));
    return (b - e * a - (1.0 - e) * mu) / sd;
}

double CalibrationEXP_OU::rentability_model(const double& a, const std::vector<double>& x) const
{
    const double dt = d_func()->dt;
    const double kappa = x[0];
    const double mu = x[1];
    const double sd = x[2] * std::sqrt(-std::expm1(-2.0 * kappa * dt) / (2.0 * kappa));
    return randomStuff::normal_distribution_by_rejection(0.0, sd) + std::exp(-kappa * dt) * (a - mu) + mu;
}

std::string CalibrationEXP_OU::name_of_model() const
{
    return "OU";
}

std::string CalibrationEXP_OU::modelTitle() const
{
    return "Exponential O-U";
}

double CalibrationEXP_OU::free_reversion() const
{
    const std::vector<double>& r = d_func()->rentability_obs;
    std::vector<double> weight(r.size(), 0.0);
    for (std::size_t t = 1; t < r.size(); ++t)
        weight[t] = isTransition(t) ? 1.0 : 0.0;
    return unbounded_reversion(r, weight);
}
