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
    double logLikelihood = 0.0;
    for (std::size_t i = 1; i < r.size(); ++i) {
        if (!fitted.empty() && !fitted[i])
            continue;
        const double sd = std::sqrt(dt) * sigma * std::sqrt(std::fabs(r[i - 1]));
        const double m = dt * kappa * (mu - r[i - 1]) + r[i - 1];
        double p = 1.0;
        if (r[i] != 0.0)
            p = pdf_normal((r[i] - m) / sd, 0.0, 1.0) / sd;
        // A density that is not positive, not a number (a transition from a
        // log price of 0) or above 1e30 (a tiny sd) is floored.
        if (!(p > 0.0) || p > 1e30)
            p = 1e-16;
        logLikelihood += std::log(p);
    }
    return {-logLikelihood};
}

// The Euler step r' = r + a + b r + sqrt(dt) sigma sqrt|r| z, divided by
// sqrt|r|, is a linear regression with constant variance: its least squares
// (a, b) and mean squared residual are the objective's minimum. Transitions
// to or from a log price of 0, which the objective leaves out, are left out.
std::vector<double> CalibrationEXP_CIR::closed_form_estimate() const
{
    const std::vector<double>& r = d_func()->rentability_obs;
    const double dt = d_func()->dt;
    double count = 0.0;
    double s11 = 0.0, s12 = 0.0, s22 = 0.0, s1y = 0.0, s2y = 0.0;
    for (std::size_t t = 1; t < r.size(); ++t) {
        const double root = std::sqrt(std::fabs(r[t - 1]));
        if (!isTransition(t) || root == 0.0 || r[t] == 0.0)
            continue;
        const double x1 = 1.0 / root;
        const double x2 = r[t - 1] / root;
        const double y = (r[t] - r[t - 1]) / root;
        count += 1.0;
        s11 += x1 * x1;
        s12 += x1 * x2;
        s22 += x2 * x2;
        s1y += x1 * y;
        s2y += x2 * y;
    }
    const double det = s11 * s22 - s12 * s12;
    if (count < 3.0 || !(det > 0.0))
        return std::vector<double>();
    const double a = (s22 * s1y - s12 * s2y) / det;
    const double b = (s11 * s2y - s12 * s1y) / det;
    double rss = 0.0;
    for (std::size_t t = 1; t < r.size(); ++t) {
        const double root = std::sqrt(std::fabs(r[t - 1]));
        if (!isTransition(t) || root == 0.0 || r[t] == 0.0)
            continue;
        const double residual = (r[t] - r[t - 1] - a - b * r[t - 1]) / root;
        rss += residual * residual;
    }
    const double sigma = std::sqrt(rss / (count * dt));
    if (!(b < 0.0 && sigma > 0.0 && std::isfinite(sigma)))
        return std::vector<double>();
    return {-b / dt, -a / b, sigma};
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
