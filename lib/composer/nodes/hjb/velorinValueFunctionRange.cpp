#include "velorinValueFunctionRange.h"

#include <jnxLogger.h>
#include <velorinStructuredGrid.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velorinValueFunctionRange {

namespace {

// Where the values that are not carried lie on an (emission, spot) grid:
// their index ranges, and whether they fill every emission of the spot
// prices they lie at, or the upper emission end alone.
struct Place
{
    int iLow = 0, iHigh = -1, jLow = 0, jHigh = -1;
    bool everyEmission = true;
    bool upperEndOnly = true;
};

bool notCarried(double v)
{
    return !std::isfinite(v) || v <= 0.0;
}

Place placeOf(const jnxContainerVector<double> &values, int nx, int ny)
{
    Place place;
    for (int j = 0; j < ny; ++j) {
        int inRow = 0;
        for (int i = 0; i < nx; ++i) {
            if (!notCarried(values.at(qlonglong(j) * nx + i)))
                continue;
            ++inRow;
            if (place.iHigh < 0) {
                place.iLow = place.iHigh = i;
                place.jLow = j;
            }
            place.iLow = std::min(place.iLow, i);
            place.iHigh = std::max(place.iHigh, i);
            place.jHigh = j;
            place.upperEndOnly = place.upperEndOnly && i == nx - 1;
        }
        place.everyEmission = place.everyEmission && (inRow == 0 || inRow == nx);
    }
    return place;
}

// "the <plural> a to b", or "the <singular> a" when both are the same.
QString range(const char *singular, const char *plural, double low, double high)
{
    return low == high ? QStringLiteral("the %1 %2").arg(QLatin1String(singular)).arg(low)
                       : QStringLiteral("the %1 %2 to %3").arg(QLatin1String(plural)).arg(low).arg(high);
}

// Why a slice holds negative values: read from where they lie on the grid
// when it is known.
QString negativeCause(const jnxContainerVector<double> &values, long long points, const velorinStructuredGrid *grid)
{
    const QString shorter = QStringLiteral("shorten the time step, or lower the CFL number");
    if (!grid || grid->numberOfDimensions() != 2 || grid->numberOfPoints(0) * grid->numberOfPoints(1) != points
        || grid->coordinates(0).count() < grid->numberOfPoints(0)
        || grid->coordinates(1).count() < grid->numberOfPoints(1))
        return QStringLiteral("A step longer than the scheme's rows hold flips their sign: the explicit part of a "
                              "theta above 0 beyond its CFL bound, or a growth of the value function, such as the "
                              "wealth rate of an OTC contract paid less than the spot price, beyond what the "
                              "implicit part holds: ")
               + shorter;
    const int nx = int(grid->numberOfPoints(0)), ny = int(grid->numberOfPoints(1));
    const Place place = placeOf(values, nx, ny);
    const QString emissions =
        range("emission", "emissions", grid->coordinate(0, place.iLow), grid->coordinate(0, place.iHigh));
    const QString spots =
        range("spot price", "spot prices", grid->coordinate(1, place.jLow), grid->coordinate(1, place.jHigh));
    if (place.upperEndOnly)
        return QStringLiteral("They lie at the upper end of the emissions alone (%1), at %2, whose "
                              "rows take the derivative the boundary gives: the step is longer than these rows hold; ")
                   .arg(emissions, spots)
               + shorter;
    if (place.everyEmission)
        return QStringLiteral("They lie at every emission of %1, a cause that does not depend on "
                              "the emission: the rates of these prices, the growth that the wealth rate of an OTC "
                              "contract paid less than the spot price gives, or the spot's drift and diffusion in "
                              "the explicit part of a theta above 0, call for a shorter step than the run took; "
                              "lower the OTC production, ")
                   .arg(spots)
               + shorter;
    return QStringLiteral("They lie at %1 of %2, where the emission rate of the "
                          "running plants over the emission step and the spot's rates enter the explicit part of a "
                          "theta above 0 beyond its CFL bound: ")
               .arg(emissions, spots)
           + shorter;
}

// Why a slice holds zeros beside positive values up to `largest`. The
// linear solvers take the values far below a slice's largest at the scale of
// that largest one, so they round to zero those below largest x 4.9e-324,
// the smallest double: from a largest of 2^52 on, that drops normal doubles,
// and the spread of the values, not the range of a double, ends the run.
QString zeroCause(double largest)
{
    const double rounded = largest * std::numeric_limits<double>::denorm_min();
    if (!(rounded >= std::numeric_limits<double>::min()))
        return QStringLiteral("Its values fell below the range of a double: shorten the horizon, or lower the "
                              "utility's elasticity");
    return QStringLiteral("Its values spread wider than the linear solver carries: it takes the values far below "
                          "the largest one, %1, at that one's scale, so values below %2 come out zero, though a "
                          "double holds values down to 2.2e-308. Narrow the spread: take more time steps, "
                          "shorten the horizon, or lower the utility's "
                          "elasticity, the OTC production or the upper spot price")
        .arg(largest, 0, 'g', 3)
        .arg(rounded, 0, 'g', 2);
}

} // namespace

