/*
 * Wraps the standard library's NaN and infinity tests for doubles.
 */
#include "jnxMath.h"

#include <cmath>

bool jnxIsNan(double value)
{
    return std::isnan(value);
}

bool jnxIsInfinite(double value)
{
    return std::isinf(value);
}
