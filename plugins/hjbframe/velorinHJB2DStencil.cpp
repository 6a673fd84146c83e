#include "velorinHJB2DStencil.h"

velorinHJB2DStencil velorinHJB2DStencil::upwind(double emissionRate, double drift, double diffusion, double rate,
                                                double dx, double dy)
{
    velorinHJB2DStencil c;
    c.west = 0.0;
    c.east = emissionRate / dx;

    const double dc = diffusion / (dy * dy);
    c.south = dc - drift / (2.0 * dy);
    c.north = dc + drift / (2.0 * dy);
    // A drift that is not a number takes the second branch and keeps the
    // central form (its comparisons are false).
    if (drift < 0.0) {
        if (c.north < 0.0) {
            c.south = dc - drift / dy;
            c.north = dc;
        }
    } else if (c.south < 0.0) {
        c.south = dc;
        c.north = dc + drift / dy;
    }

    c.rate = rate;
    c.diagonal = -(((c.east + c.west) + c.south) + c.north + rate);
    return c;
}
