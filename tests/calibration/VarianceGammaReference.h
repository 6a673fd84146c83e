#ifndef VELORIN_TESTS_VARIANCEGAMMAREFERENCE_H
#define VELORIN_TESTS_VARIANCEGAMMAREFERENCE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The distribution function of a variance-gamma increment written from its
// definition, P(theta g + sigma sqrt(g) z <= y) with g of shape a and scale
// 1/k, z standard normal, as the mixture over s = ln(k g):
//   F(y) = int Phi((y - theta g) / (sigma sqrt g)) exp(a s - e^s) / Gamma(a) ds,
// by adaptive Simpson quadrature on pieces split where the integrand turns,
// narrow in the law's body.
// Below s0, where the normal part is a step (|y| beyond forty of its spreads
// and twice theta g) and e^s is negligible, the mass is exp(a s0) / Gamma(a + 1).
namespace varianceGammaReference {

inline double adaptiveSimpson(const std::function<double(double)>& f, double a, double b, double fa, double fm,
                              double fb, double whole, double tolerance, int depth)
{
    const double m = 0.5 * (a + b);
    const double lm = 0.5 * (a + m), rm = 0.5 * (m + b);
    const double flm = f(lm), frm = f(rm);
    const double left = (m - a) / 6.0 * (fa + 4.0 * flm + fm);
    const double right = (b - m) / 6.0 * (fm + 4.0 * frm + fb);
    if (depth <= 0 || std::fabs(left + right - whole) <= 15.0 * tolerance)
        return left + right + (left + right - whole) / 15.0;
    const double half = std::max(0.5 * tolerance, 1e-17);
    return adaptiveSimpson(f, a, m, fa, flm, fm, left, half, depth - 1)
           + adaptiveSimpson(f, m, b, fm, frm, fb, right, half, depth - 1);
}

inline double integrate(const std::function<double(double)>& f, double a, double b, double tolerance)
{
    const double fa = f(a), fb = f(b), fm = f(0.5 * (a + b));
    return adaptiveSimpson(f, a, b, fa, fm, fb, (b - a) / 6.0 * (fa + 4.0 * fm + fb), tolerance, 40);
}

inline double distribution(double y, double theta, double sigma, double k, double a)
{
    // a s - e^s - ln Gamma(a) about s = ln a, free of the cancellation of large terms.
    const double logA = std::log(a), constant = a * logA - a - std::lgamma(a);
    const auto density = [a, logA, constant](double s) {
        const double u = s - logA;
        return std::exp(constant - a * (std::expm1(u) - u));
    };
    const auto integrand = [&](double s) {
        const double g = std::exp(s) / k;
        const double shifted = y - theta * g;
        if (sigma == 0.0)
            return shifted > 0.0 ? density(s) : shifted < 0.0 ? 0.0 : 0.5 * density(s);
        return 0.5 * std::erfc(-shifted / (sigma * std::sqrt(2.0 * g))) * density(s);
    };
    // The lowest s: a step there, and the mass below negligible or known.
    double gStep = theta != 0.0 ? std::fabs(y / (2.0 * theta)) : HUGE_VAL;
    if (sigma > 0.0)
        gStep = std::min(gStep, std::pow(y / (40.0 * sigma), 2));
    double low = std::min(std::log(k * gStep), a < 200.0 ? -40.0 : std::log(a - 12.0 * std::sqrt(a)));
    const double high = std::log(a + 50.0 * std::sqrt(a) + 60.0);
    const double tail = low < -20.0 ? std::exp(a * low - std::lgamma(a + 1.0)) : 0.0;
    double result = y > 0.0 ? tail : 0.0;

    // Pieces no wider than a fraction of the law's spread in s, split where
    // theta g reaches y and where the normal part's spread does.
    std::vector<double> cuts = {low, high};
    if (theta != 0.0 && y / theta > 0.0)
        cuts.push_back(std::log(k * y / theta));
    if (sigma > 0.0 && y != 0.0)
        cuts.push_back(std::log(k * y * y / (sigma * sigma)));
    // The law's body in s, ln a within fifteen of its spreads.
    const double spread = 1.0 / std::max(1.0, std::sqrt(a));
    cuts.push_back(std::log(a) - 15.0 * spread);
    cuts.push_back(std::log(a) + 15.0 * spread);
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double from = std::max(cuts[i], low), to = std::min(cuts[i + 1], high);
        if (!(to > from))
            continue;
        const bool body = std::fabs(0.5 * (from + to) - std::log(a)) < 15.0 * spread;
        const int count = static_cast<int>(std::ceil((to - from) / (body ? 0.25 * spread : 0.25)));
        for (int j = 0; j < count; ++j)
            result += integrate(integrand, from + (to - from) * j / count, from + (to - from) * (j + 1) / count,
                                1e-13);
    }
    return result;
}

} // namespace varianceGammaReference

#endif // VELORIN_TESTS_VARIANCEGAMMAREFERENCE_H
