#include "velorinValueFunctionRange.h"

#include <jnxLogger.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velorinValueFunctionRange {

Finding check(const jnxContainerVector<double> &values, long long points, long long time,
              const long long *maximumTime, const QString &node, QString *text)
{
    long long below = 0, negative = 0, zero = 0, beyond = 0;
    double lowest = 0.0;
    for (long long i = 0; i < points; ++i) {
        const double v = values.at(i);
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
        // a sum beyond the largest double, or values gone below the smallest.
        const QString cause =
            negative > 0 ? QStringLiteral("The implicit step flips its sign where the value function grows "
                                          "fastest, at the upper end of the emissions, by the utility's elasticity "
                                          "times the tax rate times the emission rate: lower the utility's "
                                          "elasticity or the tax rate, or take the explicit scheme with a theta "
                                          "above 0, whose CFL number bounds the time step")
            : beyond > 0 ? QStringLiteral("Its sums grew beyond the largest double (1.8e308): lower the utility's "
                                          "elasticity, the tax rate or the largest emission, or shorten the horizon")
                         : QStringLiteral("Its values fell below the range of a double: shorten the horizon, or "
                                          "lower the utility's elasticity");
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
          const long long *maximumTime, const QString &node, bool &toldBelow, bool &toldNotCarried)
{
    if (toldNotCarried)
        return;
    QString text;
    switch (check(values, points, time, maximumTime, node, &text)) {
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
