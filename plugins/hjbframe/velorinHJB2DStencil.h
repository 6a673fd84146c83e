#pragma once

// The five coefficients of one row of the 2-D HJB operator at a grid point
// (west/east along the emission, south/north along the spot price). The
// operator at the point is
//   diagonal V + west V(W) + east V(E) + south V(S) + north V(N),
// with diagonal = -(east + west + south + north + rate).
class velorinHJB2DStencil
{
public:
    // The row from the rates of the generator at the point: emission rate E
    // (forward difference along e), spot drift m (central difference, upwinded
    // where a central coefficient would be negative), spot diffusion D and
    // discount rate rho; dx and dy are the grid steps.
    static velorinHJB2DStencil upwind(double emissionRate, double drift, double diffusion, double rate,
                                      double dx, double dy)
    {
        return spotTerms(drift, diffusion, dy).withEmission(emissionRate, rate, dx);
    }

    // The south and north coefficients alone, which depend on the spot price
    // only: shared by the points of a grid row.
    static velorinHJB2DStencil spotTerms(double drift, double diffusion, double dy)
    {
        velorinHJB2DStencil c;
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
        return c;
    }

    // These spot coefficients completed by the emission rate E and the
    // discount rate rho.
    velorinHJB2DStencil withEmission(double emissionRate, double rate, double dx) const
    {
        velorinHJB2DStencil c = *this;
        c.west = 0.0;
        c.east = emissionRate / dx;
        c.emission = emissionRate;
        c.rate = rate;
        c.diagonal = -(((c.east + c.west) + c.south) + c.north + rate);
        return c;
    }

    double west = 0.0;
    double east = 0.0;
    double south = 0.0;
    double north = 0.0;
    // The emission rate E behind the east coefficient, and the discount rate.
    double emission = 0.0;
    double rate = 0.0;
    double diagonal = 0.0;
};
