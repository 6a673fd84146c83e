// The HJB composition as the HJB tab's Run button makes it (the composer
// tab's builder, the host's run with the time-step and policy-iteration
// loops), for one week of hourly steps on grids of 101 x 101 and 201 x 201,
// beside the same steps assembled and solved by the plug-ins called
// directly: time-step calculation, initial and boundary conditions, the
// interior and boundary schemes, I - (1 - theta) dt A, the right-hand sides,
// the sparse solver and the policy stop criterion, on the model objects,
// grid, index sets and matrix pattern that the composition's nodes emitted.
//
// Counters: steps, policy passes per step (the composition's counted through
// the logger in one more run, the direct ones as they run), solver iterations
// per solve over the first steps (the smallest iteration limit under which
// the solver converges), the solves that reached the iteration limit (to be
// 0), the time per step and the extrapolation to a year of hourly steps. The
// direct run's last value function is compared with the composition's
// value-function surface. The surfaces are drawn at the last step only.
//
// The composition runs with each of the tab's BGSTAB and GMRES. Beside it,
// the same steps with the same systems solved by SPARSKIT called plainly,
// without the solver plug-ins: ILU(0)-preconditioned BiCGSTAB, the reference
// of the BGSTAB plug-in called directly and composed (the ratio table), and
// GMRES without preconditioning, as the solver plug-ins solved before they
// were preconditioned. Needs a display (OpenGL surfaces): xvfb-run.

#include "velorinCompositionBenchSupport.h"
#include "velorinHJBBenchCase.h"

#include "hjbCompositionTestSupport.h"

#include "velorinAbstractSparseSystemSolver.h"
#include "velorinComposerNodeHJBPolicyIterationStopCriterium.h"
#include "velorinBenchRatio.h"
#include "velorinData.h"
#include "velorinHJBAbstractBoundaryConditions.h"
#include "velorinHJBAbstractDiscreteScheme.h"
#include "velorinHJBAbstractInitialConditions.h"
#include "velorinHJBAbstractTimeStepCalculation.h"
#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinPlot3DView.h"
#include "velorinPortfolioTab.h"
#include "velorinReferencePeriod.h"
#include "velorinSparseMatrix.h"
#include "velorinSpotTab.h"
#include "velorinStructuredGrid.h"
#include "velorinStructuredGridBoundary.h"

#include <jnxAbstractProcessFactory.h>
#include <jnxContainerVector.h>
#include <jnxPluginManager.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" {
void amux_(int *n, double *x, double *y, double *a, int *ja, int *ia);
void ilu0_(int *n, double *a, int *ja, int *ia, double *alu, int *jlu, int *ju, int *iw, int *ierr);
void lusol_(int *n, double *y, double *x, double *alu, int *jlu, int *ju);
void bcgstab_(int *n, double *rhs, double *sol, int *ipar, double *fpar, double *w);
void gmres_(int *n, double *rhs, double *sol, int *ipar, double *fpar, double *w);
}

namespace {

const char *const stepsPerSecond = "steps/s";
// The HJB tab's linear solvers BGSTAB and GMRES, and their plug-ins.
const int bgstab = 0;
const int gmres = 1;
const char *const solverIdentifiers[] = {"velorinSparseSystemSolverSparskitBGSTAB",
                                         "velorinSparseSystemSolverSparskitGMRES"};
const char *const limitReached = "limit reached";
const int hoursPerYear = 8760;
// Steps whose solves are searched for their iteration counts.
const int countedSteps = 2;

template <typename Interface>
std::unique_ptr<Interface> create(const char *identifier)
{
    jnxAbstractProcess *process = jnxAbstractProcessFactory::instance()->create(identifier);
    Interface *typed = dynamic_cast<Interface *>(process);
    if (!typed)
        delete process;
    return std::unique_ptr<Interface>(typed);
}

// The four tabs on one week hourly (4 to 11 January 2010), one coal plant,
// an Ornstein-Uhlenbeck price, a tax on every tonne, n x n points.
struct HJBCase
{
    explicit HJBCase(int n)
    {
        velorinSetHJBBenchCase(tabs, n);
        tabs.hjb->setMaximumNumberOfTimeSteps(hoursPerYear);
        tabs.hjb->setLinearSolver(gmres);
        tabs.hjb->setViewRefreshTimeStep(7 * 24);
        tabs.hjb->setWriteValueFunctionHJBFile(1);
        tabs.hjb->setValueFunctionHJBFileName(folder.filePath("value.hjb"));
    }

