#include "CalibrationEXP_CIR.h"
#include "CalibrationPrivate.h"

#include "RandomStuff.h"

#include <cmath>

CalibrationEXP_CIR::CalibrationEXP_CIR()
    : Calibration(1.0)
{
}

CalibrationEXP_CIR::~CalibrationEXP_CIR() = default;

std::vector<double> CalibrationEXP_CIR::f(const std::vector<double>& x) const
{
    if (!check_point(x))
        return {1e30};
    const std::vector<double>& r = d_func()->rentability_obs;
    const std::vector<bool>& fitted = d_func()->fitted;
    const double dt = d_func()->dt;
    const double kappa = x[0];
    const double mu = x[1];
    const double sigma = x[2];
    // Without a volatility no step is possible: no likelihood, not a number.
    if (!(sigma > 0.0))
        return {HUGE_VAL};
    const double logRootTwoPi = 0.5 * std::log(2.0 * std::acos(-1.0));
    double logLikelihood = 0.0;
    for (std::size_t i = 1; i < r.size(); ++i) {
        // A transition to or from a log price of 0 has a term that no
        // parameter changes: it is left out, as in closed_form_estimate().
        if ((!fitted.empty() && !fitted[i]) || r[i - 1] == 0.0 || r[i] == 0.0)
            continue;
        // The log-density itself: a large jump costs its full squared residual.
        const double sd = std::sqrt(dt * std::fabs(r[i - 1])) * sigma;
        const double z = (r[i] - (dt * kappa * (mu - r[i - 1]) + r[i - 1])) / sd;
        logLikelihood -= logRootTwoPi + std::log(sd) + 0.5 * z * z;
    }
    return {-logLikelihood};
}

// The Euler step r' = r + dt kappa (mu - r) + sqrt(dt) sigma sqrt|r| z is a
// linear regression of the step with weights 1 / |r|: its least squares
// within the bounds (dt kappa, mu) and mean weighted squared residual are the
// objective's minimum. Transitions to or from a log price of 0, whose terms
// of the objective do not depend on the parameters, are left out.
std::vector<double> CalibrationEXP_CIR::closed_form_estimate() const
{
    const std::vector<double>& r = d_func()->rentability_obs;
    const double dt = d_func()->dt;
    const std::vector<double> weight = stepWeights();
    const double kappaLow = std::max(lowerBound(0), 0.0);
    const double kappaHigh = upperBound(0);
    double a = 0.0, mean = 0.0, variance = 0.0;
    if (!bounded_reversion(r, weight, kappaLow * dt, kappaHigh * dt, a, mean, variance))
        return std::vector<double>();
    const double kappa = a <= kappaLow * dt ? kappaLow : a >= kappaHigh * dt ? kappaHigh : a / dt;
    const double sigma = std::sqrt(variance / dt);
    if (!(kappa > 0.0 && sigma > 0.0 && std::isfinite(kappa) && std::isfinite(sigma)))
        return std::vector<double>();
    return {kappa, mean, std::min(std::max(sigma, lowerBound(2)), upperBound(2))};
}

bool CalibrationEXP_CIR::closed_form_is_maximum() const
{
    return true;
}

double CalibrationEXP_CIR::delta_rentability_obs(const double& a, const double& b, const std::vector<double>& x) const
{
    const double dt = d_func()->dt;
    return (b - a - x[0] * dt * (x[1] - a)) / (std::sqrt(std::fabs(a) * dt) * x[2]);
}

double CalibrationEXP_CIR::rentability_model(const double& a, const std::vector<double>& x) const
{
    const double dt = d_func()->dt;
    const double sd = std::sqrt(dt) * x[2] * std::sqrt(std::fabs(a));
    const double m = dt * x[0] * (x[1] - a) + a;
    return std::fabs(randomStuff::normal_distribution_by_rejection(0.0, sd) + m);
}

std::string CalibrationEXP_CIR::name_of_model() const
{
    return "CIR";
}

std::string CalibrationEXP_CIR::modelTitle() const
{
    return "Exponential CIR";
}

std::string CalibrationEXP_CIR::refusedPrice(double logPrice) const
{
    return logPrice >= 0.0 ? std::string()
                           : "has a negative log price ln(1 + price / scale); this model needs prices of at least 0";
}

std::vector<double> CalibrationEXP_CIR::stepWeights() const
{
    const std::vector<double>& r = d_func()->rentability_obs;
    std::vector<double> weight(r.size(), 0.0);
    for (std::size_t t = 1; t < r.size(); ++t) {
        if (isTransition(t) && r[t - 1] != 0.0 && r[t] != 0.0)
            weight[t] = 1.0 / std::fabs(r[t - 1]);
    }
    return weight;
}

double CalibrationEXP_CIR::free_reversion() const
{
    return unbounded_reversion(d_func()->rentability_obs, stepWeights());
}
