#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// Weighted least squares of the CIR Euler step on (1, r), weights 1 / |r|:
// r' - r = a + b r with residual variance dt sigma^2 |r|, the maximum of the
// step's likelihood. The sums are kept for the estimates' variances.
struct CIRWeightedRegression
{
    double a = 0.0, b = 0.0;
    double rss = 0.0, n = 0.0;
    double w = 0.0, wr = 0.0, wrr = 0.0, det = 0.0;
};

inline CIRWeightedRegression cirWeightedRegression(const std::vector<double>& r)
{
    CIRWeightedRegression fit;
    double wd = 0.0, wrd = 0.0;
    for (std::size_t t = 1; t < r.size(); ++t) {
        const double weight = 1.0 / std::fabs(r[t - 1]);
        const double step = r[t] - r[t - 1];
        fit.n += 1.0;
        fit.w += weight;
        fit.wr += weight * r[t - 1];
        fit.wrr += weight * r[t - 1] * r[t - 1];
        wd += weight * step;
        wrd += weight * r[t - 1] * step;
    }
    fit.det = fit.w * fit.wrr - fit.wr * fit.wr;
    fit.a = (fit.wrr * wd - fit.wr * wrd) / fit.det;
    fit.b = (fit.w * wrd - fit.wr * wd) / fit.det;
    for (std::size_t t = 1; t < r.size(); ++t)
        fit.rss += std::pow(r[t] - r[t - 1] - fit.a - fit.b * r[t - 1], 2) / std::fabs(r[t - 1]);
    return fit;
}
