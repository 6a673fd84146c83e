#include "BoundedSimplex.h"

#include <algorithm>
#include <cmath>

class BoundedSimplexPrivate
{
public:
    // A coordinate whose bounds are both positive and finite is searched on
    // its logarithm: a simplex crosses decades, down to the lower bound, in
    // a few steps.
    bool logarithmic(std::size_t i) const { return lower[i] > 0.0 && std::isfinite(upper[i]); }
    // The search coordinates of x, and back (a bound kept exactly).
    std::vector<double> toSearch(std::vector<double> x) const;
    std::vector<double> fromSearch(const std::vector<double>& u) const;
    // u with every search coordinate moved within its bounds.
    std::vector<double> inside(std::vector<double> u) const;
    // The objective at u; a value that is not a number counts as infinite.
    double value(const std::vector<double>& u) const
    {
        const double v = objective(fromSearch(u));
        return std::isnan(v) ? HUGE_VAL : v;
    }

    // One Nelder-Mead search from u over the coordinates that free marks,
    // until the simplex's values agree or 2000 steps; u becomes its best
    // point, whose value it returns. The first simplex steps from u along
    // each axis, or along a staircase: each vertex one axis step further
    // from u than the last, the last one step along every axis.
    double search(std::vector<double>& u, const std::vector<bool>& free, bool staircase = false) const;
    // Searches from u, each restarted from the best point of the last (a
    // simplex that collapsed away from the minimum starts afresh), until a
    // restart of each kind, along the axes and along a staircase, lowers the
    // value by no more than rounding.
    double descend(std::vector<double>& u, const std::vector<bool>& free) const;
    // u with every coordinate of axes within rounding (as collapsed() reads
    // it) of a bound put on it.
    std::vector<double> onBounds(std::vector<double> u, const std::vector<std::size_t>& axes) const;
    // True when the simplex spans no more than rounding along every free axis.
    static bool collapsed(const std::vector<std::vector<double> >& simplex, const std::vector<std::size_t>& axes);
    bool stopped() const { return stop && stop(); }

    BoundedSimplex::Objective objective;
    std::vector<double> lower, upper;
    // The bounds in search coordinates.
    std::vector<double> low, high;
    std::function<bool()> stop;
};

std::vector<double> BoundedSimplexPrivate::toSearch(std::vector<double> x) const
{
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = std::min(std::max(x[i], lower[i]), upper[i]);
        if (logarithmic(i))
            x[i] = std::log(x[i]);
    }
    return x;
}

std::vector<double> BoundedSimplexPrivate::fromSearch(const std::vector<double>& u) const
{
    std::vector<double> x = u;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (u[i] <= low[i])
            x[i] = lower[i];
        else if (u[i] >= high[i])
            x[i] = upper[i];
        else if (logarithmic(i))
            x[i] = std::min(std::max(std::exp(u[i]), lower[i]), upper[i]);
    }
    return x;
}

std::vector<double> BoundedSimplexPrivate::inside(std::vector<double> u) const
{
    for (std::size_t i = 0; i < u.size(); ++i)
        u[i] = std::min(std::max(u[i], low[i]), high[i]);
    return u;
}

