#include "VarianceGammaLaw.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Bisection for the root of a decreasing function on [low, high].
template <typename Function>
double decreasingRoot(const Function& f, double low, double high)
{
    for (int i = 0; i < 200 && high - low > 1e-17 * std::max(1.0, std::fabs(high)); ++i) {
        const double middle = 0.5 * (low + high);
        (f(middle) > 0.0 ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

} // namespace

bool VarianceGammaLaw::matchCumulants(const double c[4], double dt, Parameters& parameters)
{
    if (!(dt > 0.0))
        return false;
    const double c1 = c[0] / dt, c2 = c[1] / dt, c3 = c[2] / dt, c4 = c[3] / dt;
    if (!(c2 > 0.0) || !(c4 > 1.5 * c3 * c3 / c2) || !std::isfinite(c3) || !std::isfinite(c4))
        return false;
    double theta = 0.0, sigma2 = c2, nu = c4 / (3.0 * c2 * c2);
    if (c3 != 0.0) {
        // With u = theta / k = (c3 / c2) s and q = 3 s - 1 in (0, 1/2), the
        // third and fourth cumulants leave one decreasing equation in q:
        // 3 s^3 / q = R + 3 s^2 - 3 s, R = c4 c2 / c3^2. The law follows from
        // s through that equation, without c3 in a denominator: a tiny c3
        // (R beyond the range of q) is the symmetric law's limit s = 1/3.
        const double ratio = c4 * c2 / (c3 * c3);
        const auto equation = [ratio](double logQ) {
            const double q = std::exp(logQ);
            const double s = (1.0 + q) / 3.0;
            return 3.0 * s * s * s / q - 3.0 * s * s + 3.0 * s - ratio;
        };
        const double q = std::isfinite(ratio) ? std::exp(decreasingRoot(equation, std::log(1e-300), std::log(0.5)))
                                              : 0.0;
        const double s = (1.0 + q) / 3.0;
        const double denominator = c4 * c2 + 3.0 * c3 * c3 * s * (s - 1.0);
        nu = denominator / (3.0 * c2 * c2 * c2);
        theta = 3.0 * c2 * c2 * s * c3 / denominator;
        sigma2 = c2 * (1.0 - 2.0 * s) / s;
    }
    if (!(nu > 0.0) || !(sigma2 > 0.0) || !std::isfinite(nu) || !std::isfinite(theta))
        return false;
    parameters.theta = theta;
    parameters.sigma = std::sqrt(sigma2);
    parameters.k = 1.0 / nu;
    parameters.drift = c1 - theta;
    return true;
}

double VarianceGammaLaw::lowerGammaRatio(double a, double x)
{
    if (!(x > 0.0))
        return 0.0;
    if (std::isinf(x))
        return 1.0;
    const double logPrefactor = a * std::log(x) - x - std::lgamma(a);
    if (x < a + 1.0) {
        // Series: e^-x x^a / Gamma(a + 1) sum x^n / ((a + 1) ... (a + n)).
        double term = 1.0 / a, sum = term;
        for (int n = 1; n < 10000 && std::fabs(term) > 1e-17 * sum; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return std::min(1.0, sum * std::exp(logPrefactor));
    }
    // Continued fraction of the upper ratio (modified Lentz).
    const double tiny = 1e-300;
    double b = x + 1.0 - a, cc = 1.0 / tiny, d = 1.0 / b, h = d;
    for (int n = 1; n < 10000; ++n) {
        const double an = -n * (n - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        cc = b + an / cc;
        if (std::fabs(cc) < tiny)
            cc = tiny;
        d = 1.0 / d;
        const double step = d * cc;
        h *= step;
        if (std::fabs(step - 1.0) < 1e-16)
            break;
    }
    return std::max(0.0, 1.0 - std::exp(logPrefactor) * h);
}

std::vector<double> VarianceGammaLaw::distribution(const Parameters& p, double dt, double min, double max, int n,
                                                   const std::function<bool()>& stop)
{
    std::vector<double> values(std::max(n, 0), std::numeric_limits<double>::quiet_NaN());
    const double shape = p.k * dt;
    if (n <= 0 || !(shape > 0.0) || !(p.k > 0.0) || !(p.sigma >= 0.0) || !std::isfinite(shape))
        return values;
    const double step = n > 1 ? (max - min) / (n - 1) : 1.0;

    // The gamma variable t = k g. Below tLow the normal part is narrower than
    // a thousandth of the grid's step (or the mass left there is negligible):
    // one cell holds it. Above tHigh the mass left is below 1e-13.
    const double width = 1e-3 * std::fabs(step);
    double tLow = p.k * std::min(p.sigma > 0.0 ? std::pow(width / p.sigma, 2) : HUGE_VAL,
                                 p.theta != 0.0 ? width / std::fabs(p.theta) : HUGE_VAL);
    tLow = std::max(tLow, std::exp((std::log(1e-13) + std::lgamma(shape + 1.0)) / shape));
    double tHigh = std::max(1.0, 2.0 * shape);
    while (1.0 - lowerGammaRatio(shape, tHigh) > 1e-13 && tHigh < 1e300)
        tHigh *= 2.0;
    tLow = std::min(std::max(tLow, 1e-300), 0.5 * tHigh);
    const double span = std::log(tHigh / tLow);
    const int cellCount = std::max(1, std::min(20000, static_cast<int>(std::ceil(span / std::log(1.01)))));
    const double ratio = std::exp(span / cellCount);

    // The cells: their ends in t, the mass below each and its own, and the
    // spread and shift of the normal part at its centre.
    struct Cell
    {
        double from, to, below, mass, spread, shift;
    };
    std::vector<Cell> cells;
    cells.reserve(cellCount + 1);
    const auto addCell = [&](double from, double to, double below, double upTo, double centre) {
        if (upTo - below <= 0.0)
            return;
        const double g = centre / p.k;
        cells.push_back({from, to, below, upTo - below, p.sigma * std::sqrt(g), p.drift * dt + p.theta * g});
    };
    double below = lowerGammaRatio(shape, tLow);
    addCell(0.0, tLow, 0.0, below, tLow / std::sqrt(ratio));
    double t = tLow;
    for (int i = 0; i < cellCount; ++i) {
        const double next = i + 1 == cellCount ? HUGE_VAL : t * ratio;
        const double upTo = lowerGammaRatio(shape, next);
        addCell(t, next, below, upTo, t * std::sqrt(ratio));
        below = upTo;
        t = next;
    }

    const double rootHalf = std::sqrt(0.5);
    const auto normal = [rootHalf](double z, double spread) {
        return spread > 0.0 ? 0.5 * std::erfc(-z * rootHalf / spread) : (z > 0.0 ? 1.0 : z < 0.0 ? 0.0 : 0.5);
    };
    for (int i = 0; i < n; ++i) {
        if (stop && stop())
            break;
        const double x = min + i * step;
        double sum = 0.0;
        for (const Cell& cell : cells) {
            // The shift's range over the cell beside the normal part's spread.
            const double range = p.theta != 0.0 ? std::fabs(p.theta) * (cell.to - cell.from) / p.k : 0.0;
            if (cell.spread >= 10.0 * range) {
                // The normal part smooths the cell: its centre stands for it.
                sum += cell.mass * normal(x - cell.shift, cell.spread);
            } else if (cell.spread <= 1e-2 * range) {
                // Narrower than the cell: the gamma law's own distribution,
                // the cell cut where theta g + M dt passes x.
                const double crossing = p.k * (x - p.drift * dt) / p.theta;
                const double cut = std::min(std::max(crossing, cell.from), cell.to);
                const double left = cut <= cell.from ? 0.0
                                    : cut >= cell.to ? cell.mass
                                                     : lowerGammaRatio(shape, cut) - cell.below;
                sum += p.theta > 0.0 ? left : cell.mass - left;
            } else if (std::fabs(x - cell.shift) - range > 9.0 * p.sigma * std::sqrt(cell.to / p.k)) {
                // x beyond nine spreads of every point of the cell.
                sum += x > cell.shift ? cell.mass : 0.0;
            } else {
                // In between: cells narrow enough for the normal part to smooth each.
                const int parts = static_cast<int>(std::ceil(10.0 * range / cell.spread));
                const double width = (cell.to - cell.from) / parts;
                double partBelow = cell.below;
                for (int j = 1; j <= parts; ++j) {
                    const double to = j == parts ? cell.to : cell.from + j * width;
                    const double upTo = j == parts ? cell.below + cell.mass : lowerGammaRatio(shape, to);
                    const double g = (to - 0.5 * width) / p.k;
                    sum += (upTo - partBelow) * normal(x - p.drift * dt - p.theta * g, p.sigma * std::sqrt(g));
                    partBelow = upTo;
                }
            }
        }
        values[i] = std::min(1.0, std::max(0.0, sum));
    }
    return values;
}
