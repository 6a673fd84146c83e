/*
 * Supplies minimisation problems whose lowest value is 0 and a loop that drives an optimizer on
 * them. The objectives are plain functions of a vector; rotatedEllipsoid builds one whose basis
 * and scales are copied into the returned closure. minimise alternates ask, evaluation and tell,
 * and keeps its own best value beside the optimizer's.
 */
#include "OptimizerTestFunctions.h"

#include "Optimizer.h"

#include <cmath>
#include <random>

namespace OptimizerTestFunctions {

double sphere(const std::vector<double>& x)
{
    double sum = 0.0;
    for (double value : x)
        sum += value * value;
    return sum;
}

double rosenbrock(const std::vector<double>& x)
{
    double sum = 0.0;
    // Writing i + 1 < x.size() avoids the unsigned wrap of size() - 1 on an empty vector; with
    // fewer than two coordinates the sum stays 0.
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        const double a = x[i + 1] - x[i] * x[i];
        const double b = 1.0 - x[i];
        sum += 100.0 * a * a + b * b;
    }
    return sum;
}

Objective rotatedEllipsoid(int n, unsigned seed)
{
    // Gram-Schmidt on Gaussian vectors gives a random orthonormal basis.
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal;
    std::vector<std::vector<double> > rotation(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        std::vector<double>& row = rotation[i];
        for (double& value : row)
            value = normal(generator);
        for (int k = 0; k < i; ++k) {
            double dot = 0.0;
            for (int j = 0; j < n; ++j)
                dot += row[j] * rotation[k][j];
            for (int j = 0; j < n; ++j)
                row[j] -= dot * rotation[k][j];
        }
        const double norm = std::sqrt(sphere(row));
        for (double& value : row)
            value /= norm;
    }
    std::vector<double> scale(n, 1.0);
    // The scales rise geometrically from 1 to 1e6, for n = 3 as 1, 1e3, 1e6. With n = 1 the loop
    // is skipped, so n - 1 never divides as zero.
    for (int i = 1; i < n; ++i)
        scale[i] = std::pow(1e6, static_cast<double>(i) / (n - 1));
    return [rotation, scale](const std::vector<double>& x) {
        double sum = 0.0;
        for (std::size_t i = 0; i < rotation.size(); ++i) {
            double y = 0.0;
            for (std::size_t j = 0; j < x.size(); ++j)
                y += rotation[i][j] * x[j];
            sum += scale[i] * y * y;
        }
        return sum;
    };
}

Result minimise(Optimizer& optimizer, const Objective& f, const std::vector<double>& x0, double target,
                int budget)
{
    Result result;
    optimizer.init();
    optimizer.setStartPoint(x0);
    result.bestF = f(x0);
    optimizer.updateBestFit({result.bestF});
    // The budget is tested between populations, so the last one may overshoot it. The evaluation
    // of x0 is not counted.
    while (result.evaluations < budget) {
        std::vector<std::vector<double> > population = optimizer.ask();
        std::vector<std::vector<double> > fitness(optimizer.getEvalNumber());
        for (int k = 0; k < optimizer.getEvalNumber(); ++k) {
            fitness[k] = {f(population[k])};
            ++result.evaluations;
            if (fitness[k][0] < result.bestF)
                result.bestF = fitness[k][0];
            // Returning here skips tell, so the optimizer does not learn of the point that reached
            // the target.
            if (result.bestF <= target) {
                result.reached = true;
                return result;
            }
        }
        optimizer.tell(population, fitness);
        if (!optimizer.getOptContinue())
            break;
    }
    return result;
}

} // namespace OptimizerTestFunctions
