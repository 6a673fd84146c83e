/*
 * Turns a duration and a step into a step count, testing the step before dividing by it and the
 * quotient before converting it to int.
 */
#include "velorinTimeStepCount.h"

#include "jnxLogger.h"

#include <cmath>
#include <limits>

namespace {
// A path holds count + 1 doubles in a QVector, whose size in bytes is an int.
const double maximumCount = double(std::numeric_limits<int>::max()) / sizeof(double) - 64.0;

bool refuse(const QString &process, const QString &reason)
{
    jnxLog(17, process + QStringLiteral(": ") + reason + QStringLiteral(" Nothing is done"));
    return false;
}
} // namespace

bool velorinTimeStepCount(const QString &process, double duration, double step, int &count)
{
    if (!(step > 0.0) || std::isinf(step))
        return refuse(process, QStringLiteral("the simulation time step is not a positive number."));
    // Negated so that a NaN duration is refused too; zero passes and gives a count of 0.
    if (!(duration >= 0.0))
        return refuse(process, QStringLiteral("the reference period ends before it starts."));
    const double steps = std::floor(duration / step);
    // An infinite quotient is refused here as well, which keeps the cast within int.
    if (!(steps <= maximumCount))
        return refuse(process, QStringLiteral("the reference period holds too many time steps."));
    count = int(steps);
    return true;
}