double BoundedSimplexPrivate::search(std::vector<double>& u, const std::vector<bool>& free, bool staircase) const
{
    // The simplex: u and a step of a tenth of each free coordinate (of the
    // largest coordinate's size for one at 0), turned back where a bound
    // leaves more room behind: a step cut short by a bound near u would make
    // a simplex flat along that axis, which would never leave the bound.
    std::vector<std::size_t> axes;
    double size = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) {
        size = std::max(size, std::fabs(u[i]));
        if (free[i])
            axes.push_back(i);
    }
    const std::size_t n = axes.size();
    if (n == 0)
        return value(u);
    std::vector<std::vector<double> > simplex(n + 1, u);
    for (std::size_t a = 0; a < n; ++a) {
        const std::size_t i = axes[a];
        const double step = u[i] != 0.0 ? 0.1 * std::fabs(u[i]) : 0.1 * std::max(size, 1e-8);
        std::vector<double> ahead = u, behind = u;
        ahead[i] += step;
        behind[i] -= step;
        ahead = inside(ahead);
        behind = inside(behind);
        if (staircase && a > 0)
            simplex[a + 1] = simplex[a];
        simplex[a + 1][i] = ahead[i] - u[i] >= u[i] - behind[i] ? ahead[i] : behind[i];
    }
    std::vector<double> values(n + 1);
    for (std::size_t p = 0; p <= n; ++p)
        values[p] = value(simplex[p]);
    std::vector<std::size_t> order(n + 1);
    for (int iteration = 0; iteration < 2000 && !stopped(); ++iteration) {
        for (std::size_t p = 0; p <= n; ++p)
            order[p] = p;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
        const std::size_t best = order[0], worst = order[n], second = order[n - 1];
        if (values[worst] - values[best] <= 1e-15 * (std::fabs(values[best]) + 1e-300) || collapsed(simplex, axes))
            break;
        std::vector<double> centre = u;
        for (std::size_t i : axes) {
            centre[i] = 0.0;
            for (std::size_t p = 0; p <= n; ++p)
                if (p != worst)
                    centre[i] += simplex[p][i] / n;
        }
        const auto along = [&](double t) {
            std::vector<double> y = centre;
            for (std::size_t i : axes)
                y[i] = centre[i] + t * (simplex[worst][i] - centre[i]);
            return inside(y);
        };
        const std::vector<double> reflected = along(-1.0);
        const double reflectedValue = value(reflected);
        if (reflectedValue < values[best]) {
            const std::vector<double> expanded = along(-2.0);
            const double expandedValue = value(expanded);
            const bool further = expandedValue < reflectedValue;
            simplex[worst] = further ? expanded : reflected;
            values[worst] = further ? expandedValue : reflectedValue;
        } else if (reflectedValue < values[second]) {
            simplex[worst] = reflected;
            values[worst] = reflectedValue;
        } else {
            const std::vector<double> contracted = along(reflectedValue < values[worst] ? -0.5 : 0.5);
            const double contractedValue = value(contracted);
            if (contractedValue < std::min(values[worst], reflectedValue)) {
                simplex[worst] = contracted;
                values[worst] = contractedValue;
            } else {
                for (std::size_t p = 0; p <= n; ++p) {
                    if (p == best)
                        continue;
                    for (std::size_t i : axes)
                        simplex[p][i] = simplex[best][i] + 0.5 * (simplex[p][i] - simplex[best][i]);
                    values[p] = value(simplex[p]);
                }
            }
        }
    }
    // A coordinate that ends nearer a bound than the simplex resolves is
    // put on it: else rounding in the values could keep a point a hair
    // inside over the same point on the face.
    const std::size_t best = std::min_element(values.begin(), values.end()) - values.begin();
    u = onBounds(simplex[best], axes);
    return u == simplex[best] ? values[best] : value(u);
}

std::vector<double> BoundedSimplexPrivate::onBounds(std::vector<double> u, const std::vector<std::size_t>& axes) const
{
    const auto near = [](double a, double bound) {
        return std::isfinite(bound) && std::fabs(a - bound) <= 1e-13 * std::max(std::fabs(a), std::fabs(bound));
    };
    for (std::size_t i : axes) {
        if (near(u[i], low[i]))
            u[i] = low[i];
        else if (near(u[i], high[i]))
            u[i] = high[i];
    }
    return u;
}

bool BoundedSimplexPrivate::collapsed(const std::vector<std::vector<double> >& simplex,
                                     const std::vector<std::size_t>& axes)
{
    for (std::size_t i : axes) {
        double least = simplex[0][i], most = least;
        for (const std::vector<double>& point : simplex) {
            least = std::min(least, point[i]);
            most = std::max(most, point[i]);
        }
        if (most - least > 1e-13 * std::max(std::fabs(least), std::fabs(most)))
            return false;
    }
    return true;
}

