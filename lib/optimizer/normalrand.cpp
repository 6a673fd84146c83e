/*
 * Turns two uniform draws into one normal deviate, redrawing a zero whose logarithm would be
 * infinite.
 */
#include "normalrand.h"

#include <cmath>
#include <cstdlib>

double normalrand()
{
    double u1 = std::rand() / 2147483647.0;
    while (u1 == 0.0)
        u1 = std::rand() / 2147483647.0;
    const double u2 = std::rand() / 2147483647.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}
