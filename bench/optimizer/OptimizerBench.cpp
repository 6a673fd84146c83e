// Function evaluations each optimizer needs to reach f <= 1e-8 in dimension 10,
// over 21 seeds of rand(). Counters: median, min and max evaluations (a run that
// misses the target within the budget counts as the budget), the number of runs
// that reached the target, and the median and worst best f.
#include "OptimizerTestFunctions.h"
#include "Optimizer_ES.h"
#include "Optimizer_ES_CMA.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace OptimizerTestFunctions;

const int dimension = 10;
const int seeds = 21;
const double target = 1e-8;
const int budget = 200000;

enum Function { Sphere, Ellipsoid, Rosenbrock };

std::unique_ptr<Optimizer> makeOptimizer(Optimizer::Type type)
{
    // Both start with a step size of 0.5; the iteration limit is left to the budget.
    if (type == Optimizer::ES)
        return std::unique_ptr<Optimizer>(new Optimizer_ES(1.5, 1e-15, 1000000, 30));
    return std::unique_ptr<Optimizer>(new Optimizer_ES_CMA(1.0, 0.0, 1000000));
}

void evaluationsToTarget(benchmark::State& state, Optimizer::Type type, Function function)
{
    const Objective f = function == Sphere      ? Objective(sphere)
                      : function == Ellipsoid   ? rotatedEllipsoid(dimension, 7)
                                                : Objective(rosenbrock);
    const std::vector<double> x0(dimension, function == Rosenbrock ? 0.0 : 1.0);
    std::vector<double> evaluations;
    std::vector<double> bestF;
    int reached = 0;
    for (auto _ : state) {
        evaluations.clear();
        bestF.clear();
        reached = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            std::srand(seed);
            std::unique_ptr<Optimizer> optimizer = makeOptimizer(type);
            const Result result = minimise(*optimizer, f, x0, target, budget);
            evaluations.push_back(result.reached ? result.evaluations : budget);
            bestF.push_back(result.bestF);
            reached += result.reached ? 1 : 0;
        }
    }
    std::sort(evaluations.begin(), evaluations.end());
    std::sort(bestF.begin(), bestF.end());
    state.counters["evals_median"] = evaluations[seeds / 2];
    state.counters["evals_min"] = evaluations.front();
    state.counters["evals_max"] = evaluations.back();
    state.counters["reached"] = reached;
    state.counters["bestF_median"] = bestF[seeds / 2];
    state.counters["bestF_max"] = bestF.back();
}

} // namespace

BENCHMARK_CAPTURE(evaluationsToTarget, CMA_sphere, Optimizer::ES_CMA, Sphere)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(evaluationsToTarget, CMA_ellipsoid, Optimizer::ES_CMA, Ellipsoid)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(evaluationsToTarget, CMA_rosenbrock, Optimizer::ES_CMA, Rosenbrock)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(evaluationsToTarget, ES_sphere, Optimizer::ES, Sphere)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(evaluationsToTarget, ES_ellipsoid, Optimizer::ES, Ellipsoid)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(evaluationsToTarget, ES_rosenbrock, Optimizer::ES, Rosenbrock)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
