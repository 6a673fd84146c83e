// Times each sparse solver on the upwinded 2-D convection-diffusion matrix of
// an implicit HJB-like step (I - dt A) on m x m grids; reports the final
// relative residual and whether the solver reported convergence, and the
// Krylov solvers on a step whose solution spans twelve decades. The Jacobi
// and Gauss-Seidel solvers are set beside plain sweeps over the raw CSR
// arrays with the same stopping rule, which reach the same iterate.
#include "jnxAbstractProcessFactory.h"
#include "jnxContainerVector.h"
#include "jnxPluginManager.h"
#include "velorinAbstractSparseSystemSolver.h"
#include "velorinBenchRatio.h"
#include "velorinSparseMatrix.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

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

const char *const solves = "solves/s";

double relativeResidual(const velorinSparseMatrix &a, const jnxContainerVector<double> &x,
                        const jnxContainerVector<double> &b)
{
    const int n = a.lineNumber();
    jnxContainerVector<double> ax(n);
    a.productVector(x, ax);
    double r = 0.0, nb = 0.0;
    for (int i = 0; i < n; ++i) {
        r += (ax[i] - b[i]) * (ax[i] - b[i]);
        nb += b[i] * b[i];
    }
    return std::sqrt(r / nb);
}

// The solver plug-in of that name set on A x = b; none, and the benchmark
// skipped with an error, when it is not there.
std::unique_ptr<velorinAbstractSparseSystemSolver> createSolver(benchmark::State &state, const char *name,
                                                                velorinSparseMatrix &a, jnxContainerVector<double> &x,
                                                                jnxContainerVector<double> &b)
{
    std::unique_ptr<jnxAbstractProcess> process(jnxAbstractProcessFactory::instance()->create(name));
    std::unique_ptr<velorinAbstractSparseSystemSolver> solver(
        qobject_cast<velorinAbstractSparseSystemSolver *>(process.get()));
    if (!solver) {
        state.SkipWithError("solver plug-in not found");
        return nullptr;
    }
    process.release();
    solver->setMatrix(&a);
    solver->setLeftHandSide(&x);
    solver->setRightHandSide(&b);
    return solver;
}

void solve(benchmark::State &state, const char *name)
{
    const int m = static_cast<int>(state.range(0));
    velorinSparseMatrix a;
    buildOperator(a, m);
    const int n = m * m;
    jnxContainerVector<double> b(n, 1.0), x(n, 0.0);
    std::unique_ptr<velorinAbstractSparseSystemSolver> solver = createSolver(state, name, a, x, b);
    if (!solver)
        return;
    solver->setMaxIterationNumber(1000);
    solver->setMinResidualReduction(8);
    int status = 0;
    for (auto _ : state) {
        x.fill(0.0);
        status = solver->update();
    }
    state.counters["residual"] = relativeResidual(a, x, b);
    state.counters["converged"] = status == 0 ? 1 : 0;
    state.counters[solves] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

// One step of the same operator from the value before it, u = A x*, to a
// solution x* that falls from 1 to 1e-12 across the grid: the solvers scale
// the unknowns by the start (that is what this case times); reports the
// largest error of a row relative to the row.
void solveFromPrevious(benchmark::State &state, const char *name)
{
    const int m = static_cast<int>(state.range(0));
    velorinSparseMatrix a;
    buildOperator(a, m);
    const int n = m * m;
    jnxContainerVector<double> exact(n), u(n), x(n);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i)
            exact[j * m + i] = std::pow(10.0, -12.0 * i / (m - 1));
    a.productVector(exact, u);
    std::unique_ptr<velorinAbstractSparseSystemSolver> solver = createSolver(state, name, a, x, u);
    if (!solver)
        return;
    int status = 0;
    for (auto _ : state) {
        x = u;
        status = solver->update();
    }
    double worst = 0.0;
    for (int p = 0; p < n; ++p)
        worst = std::max(worst, std::fabs(x[p] - exact[p]) / exact[p]);
    state.counters["rowError"] = worst;
    state.counters["converged"] = status == 0 ? 1 : 0;
    state.counters[solves] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

// Sweeps of the solvers' rule written over the raw arrays: Jacobi reads the
// previous iterate, Gauss-Seidel x itself; stop when the largest change of a
// row in a sweep falls below 1e-7 times that of sweep 0, or after sweep 1000
// (from x = 0 the solvers scale no row).
void plainSweeps(benchmark::State &state, bool jacobi)
{
    const int m = static_cast<int>(state.range(0));
    velorinSparseMatrix a;
    buildOperator(a, m);
    const int n = m * m;
    jnxContainerVector<double> b(n, 1.0), x(n, 0.0);
    const double *values = a.pointerCoefficientVector();
    const int *columns = a.pointerColumnVector();
    const int *rows = a.pointerLineVector();
    const double *rhs = b.array();
    std::vector<double> previous(static_cast<size_t>(n));
    for (auto _ : state) {
        x.fill(0.0);
        double *xs = x.array();
        const double *source = jacobi ? previous.data() : xs;
        double reference = 1.0;
        for (int sweep = 0;; ++sweep) {
            if (jacobi)
                std::copy(xs, xs + n, previous.begin());
            double change = 0.0;
            for (int j = 0; j < n; ++j) {
                double diagonal = 0.0, sum = 0.0;
                for (int k = rows[j]; k < rows[j + 1]; ++k) {
                    if (columns[k] == j)
                        diagonal = values[k];
                    else
                        sum += values[k] * source[columns[k]];
                }
                const double before = xs[j];
                xs[j] = (rhs[j] - sum) / diagonal;
                change = std::max(change, std::fabs(before - xs[j]));
            }
            if (sweep == 0 && change > 0.0)
                reference = change;
            if (change / reference < 1e-7 || sweep >= 1000)
                break;
        }
        benchmark::DoNotOptimize(xs);
    }
    state.counters["residual"] = relativeResidual(a, x, b);
    state.counters[solves] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK_CAPTURE(solve, GMRES, "velorinSparseSystemSolverSparskitGMRES")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, BiCGSTAB, "velorinSparseSystemSolverSparskitBGSTAB")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, CG, "velorinSparseSystemSolverSparskitCG")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, Jacobi, "velorinSparseSystemSolverJacobi")->Arg(101)->Arg(201)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, GaussSeidel, "velorinSparseSystemSolverGaussSeidel")->Arg(101)->Arg(201)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solveFromPrevious, GMRES, "velorinSparseSystemSolverSparskitGMRES")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solveFromPrevious, BiCGSTAB, "velorinSparseSystemSolverSparskitBGSTAB")->Arg(101)->Arg(301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainSweeps, Jacobi, true)->Arg(201)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainSweeps, GaussSeidel, false)->Arg(201)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    return velorinBenchRatioMain(argc, argv,
                                 {{"solve/Jacobi/201", "plainSweeps/Jacobi/201", solves},
                                  {"solve/GaussSeidel/201", "plainSweeps/GaussSeidel/201", solves}});
}