Finding check(const jnxContainerVector<double> &values, long long points, long long time,
              const long long *maximumTime, const QString &node, QString *text, const velorinStructuredGrid *grid)
{
    long long below = 0, negative = 0, zero = 0, beyond = 0;
    double lowest = 0.0, largest = 0.0;
    for (long long i = 0; i < points; ++i) {
        const double v = values.at(i);
        if (std::isfinite(v))
            largest = std::max(largest, v);
        if (!std::isfinite(v)) {
            ++beyond;
        } else if (v < 0.0) {
            ++negative;
            lowest = std::min(lowest, v);
        } else if (v == 0.0) {
            ++zero;
        } else if (v < std::numeric_limits<double>::min()) {
            ++below;
        }
    }
    const QString where = maximumTime ? QStringLiteral("at time step %1 of %2").arg(time).arg(*maximumTime)
                                      : QStringLiteral("at time step %1").arg(time);
    if (negative > 0 || zero > 0 || beyond > 0) {
        // The first kind present names the cause: a step that flips the sign,
        // a sum beyond the largest double, or zeros, of values gone below the
        // smallest double or spread wider than the solver carries.
        const QString cause =
            negative > 0 ? negativeCause(values, points, grid)
            : beyond > 0 ? QStringLiteral("Its sums grew beyond the largest double (1.8e308): lower the utility's "
                                          "elasticity, the tax rate or the largest emission, or shorten the horizon")
                         : zeroCause(largest);
        const QString least =
            negative > 0 ? QStringLiteral(" (the lowest %1)").arg(lowest, 0, 'g', 3) : QString();
        *text = QStringLiteral("The value function holds values the scheme cannot carry %1: %2 of its %3 values are "
                               "negative%4, %5 are zero and %6 are infinite or not a number, though the expected "
                               "utility it stands for is positive, so the slices from there on are no result. %7 (%8 "
                               "node).")
                    .arg(where)
                    .arg(negative)
                    .arg(points)
                    .arg(least)
                    .arg(zero)
                    .arg(beyond)
                    .arg(cause, node);
        return NotCarried;
    }
    if (below == 0)
        return InRange;
    *text = QStringLiteral("The value function leaves the range of a double %1: %2 of its %3 values lie below the "
                           "smallest normal double (2.2e-308), so the slices from there on are not right. Shorten "
                           "the horizon, or lower the utility's elasticity (%4 node).")
                .arg(where)
                .arg(below)
                .arg(points)
                .arg(node);
    return BelowRange;
}

void tell(const jnxContainerVector<double> &values, long long points, long long time,
          const long long *maximumTime, const QString &node, bool &toldBelow, bool &toldNotCarried,
          const velorinStructuredGrid *grid)
{
    if (toldNotCarried)
        return;
    QString text;
    switch (check(values, points, time, maximumTime, node, &text, grid)) {
    case InRange: return;
    case BelowRange:
        if (toldBelow)
            return;
        toldBelow = true;
        jnxLogWarning(17, text);
        return;
    case NotCarried:
        toldNotCarried = true;
        jnxLog(17, text);
        return;
    }
}

} // namespace velorinValueFunctionRange
