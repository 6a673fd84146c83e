#pragma once

#include "jnxContainerVector.h"

// The paraboloid z = x^2 + y^2 sampled every 0.1 in x and every yStep in y,
// from (-1, -1): (xCount + 1) x (yCount + 1) points, z row by row in y.
inline void fillParaboloidGrid(jnxContainerVector<double> &x, jnxContainerVector<double> &y,
                               jnxContainerVector<double> &z, int xCount, int yCount, double yStep = 0.1)
{
    for (int i = 0; i <= xCount; ++i)
        x << -1.0 + 0.1 * i;
    for (int j = 0; j <= yCount; ++j)
        y << -1.0 + yStep * j;
    for (int j = 0; j <= yCount; ++j)
        for (int i = 0; i <= xCount; ++i)
            z << x.at(i) * x.at(i) + y.at(j) * y.at(j);
}
