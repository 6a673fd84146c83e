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
    const double v = sigma * sigma * (1.0 - std::exp(-2.0 * kappa * dt)) / (2.0 * kappa);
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
// follows: the bounded regression is its minimum.
std::vector<double> CalibrationEXP_OU::closed_form_estimate() const
{
    return reversion_estimate(d_func()->rentability_obs);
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
    const double sd = x[2] * std::sqrt((1.0 - std::exp(-2.0 * kappa * dt)) / (2.0 * kappa));
    return (b - e * a - (1.0 - e) * mu) / sd;
}

double CalibrationEXP_OU::rentability_model(const double& a, const std::vector<double>& x) const
{
    const double dt = d_func()->dt;
    const double kappa = x[0];
    const double mu = x[1];
    const double sd = x[2] * std::sqrt((1.0 - std::exp(-2.0 * kappa * dt)) / (2.0 * kappa));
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
