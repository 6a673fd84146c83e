#pragma once

#include <limits>

class Emission;
class PowerArray;
class Spot;
class Wealth;

// The time steps of an HJB run, shared by the time-step process and the
// form that shows them before a run. T is the period's duration and h the
// step, both in hours.
class velorinHJBTimeSteps
{
public:
    // The rate of the explicit bound,
    //   lambda = |b| / dy + 2 D / dy^2 + E / dx + gamma w,
    // at the spot price s with every plant at full capacity (b, D: spot
    // drift and diffusion; E: emission rate; w: wealth rate; dx, dy: the
    // grid's emission and spot spacings). The spot's state, the emission's
    // control and the wealth's spot state and control are left at these values.
    static double explicitRate(Spot &spot, const PowerArray &plants, Emission &emission, Wealth &wealth, double s,
                               double dx, double dy, double elasticity);
    // min(CFL / (theta lambda), step) when lambda and the bound are positive
    // and finite, else step.
    static double boundedStep(double step, double theta, double cfl, double lambda);
    // ceil(T / h), a quotient within rounding of a whole number being that
    // number; 0 for a period of no length.
    static double numberOfSteps(double duration, double step);
    // The most time steps a run can take: it counts them, and the value
    // function file its slices (one more), in 32 bits.
    static constexpr long long mostSteps = std::numeric_limits<int>::max() - 1LL;
};
