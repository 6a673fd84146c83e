#include "velorinValueFunctionRange.h"

#include <cmath>
#include <limits>

namespace velorinValueFunctionRange {

QString warning(const jnxContainerVector<double> &values, long long points, long long time,
                const long long *maximumTime, const QString &node)
{
    long long below = 0, beyond = 0;
    for (long long i = 0; i < points; ++i) {
        const double v = std::fabs(values.at(i));
        if (v > 0.0 && v < std::numeric_limits<double>::min())
            ++below;
        else if (!std::isfinite(v))
            ++beyond;
    }
    if (below == 0 && beyond == 0)
        return QString();
    const QString where = maximumTime ? QStringLiteral("at time step %1 of %2").arg(time).arg(*maximumTime)
                                      : QStringLiteral("at time step %1").arg(time);
    return QStringLiteral("The value function leaves the range of a double %1: %2 of its %3 values lie below the "
                          "smallest normal double (2.2e-308) and %4 are infinite or not a number, so the slices "
                          "from there on are not right. Shorten the horizon, or lower the utility's elasticity "
                          "(%5 node).")
        .arg(where)
        .arg(below)
        .arg(points)
        .arg(beyond)
        .arg(node);
}

} // namespace velorinValueFunctionRange