double BoundedSimplexPrivate::descend(std::vector<double>& u, const std::vector<bool>& free) const
{
    // The restarts alternate a staircase simplex with one along the axes:
    // where a kink runs across the axes (at a corner of the box, say), every
    // axis step may lead uphill while the staircase's last step leads down.
    // u is kept once restarts of both kinds from it lower the value by no
    // more than rounding.
    double least = search(u, free);
    bool staircase = true, settled = false;
    for (int restart = 0; restart < 20 && !stopped(); ++restart, staircase = !staircase) {
        std::vector<double> v = u;
        const double next = search(v, free, staircase);
        const bool lower = next < least - 1e-13 * std::fabs(least);
        if (!lower && settled)
            break;
        settled = !lower;
        if (lower) {
            u = v;
            least = next;
        }
    }
    return least;
}

BoundedSimplex::BoundedSimplex(const Objective& objective, const std::vector<double>& lower,
                               const std::vector<double>& upper)
    : d(new BoundedSimplexPrivate)
{
    d->objective = objective;
    d->lower = lower;
    d->upper = upper;
    d->low = d->toSearch(lower);
    d->high = d->toSearch(upper);
}

BoundedSimplex::~BoundedSimplex() = default;

void BoundedSimplex::setStopCondition(const std::function<bool()>& stop)
{
    d->stop = stop;
}

double BoundedSimplex::minimise(std::vector<double>& x) const
{
    std::vector<double> u = d->toSearch(x);
    const double least = d->descend(u, std::vector<bool>(u.size(), true));
    x = d->fromSearch(u);
    return least;
}

double BoundedSimplex::minimiseOverFaces(const std::vector<std::vector<double> >& starts,
                                         std::vector<double>& x) const
{
    // The interior: one search from every start, then searches restarted
    // from the three best ends until they settle.
    std::vector<std::pair<double, std::vector<double> > > ends;
    for (const std::vector<double>& start : starts) {
        if (d->stopped())
            break;
        std::vector<double> u = d->toSearch(start);
        const double value = d->search(u, std::vector<bool>(u.size(), true));
        ends.emplace_back(value, u);
    }
    std::sort(ends.begin(), ends.end(),
              [](const std::pair<double, std::vector<double> >& a, const std::pair<double, std::vector<double> >& b) {
                  return a.first < b.first;
              });
    double least = HUGE_VAL;
    std::vector<double> best;
    for (std::size_t e = 0; e < ends.size() && e < 3 && !d->stopped(); ++e) {
        std::vector<double> u = ends[e].second;
        const double value = d->descend(u, std::vector<bool>(u.size(), true));
        if (value < least) {
            least = value;
            best = d->fromSearch(u);
        }
    }
    if (best.empty())
        return least;
    // Then every face of the box (each coordinate free, on its lower or on
    // its upper bound where that is finite), from the best point moved onto it.
    const std::size_t n = best.size();
    const std::vector<double> u = d->toSearch(best);
    std::size_t faces = 1;
    for (std::size_t i = 0; i < n; ++i)
        faces *= 3;
    for (std::size_t face = 1; face < faces && !d->stopped(); ++face) {
        std::vector<bool> free(n, true);
        std::vector<double> v = u;
        bool exists = true;
        for (std::size_t i = 0, code = face; i < n; ++i, code /= 3) {
            if (code % 3 == 0)
                continue;
            free[i] = false;
            v[i] = code % 3 == 1 ? d->low[i] : d->high[i];
            exists = exists && std::isfinite(v[i]);
        }
        if (!exists)
            continue;
        // A face that comes within rounding of the best point is kept: off
        // a face along which the value is flat, a point a hair from it may
        // score lower by rounding alone.
        const double value = d->descend(v, free);
        if (value <= least + 1e-13 * std::fabs(least)) {
            least = value;
            best = d->fromSearch(v);
        }
    }
    x = best;
    return least;
}
