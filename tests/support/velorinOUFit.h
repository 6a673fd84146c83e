#pragma once

// The least-squares AR(1) fit of transitions x -> y (y on 1 and x) read as
// the exact discretisation of an Ornstein-Uhlenbeck process over one step dt:
// the maximum of its likelihood in closed form, with the standard errors of
// its three parameters by the delta method. A truth for the calibrations that
// owes nothing to them.

#include <cmath>
#include <cstddef>
#include <vector>

struct OUFit
{
    double kappa, mu, sigma;
    double kappaError, muError, sigmaError;
    int transitions;
};

inline OUFit ouFit(const std::vector<double> &x, const std::vector<double> &y, double dt = 1.0)
{
    const double n = double(x.size());
    double mx = 0.0, my = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxx = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    const double phi = sxy / sxx, c = my - phi * mx;
    double rss = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        rss += (y[i] - c - phi * x[i]) * (y[i] - c - phi * x[i]);
    const double v = rss / n, phiError = std::sqrt(v / sxx);
    OUFit fit;
    fit.transitions = int(x.size());
    fit.kappa = -std::log(phi) / dt;
    fit.mu = c / (1.0 - phi);
    fit.sigma = std::sqrt(2.0 * fit.kappa * v / (1.0 - phi * phi));
    fit.kappaError = phiError / (phi * dt);
    fit.muError = std::sqrt(v / n) / (1.0 - phi);
    // ln sigma = (ln 2 + ln kappa + ln v - ln(1 - phi^2)) / 2.
    const double dLogSigma = -0.5 / (phi * dt * fit.kappa) + phi / (1.0 - phi * phi);
    fit.sigmaError = fit.sigma * std::sqrt(1.0 / (2.0 * n) + dLogSigma * dLogSigma * phiError * phiError);
    return fit;
}
