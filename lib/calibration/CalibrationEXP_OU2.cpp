#include "CalibrationEXP_OU2.h"
#include "CalibrationPrivate.h"

#include "RandomStuff.h"

#include <algorithm>
#include <cmath>

CalibrationEXP_OU2::CalibrationEXP_OU2()
    : Calibration(1.0)
{
}

CalibrationEXP_OU2::~CalibrationEXP_OU2() = default;

std::vector<double> CalibrationEXP_OU2::f(const std::vector<double>& x) const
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
    const double sd = sigma * std::sqrt(-std::expm1(-2.0 * kappa * dt) / (2.0 * kappa));
    // Without a spread no step is possible: no likelihood, not a number.
    if (!(sd > 0.0))
        return {HUGE_VAL};
    const double logRootTwoPi = 0.5 * std::log(2.0 * std::acos(-1.0));
    double logLikelihood = 0.0;
    double before = r.empty() ? 0.0 : std::sqrt(r[0]);
    for (std::size_t i = 1; i < r.size(); ++i) {
        const double root = std::sqrt(r[i]);
        const double m = e * (before - mu) + mu;
        before = root;
        if (!fitted.empty() && !fitted[i])
            continue;
        // A log price of 0 adds no term. Otherwise the folded normal's
        // log-density itself, its two branches summed on the log scale: a
        // large jump costs its full squared residual.
        if (r[i] == 0.0)
            continue;
        const double high = -0.5 * std::pow((root - m) / sd, 2);
        const double low = -0.5 * std::pow((-root - m) / sd, 2);
        const double top = std::max(high, low);
        if (!std::isfinite(top))
            return {HUGE_VAL};
        logLikelihood += top + std::log1p(std::exp(std::min(high, low) - top)) - logRootTwoPi
                         - std::log(2.0 * root * sd);
    }
    return {-logLikelihood};
}

// The square root of the log price is an AR(1) process, folded at 0: the
// bounded regression of the square roots, which leaves the fold out, is close
// to the objective's minimum when the roots lie well above 0.
std::vector<double> CalibrationEXP_OU2::closed_form_estimate() const
{
    std::vector<double> roots = d_func()->rentability_obs;
    for (double& value : roots)
        value = std::sqrt(value);
    return reversion_estimate(roots);
}

double CalibrationEXP_OU2::delta_rentability_obs(const double& a, const double& b, const std::vector<double>& x) const
{
    const double dt = d_func()->dt;
    const double kappa = x[0];
    const double mu = x[1];
    const double sigma = x[2];
    const double root = std::sqrt(std::fabs(a));
    return (b - (a + dt * (sigma * sigma + 2.0 * kappa * root * (mu - root))))
           / (2.0 * sigma * std::sqrt(std::fabs(a) * dt));
}

double CalibrationEXP_OU2::rentability_model(const double& a, const std::vector<double>& x) const
{
    const double dt = d_func()->dt;
    const double kappa = x[0];
    const double mu = x[1];
    const double sd = x[2] * std::sqrt(-std::expm1(-2.0 * kappa * dt) / (2.0 * kappa));
    const double y = randomStuff::normal_distribution_by_rejection(std::exp(-kappa * dt) * (std::sqrt(a) - mu) + mu, sd);
    return y * y;
}

std::string CalibrationEXP_OU2::name_of_model() const
{
    return "OU2";
}

std::string CalibrationEXP_OU2::modelTitle() const
{
    return "Exponential O-U²/2";
}

std::string CalibrationEXP_OU2::refusedPrice(double logPrice) const
{
    return logPrice >= 0.0 ? std::string()
                           : "has a negative log price ln(1 + price / scale); this model needs prices of at least 0";
}

double CalibrationEXP_OU2::free_reversion() const
{
    std::vector<double> roots = d_func()->rentability_obs;
    std::vector<double> weight(roots.size(), 0.0);
    for (std::size_t t = 0; t < roots.size(); ++t) {
        roots[t] = std::sqrt(roots[t]);
        weight[t] = isTransition(t) ? 1.0 : 0.0;
    }
    return unbounded_reversion(roots, weight);
}
