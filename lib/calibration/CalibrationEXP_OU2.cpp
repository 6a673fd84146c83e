#include "CalibrationEXP_OU2.h"
#include "CalibrationPrivate.h"

#include "RandomStuff.h"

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
    const double sd = sigma * std::sqrt((1.0 - std::exp(-2.0 * kappa * dt)) / (2.0 * kappa));
    double logLikelihood = 0.0;
    double before = r.empty() ? 0.0 : std::sqrt(r[0]);
    for (std::size_t i = 1; i < r.size(); ++i) {
        const double root = std::sqrt(r[i]);
        const double m = e * (before - mu) + mu;
        before = root;
        if (!fitted.empty() && !fitted[i])
            continue;
        double p = 1.0;
        if (r[i] != 0.0)
            p = (pdf_normal((root - m) / sd, 0.0, 1.0) + pdf_normal((-root - m) / sd, 0.0, 1.0)) / (2.0 * root * sd);
        // A density that is not positive (or not a number, off the model's
        // domain) is floored.
        if (!(p > 0.0))
            p = 1e-16;
        logLikelihood += std::log(p);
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
    const double sd = x[2] * std::sqrt((1.0 - std::exp(-2.0 * kappa * dt)) / (2.0 * kappa));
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
