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
                                      double dx, double dy);

    double west = 0.0;
    double east = 0.0;
    double south = 0.0;
    double north = 0.0;
    double rate = 0.0;
    double diagonal = 0.0;
};
