// Times each sparse solver on the upwinded 2-D convection-diffusion matrix of
// an implicit HJB-like step (I - dt A) on m x m grids; reports the final
// relative residual and whether the solver reported convergence.
#include "jnxAbstractProcessFactory.h"
#include "jnxContainerVector.h"
#include "jnxPluginManager.h"
#include "velorinAbstractSparseSystemSolver.h"
#include "velorinSparseMatrix.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <memory>

namespace {

void buildOperator(velorinSparseMatrix &a, int m)
{
    const double dt = 0.5, vx = 3.0, vy = -2.0;
    QVector<qlonglong> counts, columns;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const int p = j * m + i;
            qlonglong count = 1;
            columns << p;
            if (i > 0) { columns << p - 1; ++count; }
            if (i < m - 1) { columns << p + 1; ++count; }
            if (j > 0) { columns << p - m; ++count; }
            if (j < m - 1) { columns << p + m; ++count; }
            counts << count;
        }
    a.initialize(m * m, columns.count());
    a.setNonZeroCoefficientLineByLine(counts, columns);
    const double west = dt * (1.0 + vx), east = dt, south = dt, north = dt * (1.0 - vy);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const int p = j * m + i;
            a.setCoefficient(1.0 + west + east + south + north, p, p);
            if (i > 0) a.setCoefficient(-west, p, p - 1);
            if (i < m - 1) a.setCoefficient(-east, p, p + 1);
            if (j > 0) a.setCoefficient(-south, p, p - m);
            if (j < m - 1) a.setCoefficient(-north, p, p + m);
        }
}

void solve(benchmark::State &state, const char *name)
{
    const int m = static_cast<int>(state.range(0));
    velorinSparseMatrix a;
    buildOperator(a, m);
    const int n = m * m;
    jnxContainerVector<double> b(n, 1.0), x(n, 0.0), ax(n);
    std::unique_ptr<jnxAbstractProcess> process(jnxAbstractProcessFactory::instance()->create(name));
    auto *solver = qobject_cast<velorinAbstractSparseSystemSolver *>(process.get());
    if (!solver) {
        state.SkipWithError("solver plug-in not found");
        return;
    }
    solver->setMatrix(&a);
    solver->setLeftHandSide(&x);
    solver->setRightHandSide(&b);
    solver->setMaxIterationNumber(1000);
    solver->setMinResidualReduction(8);
    int status = 0;
    for (auto _ : state) {
        x.fill(0.0);
        status = solver->update();
    }
    a.productVector(x, ax);
    double r = 0.0, nb = 0.0;
    for (int i = 0; i < n; ++i) {
        r += (ax[i] - b[i]) * (ax[i] - b[i]);
        nb += b[i] * b[i];
    }
    state.counters["residual"] = std::sqrt(r / nb);
    state.counters["converged"] = status == 0 ? 1 : 0;
}

} // namespace

BENCHMARK_CAPTURE(solve, GMRES, "velorinSparseSystemSolverSparskitGMRES")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, BiCGSTAB, "velorinSparseSystemSolverSparskitBGSTAB")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, CG, "velorinSparseSystemSolverSparskitCG")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, Jacobi, "velorinSparseSystemSolverJacobi")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, GaussSeidel, "velorinSparseSystemSolverGaussSeidel")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
