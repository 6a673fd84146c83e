#pragma once

#include <limits>

class Emission;
class PowerArray;
class Spot;
class Wealth;

// The time steps of an HJB run, shared by the time-step process and the
// form that shows them before a run. T is the period's duration and h the
// step, both in hours. Of the theta scheme, the part theta h of the operator
// is explicit and the part (1 - theta) h implicit.
class velorinHJBTimeSteps
{
public:
    // The rate of the explicit bound, the largest magnitude of a row's
    // diagonal,
    //   lambda = |b| / dy + 2 D / dy^2 + E / dx + gamma max(w, 0),
    // with b and D the spot drift and diffusion at the upper spot price
    // sHigh, E the emission rate with every plant at full capacity and w the
    // largest wealth rate of the spot range's ends sLow and sHigh (each plant
    // whose cost the price exceeds at full capacity, the others off); dx, dy
    // are the grid's emission and spot spacings. A negative wealth rate
    // lowers no diagonal's magnitude: it is a growth, bounded apart. The
    // spot's state, the emission's control and the wealth's spot state and
    // control are left at sHigh with every plant at full capacity.
    static double explicitRate(Spot &spot, const PowerArray &plants, Emission &emission, Wealth &wealth,
                               double sLow, double sHigh, double dx, double dy, double elasticity);
    // The growth rate of a row at the spot price s where no plant runs,
    // gamma max(-w, 0): what the wealth rate of the contract alone makes the
    // value grow per hour there. The rows of running plants grow less, the
    // control law running a plant only when the price pays its cost. The
    // wealth's spot state and control are left at s with every plant off.
    static double growthRate(const PowerArray &plants, Wealth &wealth, double s, double elasticity);
    // The longest step whose implicit part (1 - theta) h holds the growth G:
    // (1 - theta) h G = 1/2, the implicit factor of the growth at most 2;
    // infinity when there is no growth or no implicit part.
    static double growthStep(double theta, double growth);
    // The step of the run: the user's step, no longer than CFL / (theta lambda)
    // when theta, lambda and that bound are positive and finite, nor than
    // growthStep(theta, growth).
    static double boundedStep(double step, double theta, double cfl, double lambda, double growth);
    // ceil(T / h), a quotient within rounding of a whole number being that
    // number; 0 for a period of no length.
    static double numberOfSteps(double duration, double step);
    // The most time steps a run can take: it counts them, and the value
    // function file its slices (one more), in 32 bits.
    static constexpr long long mostSteps = std::numeric_limits<int>::max() - 1LL;
};
