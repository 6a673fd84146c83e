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
    const double dt = d_func()->dt;
    const double kappa = x[0];
    const double mu = x[1];
    const double sigma = x[2];
    double logLikelihood = 0.0;
    for (std::size_t i = 1; i < r.size(); ++i) {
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
