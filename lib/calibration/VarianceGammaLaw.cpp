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
        for (int n = 1; n < 10000000 && std::fabs(term) > 1e-17 * sum; ++n) {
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

namespace {

// The standard normal distribution function at z / spread (a step where spread is 0).
double normal(double z, double spread)
{
    static const double rootHalf = std::sqrt(0.5);
    return spread > 0.0 ? 0.5 * std::erfc(-z * rootHalf / spread) : (z > 0.0 ? 1.0 : z < 0.0 ? 0.0 : 0.5);
}

// The share of the gamma law's mass below g0 that lies below y, where below
// g0 its density is proportional to g^(a - 1) and the increment is
// sigma sqrt(g) z: with g = g0 U^(1/a), b = |y| / (sigma sqrt(g0)) and
// w = U^(-1/(2a)), it is E[Phi(b w)] for y > 0 and E[1 - Phi(b w)] below,
// E[1 - Phi(b w)] = 1 - Phi(b) - b^(2a) 2^(-a) / (2 sqrt(pi)) Gamma(1/2 - a, b^2 / 2).
double nearAtomShare(double a, double y, double sigma, double g0)
{
    static const double rootPi = std::sqrt(std::acos(-1.0));
    const double b = std::fabs(y) / (sigma * std::sqrt(g0));
    const double s = 0.5 - a;
    const double upper =
        std::tgamma(s) * (1.0 - VarianceGammaLaw::lowerGammaRatio(s, 0.5 * b * b)) * std::pow(2.0, -a) / (2.0 * rootPi);
    const double beyond = std::min(0.5, std::max(0.0, 1.0 - normal(b, 1.0) - std::pow(b, 2.0 * a) * upper));
    return y > 0.0 ? 1.0 - beyond : beyond;
}

} // namespace

std::vector<double> VarianceGammaLaw::distribution(const Parameters& p, double dt, const std::vector<double>& points,
                                                   const std::function<bool()>& stop)
{
    std::vector<double> values(points.size(), std::numeric_limits<double>::quiet_NaN());
    const double shape = p.k * dt;
    if (!(shape > 0.0) || !(p.sigma >= 0.0) || !std::isfinite(shape) || !std::isfinite(p.k) || !std::isfinite(p.sigma)
        || !std::isfinite(p.theta) || !std::isfinite(p.drift * dt))
        return values;
    const double atom = p.drift * dt;

    if (p.sigma == 0.0) {
        // The gamma law itself: theta g <= y.
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (stop && stop())
                break;
            const double y = points[i] - atom;
            if (p.theta == 0.0)
                values[i] = y >= 0.0 ? 1.0 : 0.0;
            else {
                const double below = lowerGammaRatio(shape, p.k * y / p.theta);
                values[i] = p.theta > 0.0 ? below : 1.0 - below;
            }
        }
        return values;
    }

    // A law normal to within 1e-6 (the Edgeworth terms of its skewness and
    // excess kurtosis, from its cumulants): the normal distribution.
    const double s2 = p.sigma * p.sigma, theta2 = p.theta * p.theta;
    const double c2 = (s2 + theta2 / p.k) * dt;
    const double c3 = (3.0 * s2 * p.theta / p.k + 2.0 * theta2 * p.theta / (p.k * p.k)) * dt;
    const double c4 = (3.0 * s2 * s2 / p.k + 12.0 * s2 * theta2 / (p.k * p.k) + 6.0 * theta2 * theta2 / (p.k * p.k * p.k)) * dt;
    const double skewness = c3 / std::pow(c2, 1.5), kurtosis = c4 / (c2 * c2);
    if (0.07 * std::fabs(skewness) + 0.05 * kurtosis + 0.03 * skewness * skewness < 1e-6) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (stop && stop())
                break;
            values[i] = normal(points[i] - atom - p.theta * dt, std::sqrt(c2));
        }
        return values;
    }

    // The gamma variable t = k g, cut into cells of a common ratio from tLow
    // to tHigh (above it the mass left is below 1e-13), narrow beside the
    // law's own spread in ln t. Below tLow, for small shapes, the density is
    // proportional to t^(shape - 1) and theta g is negligible beside the
    // normal part: that part is integrated exactly (nearAtomShare), however
    // close x lies to M dt. For larger shapes the mass below tLow is
    // negligible.
    const bool nearAtom = shape < 0.25;
    double tLow;
    if (nearAtom) {
        tLow = 1e-8;
        if (p.theta != 0.0)
            tLow = std::min(tLow, p.k * std::pow(1e-6 * p.sigma / p.theta, 2));
    } else {
        tLow = shape;
        while (lowerGammaRatio(shape, tLow) > 1e-14 && tLow > 1e-300)
            tLow = std::max(tLow - std::sqrt(shape), 0.5 * tLow);
    }
    tLow = std::max(tLow, 1e-300);
    double tHigh = std::max(1.0, shape);
    while (1.0 - lowerGammaRatio(shape, tHigh) > 1e-13 && tHigh < 1e300)
        tHigh = std::min(tHigh + 2.0 * std::sqrt(shape) + 1.0, 2.0 * tHigh);
    const double width = std::min(1e-2, 2e-2 / std::sqrt(shape));
    const double span = std::log(tHigh / tLow);
    const int cellCount = std::max(1, std::min(200000, static_cast<int>(std::ceil(span / width))));
    const double logRatio = span / cellCount;

    // The cells: their ends in t, the mass below each and its own, and the
    // spread and shift of the normal part at the cell's mean of g (so that
    // theta g is right to first order).
    struct Cell
    {
        double from, to, below, mass, spread, shift;
    };
    std::vector<Cell> cells;
    cells.reserve(cellCount);
    const double lowMass = lowerGammaRatio(shape, tLow);
    double below = lowMass, belowNext = lowerGammaRatio(shape + 1.0, tLow);
    for (int i = 0; i < cellCount; ++i) {
        const double from = tLow * std::exp(i * logRatio);
        const double to = i + 1 == cellCount ? tHigh : tLow * std::exp((i + 1) * logRatio);
        const double upTo = i + 1 == cellCount ? 1.0 : lowerGammaRatio(shape, to);
        const double upToNext = i + 1 == cellCount ? 1.0 : lowerGammaRatio(shape + 1.0, to);
        const double mass = std::max(0.0, upTo - below);
        double mean = mass > 0.0 ? shape * (upToNext - belowNext) / mass : 0.0;
        if (!(mean > from && mean < to))
            mean = std::sqrt(from * to);
        const double g = mean / p.k;
        cells.push_back({from, to, below, mass, p.sigma * std::sqrt(g), atom + p.theta * g});
        below = upTo;
        belowNext = upToNext;
    }

    std::vector<std::vector<double> > partMasses(cells.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (stop && stop())
            break;
        const double x = points[i];
        const double y = x - atom;
        double sum = 0.0;
        // Below tLow.
        if (nearAtom)
            sum += lowMass * nearAtomShare(shape, y, p.sigma, tLow / p.k);
        else
            sum += lowMass * normal(y - p.theta * 0.5 * tLow / p.k, p.sigma * std::sqrt(0.5 * tLow / p.k));
        // Cells wholly below t where |y| exceeds nine spreads of the normal
        // part and twice theta g: x lies beyond them all.
        const double gStep = std::min(std::pow(y / (18.0 * p.sigma), 2),
                                      p.theta != 0.0 ? std::fabs(y / (2.0 * p.theta)) : HUGE_VAL);
        std::size_t first = 0;
        if (p.k * gStep > tLow) {
            first = static_cast<std::size_t>(
                std::min<double>(cells.size(), std::floor(std::log(p.k * gStep / tLow) / logRatio)));
            if (first > 0 && y > 0.0)
                sum += cells[first - 1].below + cells[first - 1].mass - lowMass;
        }
        for (std::size_t c = first; c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            if (!(cell.mass > 0.0))
                continue;
            // The shift's range over the cell beside the normal part's spread.
            const double range = std::fabs(p.theta) * (cell.to - cell.from) / p.k;
            if (cell.spread >= 30.0 * range) {
                // The normal part smooths the cell: its mean stands for it.
                sum += cell.mass * normal(x - cell.shift, cell.spread);
            } else if (std::fabs(x - cell.shift) - range > 9.0 * p.sigma * std::sqrt(cell.to / p.k)) {
                // x beyond nine spreads of every point of the cell.
                sum += x > cell.shift ? cell.mass : 0.0;
            } else if (cell.spread <= 1e-2 * range) {
                // Narrower than the cell: the gamma law's own distribution,
                // the cell cut where theta g + M dt passes x.
                const double crossing = p.k * y / p.theta;
                const double cut = std::min(std::max(crossing, cell.from), cell.to);
                const double left = cut <= cell.from ? 0.0
                                    : cut >= cell.to ? cell.mass
                                                     : lowerGammaRatio(shape, cut) - cell.below;
                sum += p.theta > 0.0 ? left : cell.mass - left;
            } else {
                // In between: parts narrow enough for the normal part to
                // smooth each; their masses, once found, serve every point.
                std::vector<double>& masses = partMasses[c];
                const int parts = static_cast<int>(std::ceil(30.0 * range / cell.spread));
                const double step = (cell.to - cell.from) / parts;
                if (masses.empty()) {
                    double partBelow = cell.below;
                    for (int j = 1; j <= parts; ++j) {
                        const double upTo =
                            j == parts ? cell.below + cell.mass : lowerGammaRatio(shape, cell.from + j * step);
                        masses.push_back(upTo - partBelow);
                        partBelow = upTo;
                    }
                }
                for (int j = 0; j < parts; ++j) {
                    const double g = (cell.from + (j + 0.5) * step) / p.k;
                    sum += masses[j] * normal(y - p.theta * g, p.sigma * std::sqrt(g));
                }
            }
        }
        values[i] = std::min(1.0, std::max(0.0, sum));
    }
    return values;
}