    // Runs the composition once unless it is loaded already.
    void load()
    {
        if (!loaded)
            velorinRunComposition(*tabs.composer, velorinComposerTab::HJBComposition);
        loaded = true;
    }

    const jnxContainerVector<double> *valueFunctionSurface() const
    {
        auto *surface =
            qobject_cast<velorinPlot3DView *>(tabs.hjb->hjbView()->views().value("HJBValueFunctionSurface"));
        return surface ? surface->dataZ() : nullptr;
    }

    QTemporaryDir folder;
    HJBTabs tabs;
    bool loaded = false;
    // Node runs of the logged run, by linear solver.
    int loggedSteps[2] = {0, 0};
    int loggedPasses[2] = {0, 0};
    int loggedSolves[2] = {0, 0};
};

std::unique_ptr<HJBCase> hjbCases[2];

HJBCase &hjbCase(int n)
{
    std::unique_ptr<HJBCase> &c = hjbCases[n > 101 ? 1 : 0];
    if (!c || c->tabs.hjb->emissionNumberOfValues() != n)
        c.reset(new HJBCase(n));
    return *c;
}

// Milliseconds per step and the year of hourly steps at that pace, in hours.
void setStepTimes(benchmark::State &state, double seconds, double steps)
{
    if (steps <= 0.0 || state.iterations() == 0)
        return;
    const double perStep = seconds / (double(state.iterations()) * steps);
    state.counters["ms/step"] = 1e3 * perStep;
    state.counters["year_h"] = hoursPerYear * perStep / 3600.0;
    state.counters["steps"] = steps;
    state.counters[stepsPerSecond] = benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
}

void composedHJB(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int linearSolver = int(state.range(1));
    HJBCase &c = hjbCase(n);
    velorinBenchLog log;
    c.tabs.hjb->setLinearSolver(gmres);
    c.load();
    c.tabs.hjb->setLinearSolver(linearSolver);
    log.clear();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        velorinRunComposition(*c.tabs.composer, velorinComposerTab::HJBComposition);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    velorinReportFailures(state, log);
    state.counters["limitReached"] = log.count(limitReached);

    const long long *steps = velorinEmitted<long long>(*c.tabs.composer, "hjbTimeStepCalculation", 1);
    setStepTimes(state, seconds, steps ? double(*steps) : 0.0);

    // Once per grid and solver, one more run with every node run logged: the passes of the loops.
    if (c.loggedSteps[linearSolver] == 0) {
        log.clear();
        velorinRunComposition(*c.tabs.composer, velorinComposerTab::HJBComposition, true);
        c.loggedSteps[linearSolver] = log.count(" node incrIterationTime");
        c.loggedPasses[linearSolver] = log.count(" node incrIterationPolicy");
        c.loggedSolves[linearSolver] = log.count(" node sparseSystemSolver");
    }
    if (c.loggedSteps[linearSolver] > 0) {
        state.counters["passes/step"] = double(c.loggedPasses[linearSolver]) / c.loggedSteps[linearSolver];
        state.counters["solves/step"] = double(c.loggedSolves[linearSolver]) / c.loggedSteps[linearSolver];
    }
    c.tabs.hjb->setLinearSolver(gmres);
}
BENCHMARK(composedHJB)
    ->ArgNames({"n", "solver"})
    ->ArgsProduct({{101, 201}, {bgstab, gmres}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The inputs the composition's nodes emitted.
struct HJBInputs
{
    explicit HJBInputs(const velorinComposerTab &tab)
        : data(velorinEmitted<velorinData>(tab, "data")),
          grid(velorinEmitted<velorinStructuredGrid>(tab, "hjbStructuredGridBuilder")),
          period(velorinEmitted<velorinReferencePeriod>(tab, "referencePeriod")),
          pattern(velorinEmitted<velorinSparseMatrix>(tab, "A")),
          inside(velorinEmittedVector<QVector<long long>>(tab, "gridIndexesInside")),
          boundaries(velorinEmittedVector<QVector<long long>>(tab, "gridIndexesAllBoundaries")),
          simulationTimeStep(velorinEmitted<double>(tab, "simulationTimeStep")),
          maximumNumberOfTimeSteps(velorinEmitted<long long>(tab, "maximumNumberOfTimeSteps")),
          theta(velorinEmitted<double>(tab, "theta")), cfl(velorinEmitted<double>(tab, "CFL")),
          elasticity(velorinEmitted<double>(tab, "elasticityOfTheUtilityFunction")),
          tolerance(velorinEmitted<double>(tab, "tolerance")),
          policyIterations(velorinEmitted<long long>(tab, "numberOfPolicyIterations"))
    {
    }

    bool complete() const
    {
        return data && grid && period && pattern && inside && boundaries && simulationTimeStep
               && maximumNumberOfTimeSteps && theta && cfl && elasticity && tolerance && policyIterations;
    }

    const velorinData *data;
    velorinStructuredGrid *grid;
    const velorinReferencePeriod *period;
    const velorinSparseMatrix *pattern;
    const jnxContainerVector<QVector<long long>> *inside;
    const jnxContainerVector<QVector<long long>> *boundaries;
    const double *simulationTimeStep;
    const long long *maximumNumberOfTimeSteps;
    const double *theta;
    const double *cfl;
    const double *elasticity;
    const double *tolerance;
    const long long *policyIterations;
};

// The smallest iteration limit under which the solver converges on the
// system (the limit-reached message tells a failure); 50 when none does.
int solverIterations(const char *solverIdentifier, velorinSparseMatrix &matrix, const jnxContainerVector<double> &start,
                     jnxContainerVector<double> &rhs, const velorinBenchLog &log)
{
    std::unique_ptr<velorinAbstractSparseSystemSolver> solver =
        create<velorinAbstractSparseSystemSolver>(solverIdentifier);
    jnxContainerVector<double> x;
    const auto converges = [&](int limit) {
        x = start;
        solver->setMatrix(&matrix);
        solver->setLeftHandSide(&x);
        solver->setRightHandSide(&rhs);
        solver->setMaxIterationNumber(limit);
        const int before = log.count("limit reached");
        solver->update();
        return log.count("limit reached") == before;
    };
    int low = 1, high = 50;
    if (!solver || !converges(high))
        return high;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (converges(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

struct DirectResult
{
    long long steps = 0;
    long long passes = 0;
    long long countedSolves = 0;
    long long solverIterations = 0;
    long long limitReached = 0;
    jnxContainerVector<double> u;
};

// Solves system x = rhs from x; false when the solve did not converge.
using Solve = std::function<bool(velorinSparseMatrix &system, jnxContainerVector<double> &x,
                                 jnxContainerVector<double> &rhs)>;

// SPARSKIT called plainly, with the solver plug-ins' settings (50
// iterations, residual reduction 10^-6, Krylov dimension 5): 1-based copies
// of the index arrays, the ILU(0) factors when preconditioned, and the
// reverse-communication loop.
class PlainSparskit
{
public:
    explicit PlainSparskit(bool preconditioned) : m_preconditioned(preconditioned) {}

    bool operator()(velorinSparseMatrix &system, jnxContainerVector<double> &x, jnxContainerVector<double> &rhs)
    {
        const velorinSparseMatrix &a = system;
        int n = a.lineNumber();
        const int *starts = a.pointerLineVector();
        const int *columns = a.pointerColumnVector();
        double *values = const_cast<double *>(a.pointerCoefficientVector());
        const int used = starts[n];
        m_ia.resize(size_t(n) + 1);
        m_ja.resize(size_t(used));
        for (int i = 0; i <= n; ++i)
            m_ia[size_t(i)] = starts[i] + 1;
        for (int k = 0; k < used; ++k)
            m_ja[size_t(k)] = columns[k] + 1;
        int error = 0;
        if (m_preconditioned) {
            m_alu.resize(size_t(used) + 1);
            m_jlu.resize(size_t(used) + 1);
            m_ju.resize(size_t(n));
            m_iw.resize(size_t(n));
            ilu0_(&n, values, m_ja.data(), m_ia.data(), m_alu.data(), m_jlu.data(), m_ju.data(), m_iw.data(), &error);
        }
        const int w = m_preconditioned ? 8 * n : (n + 3) * 7 + 15;
        m_work.resize(size_t(w));
        int ipar[16] = {0};
        double fpar[16] = {0.0};
        ipar[1] = m_preconditioned && error == 0 ? 2 : 0;
        ipar[2] = 1;
        ipar[3] = w;
        ipar[4] = 5;
        ipar[5] = 50;
        fpar[0] = 1e-6;
        fpar[1] = 1e-12;
        long long count = 0;
        double *b = const_cast<double *>(static_cast<const jnxContainerVector<double> &>(rhs).toArray(count));
        double *sol = x.array();
        double *work = m_work.data();
        for (;;) {
            if (m_preconditioned)
                bcgstab_(&n, b, sol, ipar, fpar, work);
            else
                gmres_(&n, b, sol, ipar, fpar, work);
            if (ipar[0] == 1)
                amux_(&n, work + ipar[7] - 1, work + ipar[8] - 1, values, m_ja.data(), m_ia.data());
            else if (ipar[0] == 5)
                lusol_(&n, work + ipar[7] - 1, work + ipar[8] - 1, m_alu.data(), m_jlu.data(), m_ju.data());
            else
                break;
        }
        return ipar[0] == 0;
    }

private:
    bool m_preconditioned;
    std::vector<int> m_ia, m_ja, m_jlu, m_ju, m_iw;
    std::vector<double> m_alu, m_work;
};

std::unique_ptr<velorinHJBAbstractDiscreteScheme> scheme(const char *identifier, const HJBInputs &in,
                                                          const jnxContainerVector<QVector<long long>> *points,
                                                          velorinSparseMatrix &a, jnxContainerVector<double> &f,
                                                          const jnxContainerVector<double> &u,
                                                          const velorinStructuredGridBoundary *boundary)
{
    std::unique_ptr<velorinHJBAbstractDiscreteScheme> s = create<velorinHJBAbstractDiscreteScheme>(identifier);
    if (!s)
        return s;
    s->setSystemMatrix(&a);
    s->setContributionRhsVector(&f);
    s->setStructuredGrid(in.grid);
    s->setIndexesList(points);
    s->setData(in.data);
    s->setU(&u);
    if (boundary)
        s->setBoundaryConditions(boundary);
    return s;
}

// The whole HJB run of the composition, by the plug-ins called directly;
// with a log, the solves of the first steps are searched for their
// iteration counts (outside of any timing).
bool directHJB(const HJBInputs &in, DirectResult &result, const char *solverIdentifier,
               const velorinBenchLog *log = nullptr, Solve plain = Solve())
{
    auto timeStep = create<velorinHJBAbstractTimeStepCalculation>("velorinHJB2DTimeStepCalculation");
    auto boundaryConditions = create<velorinHJBAbstractBoundaryConditions>("velorinHJB2DNeumannBoundaryConditions");
    auto initialConditions = create<velorinHJBAbstractInitialConditions>("velorinHJB2DInitialConditionsExpUtility");
    auto solver = create<velorinAbstractSparseSystemSolver>(solverIdentifier);
    if (!timeStep || !boundaryConditions || !initialConditions || !solver)
        return false;

    timeStep->setSpot(const_cast<Spot *>(in.data->spot()));
    timeStep->setPowerArray(const_cast<PowerArray *>(in.data->powerArray()));
    timeStep->setEmission(const_cast<Emission *>(in.data->emission()));
    timeStep->setWealth(const_cast<Wealth *>(in.data->wealth()));
    timeStep->setStructuredGrid(in.grid);
    timeStep->setReferencePeriod(in.period);
    timeStep->setTimeStepUser(*in.simulationTimeStep);
    timeStep->setMaximumNumberOfTimeSteps(*in.maximumNumberOfTimeSteps);
    timeStep->setTheta(*in.theta);
    timeStep->setCFL(*in.cfl);
    timeStep->setElasticityOfTheUtilityFunction(*in.elasticity);
    if (timeStep->update() != 0)
        return false;
    const double dt = timeStep->timeStepRun();
    const double explicitDt = *in.theta * dt;
    const double implicitDt = dt - explicitDt;

    boundaryConditions->setStructuredGrid(in.grid);
    boundaryConditions->setData(in.data);
    boundaryConditions->update();

    const long long n = in.grid->totalNumberOfPoints();
    jnxContainerVector<double> &u = result.u;
    u = jnxContainerVector<double>(n, 0.0);
    initialConditions->setStructuredGrid(in.grid);
    initialConditions->setValueFunctionApproximation(&u);
    initialConditions->setData(in.data);
    initialConditions->update();

    velorinSparseMatrix a = *in.pattern;
    velorinSparseMatrix system;
    jnxContainerVector<double> f(n, 0.0), b(n, 0.0), rhs(n, 0.0), x(n, 0.0);
    auto interior = scheme("velorinHJB2DDiscreteSchemePosCenter", in, in.inside, a, f, u, nullptr);
    auto edges = scheme("velorinHJB2DDiscreteSchemePosBoundaryNeumann", in, in.boundaries, a, f, u,
                        boundaryConditions->boundaryConditions());
    if (!interior || !edges)
        return false;
    interior->update();
    edges->update();

    result.steps = timeStep->numberOfTimeSteps();
    for (long long step = 0; step < result.steps; ++step) {
        // B = U + theta dt (A U + F).
        const int *rows = a.pointerLineVector();
        const int *columns = a.pointerColumnVector();
        const double *values = a.pointerCoefficientVector();
        const double *us = u.array();
        const double *fs = f.array();
        double *bs = b.array();
        for (long long i = 0; i < n; ++i) {
            double sum = 0.0;
            if (explicitDt != 0.0)
                for (int k = rows[i]; k < rows[i + 1]; ++k)
                    sum += us[columns[k]] * values[k];
            bs[i] = explicitDt == 0.0 ? us[i] : us[i] + (fs[i] + sum) * explicitDt;
        }
        double stop = *in.tolerance;
        for (long long pass = 0; pass < *in.policyIterations && (pass == 0 || stop >= *in.tolerance); ++pass) {
            f.fill(0.0);
            interior->update();
            edges->update();
            system = a;
            system *= -implicitDt;
            system.addCoefficientDiagonal(1.0);
            const double *bs = b.array();
            const double *fs = f.array();
            double *rs = rhs.array();
            for (long long i = 0; i < n; ++i)
                rs[i] = bs[i] + fs[i] * implicitDt;
            if (log && step < countedSteps) {
                result.solverIterations += solverIterations(solverIdentifier, system, u, rhs, *log);
                ++result.countedSolves;
            }
            x = u;
            if (plain) {
                result.limitReached += plain(system, x, rhs) ? 0 : 1;
            } else {
                solver->setMatrix(&system);
                solver->setLeftHandSide(&x);
                solver->setRightHandSide(&rhs);
                result.limitReached += solver->update() == 0 ? 0 : 1;
            }
            const jnxContainerVector<double> &solution = plain ? x : *solver->solutionVector();
            // The composition's own policy stop.
            long long count = 0;
            stop = velorinComposerNodeHJBPolicyIterationStopCriterium::change(u.array(), solution.toArray(count), n);
            u = solution;
            ++result.passes;
        }
    }
    return true;
}

void directHJBSteps(benchmark::State &state)
{
    const int n = int(state.range(0));
    const char *solverIdentifier = solverIdentifiers[state.range(1)];
    HJBCase &c = hjbCase(n);
    velorinBenchLog log;
    c.load();
    const HJBInputs inputs(*c.tabs.composer);
    if (!inputs.complete()) {
        state.SkipWithError("the HJB composition emitted no inputs");
        return;
    }
    log.clear();
    DirectResult result;
    double seconds = 0.0;
    for (auto _ : state) {
        result = DirectResult();
        const auto start = std::chrono::steady_clock::now();
        if (!directHJB(inputs, result, solverIdentifier)) {
            state.SkipWithError("an HJB plug-in is missing or refused its inputs");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    velorinReportFailures(state, log);
    state.counters["limitReached"] = double(result.limitReached);
    setStepTimes(state, seconds, double(result.steps));
    if (result.steps > 0)
        state.counters["passes/step"] = double(result.passes) / double(result.steps);

    // The composition's last value function, drawn at the last step.
    if (const jnxContainerVector<double> *z = c.valueFunctionSurface()) {
        double difference = 0.0, size = 0.0;
        for (long long i = 0; i < std::min(z->count(), result.u.count()); ++i) {
            difference = std::max(difference, std::fabs((*z)[i] - result.u[i]));
            size = std::max(size, std::fabs((*z)[i]));
        }
        state.counters["vsComposed"] = z->count() == result.u.count() && size > 0.0 ? difference / size : -1.0;
    }

    DirectResult counted;
    if (directHJB(inputs, counted, solverIdentifier, &log) && counted.countedSolves > 0)
        state.counters["solverIts/solve"] = double(counted.solverIterations) / double(counted.countedSolves);
}
BENCHMARK(directHJBSteps)
    ->ArgNames({"n", "solver"})
    ->ArgsProduct({{101, 201}, {bgstab, gmres}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The direct steps with SPARSKIT called plainly: preconditioned BiCGSTAB
// (the reference) or unpreconditioned GMRES (the solvers before).
void plainHJBSteps(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool preconditioned = state.range(1) == 1;
    HJBCase &c = hjbCase(n);
    c.load();
    const HJBInputs inputs(*c.tabs.composer);
    if (!inputs.complete()) {
        state.SkipWithError("the HJB composition emitted no inputs");
        return;
    }
    DirectResult result;
    double seconds = 0.0;
    for (auto _ : state) {
        result = DirectResult();
        const auto start = std::chrono::steady_clock::now();
        if (!directHJB(inputs, result, solverIdentifiers[bgstab], nullptr, PlainSparskit(preconditioned))) {
            state.SkipWithError("an HJB plug-in is missing or refused its inputs");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["limitReached"] = double(result.limitReached);
    setStepTimes(state, seconds, double(result.steps));
    if (result.steps > 0)
        state.counters["passes/step"] = double(result.passes) / double(result.steps);
}
BENCHMARK(plainHJBSteps)
    ->ArgNames({"n", "iluBiCGSTAB"})
    ->ArgsProduct({{101, 201}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    const std::string once = "/iterations:1/real_time";
    QApplication app(argc, argv);
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    // The composition beside the plug-ins called directly, and the BGSTAB
    // plug-in called directly, then composed, beside SPARSKIT called plainly.
    std::vector<velorinBenchPair> pairs;
    for (const char *n : {"101", "201"}) {
        const std::string composed = std::string("composedHJB/n:") + n + "/solver:";
        const std::string direct = std::string("directHJBSteps/n:") + n + "/solver:";
        const std::string plain = std::string("plainHJBSteps/n:") + n + "/iluBiCGSTAB:1" + once;
        pairs.push_back({composed + "1" + once, direct + "1" + once, stepsPerSecond});
        pairs.push_back({direct + "0" + once, plain, stepsPerSecond});
        pairs.push_back({composed + "0" + once, plain, stepsPerSecond});
    }
    const int status = velorinBenchRatioMain(argc, argv, pairs);
    for (std::unique_ptr<HJBCase> &c : hjbCases)
        c.reset();
    jnxPluginManager::instance()->uninitialize();
    return status;
}
