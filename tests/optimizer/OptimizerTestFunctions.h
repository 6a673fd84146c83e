#ifndef VELORIN_OPTIMIZERTESTFUNCTIONS_H
#define VELORIN_OPTIMIZERTESTFUNCTIONS_H

#include <functional>
#include <vector>

class Optimizer;

// Objectives with their minimum 0, and an ask/tell driver, shared by the
// optimizer tests and benchmarks.
namespace OptimizerTestFunctions {

typedef std::function<double(const std::vector<double>&)> Objective;

double sphere(const std::vector<double>& x);
double rosenbrock(const std::vector<double>& x);

// Ellipsoid of condition number 1e6 in a random orthonormal basis fixed by seed.
Objective rotatedEllipsoid(int n, unsigned seed);

struct Result {
    int evaluations = 0;   // evaluations until the target was reached, or all of them
    double bestF = 0.0;
    bool reached = false;
};

// Runs the ask/tell loop from x0 until an evaluation reaches target, the
// optimizer stops or budget evaluations have been made.
Result minimise(Optimizer& optimizer, const Objective& f, const std::vector<double>& x0, double target,
                int budget);

} // namespace OptimizerTestFunctions

#endif // VELORIN_OPTIMIZERTESTFUNCTIONS_H
