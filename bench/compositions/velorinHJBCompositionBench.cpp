// The HJB composition as the HJB tab's Run button makes it (the composer
// tab's builder, the host's run with the time-step and policy-iteration
// loops), for one week of hourly steps on grids of 101 x 101 and 201 x 201,
// beside the same steps assembled by the plug-ins called directly (time-step
// calculation, initial and boundary conditions, the interior and boundary
// schemes, I - (1 - theta) dt A, the right-hand sides and the policy stop
// criterion, on the model objects, grid, index sets and matrix pattern that
// the composition's nodes emitted) and solved either by the solver plug-in
// (direct) or by SPARSKIT called plainly with what the plug-ins do to the
// numbers (the equivalent reference): the unknowns scaled by powers of two,
// ILU(0) of the matrix, kept while the matrix is unchanged, scaled with it,
// a bit-identical re-solve returned at once.
//
// The three cases run in turn, repetition by repetition, in one process;
// the reference must give each timed composed run's value function to the
// bit, or the benchmark fails: the solution of the run's last solve, which
// the solver node of the composition the run loaded holds (a run that did
// nothing leaves none), not the surface a view shows. One case's tabs live
// at a time: the views are filed under their names, and the tabs of another
// case would take the names over, so that a composition drew in their views. Printed at the
// end: per case the milliseconds per step (median and range), the policy
// passes, solves and matrix-vector products per step and the solves that
// reached the iteration limit (to be 0), and the ratio of each case to the
// reference taken repetition by repetition, with their range over the
// repetitions. --hjb_repetitions=N sets the repetitions (11). Needs a
// display (OpenGL surfaces): xvfb-run.

#include "velorinCompositionBenchSupport.h"
#include "velorinHJBBenchCase.h"

#include "hjbCompositionTestSupport.h"

#include "velorinAbstractSparseSystemSolver.h"
#include "velorinComposerNodeHJBPolicyIterationStopCriterium.h"
#include "velorinData.h"
#include "velorinHJBAbstractBoundaryConditions.h"
#include "velorinHJBAbstractDiscreteScheme.h"
#include "velorinHJBAbstractInitialConditions.h"
#include "velorinHJBAbstractTimeStepCalculation.h"
#include "velorinHJBTab.h"
#include "velorinPortfolioTab.h"
#include "velorinReferencePeriod.h"
#include "velorinSparseMatrix.h"
#include "velorinSparseSystemSolver.h"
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
#include <cstring>
#include <limits>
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

// The HJB tab's linear solvers BGSTAB and GMRES, and their plug-ins.
const int bgstab = 0;
const int gmres = 1;
const char *const solverIdentifiers[] = {"velorinSparseSystemSolverSparskitBGSTAB",
                                         "velorinSparseSystemSolverSparskitGMRES"};
const char *const limitReached = "limit reached";
const int hoursPerYear = 8760;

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

    // The value function of the last run: the solution of its last solve,
    // held by the solver node of the composition it loaded; null when the
    // run left none.
    const jnxContainerVector<double> *valueFunction() const
    {
        return velorinEmittedVector<double>(*tabs.composer, "sparseSystemSolver");
    }

    QTemporaryDir folder;
    HJBTabs tabs;
    bool loaded = false;
};

std::unique_ptr<HJBCase> hjbCaseHeld;

// The case of n x n points, the other one gone first.
HJBCase &hjbCase(int n)
{
    if (!hjbCaseHeld || hjbCaseHeld->tabs.hjb->emissionNumberOfValues() != n) {
        hjbCaseHeld.reset();
        hjbCaseHeld.reset(new HJBCase(n));
    }
    return *hjbCaseHeld;
}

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

// What one run of the steps did, with the last value function.
struct DirectResult
{
    long long steps = 0;
    long long passes = 0;
    // Solves iterated (a re-solve returned at once is not one) and their
    // matrix-vector products, when the pass solver counts them (else -1).
    long long solves = -1;
    long long products = -1;
    long long limitReached = 0;
    jnxContainerVector<double> u;
};

// Solves the system of a policy pass, system x = rhs from x.
class PassSolver
{
public:
    virtual ~PassSolver() = default;
    // False when the solve did not converge.
    virtual bool solve(velorinSparseMatrix &system, jnxContainerVector<double> &x,
                       jnxContainerVector<double> &rhs) = 0;
    // Solves iterated and products since the start, -1 when not counted.
    virtual long long solves() const { return -1; }
    virtual long long products() const { return -1; }
};

// A solver plug-in, through its interface.
class PluginSolver : public PassSolver
{
public:
    explicit PluginSolver(const char *identifier) : m_solver(create<velorinAbstractSparseSystemSolver>(identifier)) {}

    bool ready() const { return bool(m_solver); }

    bool solve(velorinSparseMatrix &system, jnxContainerVector<double> &x, jnxContainerVector<double> &rhs) override
    {
        m_solver->setMatrix(&system);
        m_solver->setLeftHandSide(&x);
        m_solver->setRightHandSide(&rhs);
        return m_solver->update() == 0;
    }

private:
    std::unique_ptr<velorinAbstractSparseSystemSolver> m_solver;
};

// SPARSKIT's routine of the solver, BiCGSTAB or GMRES, with its work size as
// the solver plug-ins give it.
using Routine = void (*)(int *, double *, double *, int *, double *, double *);
Routine routineOf(int linearSolver)
{
    return linearSolver == bgstab ? &bcgstab_ : &gmres_;
}
const int krylovDimension = 5;
long long workSizeOf(int linearSolver, long long n)
{
    return linearSolver == bgstab ? 8 * n
                                  : (n + 3) * (krylovDimension + 2) + krylovDimension * (krylovDimension + 1) / 2;
}

// The solver plug-ins' own driver (the solver frame linked into the bench)
// with the routine wrapped to count the solves and products it asks for: the
// counts of the composition's solves, which the plug-ins do not tell.
class CountingFrameSolver : public velorinSparseSystemSolver
{
public:
    explicit CountingFrameSolver(int linearSolver)
        : velorinSparseSystemSolver(*new velorinSparseSystemSolverPrivate(this), nullptr),
          m_linearSolver(linearSolver)
    {
    }

    int update() override
    {
        s_routine = routineOf(m_linearSolver);
        return solveWithSparskit(&counted, m_linearSolver == bgstab ? &bgstabWork : &gmresWorkSize, General);
    }

    static long long s_solves;
    static long long s_products;

protected:
    QString linearSolverName() const override { return QStringLiteral("counted"); }

private:
    static void counted(int *n, double *rhs, double *sol, int *ipar, double *fpar, double *w)
    {
        if (ipar[0] == 0)
            ++s_solves;
        s_routine(n, rhs, sol, ipar, fpar, w);
        if (ipar[0] == 1)
            ++s_products;
    }
    static long long bgstabWork(long long n) { return workSizeOf(bgstab, n); }

    static Routine s_routine;
    int m_linearSolver;
};
long long CountingFrameSolver::s_solves = 0;
long long CountingFrameSolver::s_products = 0;
Routine CountingFrameSolver::s_routine = nullptr;

class FrameSolver : public PassSolver
{
public:
    explicit FrameSolver(int linearSolver) : m_solver(linearSolver)
    {
        CountingFrameSolver::s_solves = 0;
        CountingFrameSolver::s_products = 0;
    }

    bool solve(velorinSparseMatrix &system, jnxContainerVector<double> &x, jnxContainerVector<double> &rhs) override
    {
        m_solver.setMatrix(&system);
        m_solver.setLeftHandSide(&x);
        m_solver.setRightHandSide(&rhs);
        return m_solver.update() == 0;
    }
    long long solves() const override { return CountingFrameSolver::s_solves; }
    long long products() const override { return CountingFrameSolver::s_products; }

private:
    CountingFrameSolver m_solver;
};

// The equivalent reference: SPARSKIT called plainly with what the solver
// plug-ins do to the numbers (50 iterations, residual reduction 10^-6, GMRES
// of dimension 5), in the order they do it. Each unknown is scaled by the
// power of two at or below its start value (a start of 0, not finite or
// below 2^-100 of the largest takes the largest's) and the routine solves
// (W^-1 A W) y = W^-1 b, right preconditioned by the ILU(0) factors of W^-1
// A W, and x = W y. A solve of the matrix, right-hand side and start of the
// last converged solve (the same to the bit, checked once the system is
// scaled) returns that solution at once. The ILU(0) factors are those of A,
// computed again only when A differs from the matrix last factored, and
// scaled as W^-1 L W and W^-1 U W (powers of two scale without rounding). A
// BiCGSTAB break-down counts as converged when the residual meets the
// routine's target. All of it is written out here rather than taken from the
// solver frame: the bit-identity check then compares two implementations,
// and a change to what the plug-ins do to the numbers shows as a difference.
class EquivalentSparskit : public PassSolver
{
public:
    explicit EquivalentSparskit(int linearSolver) : m_linearSolver(linearSolver) {}

    bool solve(velorinSparseMatrix &system, jnxContainerVector<double> &x, jnxContainerVector<double> &rhs) override
    {
        int n = system.lineNumber();
        const int *starts = system.pointerLineVector();
        const int *columns = system.pointerColumnVector();
        const double *values = system.pointerCoefficientVector();
        const int used = starts[n];
        long long count = 0;
        const double *b = static_cast<const jnxContainerVector<double> &>(rhs).toArray(count);
        double *sol = x.array();

        // The scale from the start values.
        m_scale.resize(size_t(n));
        double largest = 0.0;
        for (int i = 0; i < n; ++i)
            if (std::isfinite(sol[i]))
                largest = std::max(largest, std::fabs(sol[i]));
        const int lowest = std::numeric_limits<double>::min_exponent;
        const int highest = std::numeric_limits<double>::max_exponent - 2;
        const auto powerOfTwo = [&](double size) {
            return std::ldexp(1.0, std::min(std::max(std::ilogb(size), lowest), highest));
        };
        const double top = largest > 0.0 ? powerOfTwo(largest) : 1.0;
        const double floor = std::ldexp(largest, -100);
        for (int i = 0; i < n; ++i) {
            const double size = std::fabs(sol[i]);
            m_scale[size_t(i)] = size > floor && std::isfinite(size) ? powerOfTwo(size) : top;
        }

        // A in 1-based rows and W^-1 A W; whether A is the matrix last taken.
        m_ia.resize(size_t(n) + 1);
        m_ja.resize(size_t(used));
        m_scaled.resize(size_t(used));
        for (int i = 0; i < n; ++i) {
            m_ia[size_t(i)] = starts[i] + 1;
            for (int k = starts[i]; k < starts[i + 1]; ++k) {
                m_ja[size_t(k)] = columns[k] + 1;
                m_scaled[size_t(k)] = values[k] * (m_scale[size_t(columns[k])] / m_scale[size_t(i)]);
            }
        }
        m_ia[size_t(n)] = used + 1;
        const bool unchanged =
            same(m_rows, starts, n + 1) && same(m_columns, columns, used) && same(m_values, values, used);
        if (!unchanged) {
            m_rows.assign(starts, starts + n + 1);
            m_columns.assign(columns, columns + used);
            m_values.assign(values, values + used);
            m_factored = false;
        }
        if (m_solved && unchanged && same(m_rhs, b, n) && same(m_solution, sol, n))
            return true;
        m_solved = false;
        ++m_solves;

        // ILU(0) of A unless A is the matrix last factored, then that of W^-1 A W.
        if (!m_factored) {
            m_alu.resize(size_t(used) + 1);
            m_jlu.resize(size_t(used) + 1);
            m_ju.resize(size_t(n));
            m_iw.resize(size_t(n));
            int error = 0;
            ilu0_(&n, m_values.data(), m_ja.data(), m_ia.data(), m_alu.data(), m_jlu.data(), m_ju.data(),
                  m_iw.data(), &error);
            m_factorable = error == 0;
            m_factored = true;
        }
        if (m_factorable) {
            m_scaledAlu = m_alu;
            for (int i = 0; i < n; ++i)
                for (int k = m_jlu[size_t(i)] - 1; k < m_jlu[size_t(i) + 1] - 1; ++k)
                    m_scaledAlu[size_t(k)] *= m_scale[size_t(m_jlu[size_t(k)] - 1)] / m_scale[size_t(i)];
        }
        m_b.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            m_b[size_t(i)] = b[i] / m_scale[size_t(i)];
            sol[i] /= m_scale[size_t(i)];
        }

        const int w = int(workSizeOf(m_linearSolver, n));
        m_work.resize(size_t(w));
        int ipar[16] = {0};
        double fpar[16] = {0.0};
        ipar[1] = m_factorable ? 2 : 0;
        ipar[2] = 1;
        ipar[3] = w;
        ipar[4] = krylovDimension;
        ipar[5] = 50;
        fpar[0] = 1e-6;
        fpar[1] = 1e-12;
        double *work = m_work.data();
        const Routine routine = routineOf(m_linearSolver);
        for (;;) {
            routine(&n, m_b.data(), sol, ipar, fpar, work);
            if (ipar[0] == 1) {
                amux_(&n, work + ipar[7] - 1, work + ipar[8] - 1, m_scaled.data(), m_ja.data(), m_ia.data());
                ++m_products;
            } else if (ipar[0] == 5) {
                lusol_(&n, work + ipar[7] - 1, work + ipar[8] - 1, m_scaledAlu.data(), m_jlu.data(), m_ju.data());
            } else {
                break;
            }
        }
        if (ipar[0] == -3)
            ipar[0] = residualMeets(n, sol, fpar[3]) ? 0 : -3;
        for (int i = 0; i < n; ++i)
            sol[i] *= m_scale[size_t(i)];
        if (ipar[0] != 0)
            return false;
        m_solved = true;
        m_rhs.assign(b, b + n);
        m_solution.assign(sol, sol + n);
        return true;
    }
    long long solves() const override { return m_solves; }
    long long products() const override { return m_products; }

private:
    template <typename T>
    static bool same(const std::vector<T> &kept, const T *values, int n)
    {
        return kept.size() == size_t(n) && std::memcmp(kept.data(), values, size_t(n) * sizeof(T)) == 0;
    }

    // ||W^-1 b - W^-1 A W y|| <= target, after a break-down.
    bool residualMeets(int n, double *y, double target)
    {
        std::vector<double> product(static_cast<size_t>(n));
        amux_(&n, y, product.data(), m_scaled.data(), m_ja.data(), m_ia.data());
        ++m_products;
        double norm = 0.0;
        for (int i = 0; i < n; ++i)
            norm += (m_b[size_t(i)] - product[size_t(i)]) * (m_b[size_t(i)] - product[size_t(i)]);
        return std::sqrt(norm) <= target;
    }

    int m_linearSolver;
    long long m_solves = 0;
    long long m_products = 0;
    std::vector<double> m_scale, m_scaled, m_alu, m_scaledAlu, m_b, m_work;
    std::vector<int> m_ia, m_ja, m_jlu, m_ju, m_iw;
    // The matrix last taken, and whether its ILU(0) factors are computed
    // (m_factorable: without a zero pivot).
    std::vector<int> m_rows, m_columns;
    std::vector<double> m_values;
    bool m_factored = false;
    bool m_factorable = false;
    // The last converged solve.
    bool m_solved = false;
    std::vector<double> m_rhs, m_solution;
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

// The whole HJB run of the composition, by the plug-ins called directly,
// each pass's system solved by the pass solver.
bool directHJB(const HJBInputs &in, DirectResult &result, PassSolver &solver)
{
    auto timeStep = create<velorinHJBAbstractTimeStepCalculation>("velorinHJB2DTimeStepCalculation");
    auto boundaryConditions = create<velorinHJBAbstractBoundaryConditions>("velorinHJB2DNeumannBoundaryConditions");
    auto initialConditions = create<velorinHJBAbstractInitialConditions>("velorinHJB2DInitialConditionsExpUtility");
    if (!timeStep || !boundaryConditions || !initialConditions)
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
            x = u;
            result.limitReached += solver.solve(system, x, rhs) ? 0 : 1;
            // The composition's own policy stop.
            long long count = 0;
            stop = velorinComposerNodeHJBPolicyIterationStopCriterium::change(u.array(), x.toArray(count), n);
            u = x;
            ++result.passes;
        }
    }
    result.solves = solver.solves();
    result.products = solver.products();
    return true;
}

// The cases side by side: the composition, the plug-ins called directly and
// the equivalent reference.
enum Case { Composed, Direct, Reference, numberOfCases };
const char *const caseNames[] = {"composed", "direct", "reference"};

// Per case, each repetition's milliseconds per step and the counts.
struct CaseFigures
{
    std::vector<double> msPerStep;
    double passes = -1.0, solves = -1.0, products = -1.0, limitReached = 0.0;
};

struct FairRow
{
    int n = 0;
    int linearSolver = 0;
    CaseFigures cases[numberOfCases];
    // Composed / reference and direct / reference, repetition by repetition.
    std::vector<double> composedRatios, directRatios;
    std::string verdict;
};
std::vector<FairRow> fairRows;

void setCounts(CaseFigures &figures, const DirectResult &result)
{
    if (result.steps <= 0)
        return;
    const double steps = double(result.steps);
    figures.passes = double(result.passes) / steps;
    figures.solves = result.solves >= 0 ? double(result.solves) / steps : -1.0;
    figures.products = result.products >= 0 ? double(result.products) / steps : -1.0;
    figures.limitReached = double(result.limitReached);
}

// Empty when the vectors are the same to the bit; otherwise what differs.
std::string bitDifference(const jnxContainerVector<double> &composed, const jnxContainerVector<double> &other)
{
    if (composed.count() != other.count())
        return "sizes " + std::to_string(composed.count()) + " and " + std::to_string(other.count());
    long long differing = 0;
    double largest = 0.0, size = 0.0;
    for (long long i = 0; i < other.count(); ++i) {
        const double a = composed.at(i), b = other.at(i);
        if (std::memcmp(&a, &b, sizeof a) != 0) {
            ++differing;
            largest = std::max(largest, std::fabs(a - b));
        }
        size = std::max(size, std::fabs(a));
    }
    if (differing == 0)
        return std::string();
    char text[160];
    std::snprintf(text, sizeof text, "%lld of %lld values differ, by up to %.3g relative", differing, other.count(),
                  size > 0.0 ? largest / size : largest);
    return text;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// The composition, the plug-ins called directly and the equivalent reference
// on the same week, one repetition of each in turn (the order rotated from
// one repetition to the next), so that the load of the machine weighs alike
// on all three. In every repetition the reference and the direct run must
// give the value function of the timed composed run to the bit, and the
// solver plug-ins' own driver counting the products that of the logged run.
void fairHJBStep(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int linearSolver = int(state.range(1));
    HJBCase &c = hjbCase(n);
    velorinBenchLog log;
    c.tabs.hjb->setLinearSolver(gmres);
    c.load();
    c.tabs.hjb->setLinearSolver(linearSolver);
    // The composition's value function and its loops' passes, from one run
    // with every node run logged (outside of any timing).
    log.clear();
    velorinRunComposition(*c.tabs.composer, velorinComposerTab::HJBComposition, true);
    const jnxContainerVector<double> *logged = c.valueFunction();
    if (!logged) {
        state.SkipWithError("the HJB composition left no value function");
        return;
    }
    const jnxContainerVector<double> composedU = *logged;
    const int loggedSteps = log.count(" node incrIterationTime");
    FairRow row;
    row.n = n;
    row.linearSolver = linearSolver;
    if (loggedSteps > 0) {
        row.cases[Composed].passes = double(log.count(" node incrIterationPolicy")) / loggedSteps;
        row.cases[Composed].limitReached = log.count(limitReached);
    }

    // The direct runs take their inputs from the composition last run.
    if (!HJBInputs(*c.tabs.composer).complete()) {
        state.SkipWithError("the HJB composition emitted no inputs");
        return;
    }
    // The plug-ins' driver with the products counted, on the same systems.
    DirectResult counted;
    FrameSolver frame(linearSolver);
    if (!directHJB(HJBInputs(*c.tabs.composer), counted, frame)) {
        state.SkipWithError("an HJB plug-in is missing or refused its inputs");
        return;
    }
    const std::string frameDifference = bitDifference(composedU, counted.u);
    row.cases[Composed].solves = double(counted.solves) / double(counted.steps);
    row.cases[Composed].products = double(counted.products) / double(counted.steps);

    std::string referenceDifference, directDifference, composedDifference;
    long long steps = 0;
    for (auto _ : state) {
        const int repetition = int(row.composedRatios.size());
        // The first difference met is kept, with its repetition.
        const auto keepFirst = [repetition](std::string &kept, const std::string &difference) {
            if (kept.empty() && !difference.empty())
                kept = difference + " (repetition " + std::to_string(repetition + 1) + ")";
        };
        double ms[numberOfCases] = {0.0, 0.0, 0.0};
        // Each case's value function of this repetition, taken after its timing.
        jnxContainerVector<double> values[numberOfCases];
        for (int k = 0; k < numberOfCases; ++k) {
            const Case which = Case((k + repetition) % numberOfCases);
            DirectResult result;
            const auto start = std::chrono::steady_clock::now();
            bool ran = true;
            if (which == Composed) {
                velorinRunComposition(*c.tabs.composer, velorinComposerTab::HJBComposition);
                const long long *stepCount = velorinEmitted<long long>(*c.tabs.composer, "hjbTimeStepCalculation", 1);
                result.steps = stepCount ? *stepCount : 0;
            } else if (which == Direct) {
                PluginSolver plugin(solverIdentifiers[linearSolver]);
                ran = plugin.ready() && directHJB(HJBInputs(*c.tabs.composer), result, plugin);
            } else {
                EquivalentSparskit reference(linearSolver);
                ran = directHJB(HJBInputs(*c.tabs.composer), result, reference);
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!ran || result.steps <= 0) {
                state.SkipWithError("an HJB plug-in is missing or refused its inputs");
                return;
            }
            steps = result.steps;
            ms[which] = 1e3 * seconds / double(result.steps);
            row.cases[which].msPerStep.push_back(ms[which]);
            if (which == Composed) {
                if (const jnxContainerVector<double> *solved = c.valueFunction())
                    values[Composed] = *solved;
                else
                    keepFirst(composedDifference, "the timed composed run left no value function");
            } else if (which == Direct) {
                setCounts(row.cases[Direct], result);
                row.cases[Direct].solves = row.cases[Composed].solves;
                row.cases[Direct].products = row.cases[Composed].products;
                values[Direct] = result.u;
            } else {
                setCounts(row.cases[Reference], result);
                values[Reference] = result.u;
            }
        }
        // The timed composed run against the others of its repetition and
        // against the logged run.
        keepFirst(referenceDifference, bitDifference(values[Composed], values[Reference]));
        keepFirst(directDifference, bitDifference(values[Composed], values[Direct]));
        keepFirst(composedDifference, bitDifference(composedU, values[Composed]));
        row.composedRatios.push_back(ms[Composed] / ms[Reference]);
        row.directRatios.push_back(ms[Direct] / ms[Reference]);
    }
    velorinReportFailures(state, log);

    const bool passesAlike = row.cases[Composed].passes == row.cases[Reference].passes
                             && row.cases[Direct].passes == row.cases[Reference].passes;
    const bool countsAlike = row.cases[Composed].solves == row.cases[Reference].solves
                             && row.cases[Composed].products == row.cases[Reference].products;
    if (!composedDifference.empty())
        row.verdict = "a timed composed run differs from the logged one: " + composedDifference;
    else if (!referenceDifference.empty())
        row.verdict = "reference differs from the composition: " + referenceDifference;
    else if (!directDifference.empty())
        row.verdict = "direct run differs from the composition: " + directDifference;
    else if (!frameDifference.empty())
        row.verdict = "counting driver differs from the composition: " + frameDifference;
    else if (!passesAlike || !countsAlike)
        row.verdict = "same value function, other passes, solves or products";
    else
        row.verdict = "value function the same to the bit, same passes, solves and products";

    state.counters["steps"] = double(steps);
    for (int k = 0; k < numberOfCases; ++k)
        state.counters[std::string(caseNames[k]) + "_ms/step"] = median(row.cases[k].msPerStep);
    state.counters["passes/step"] = row.cases[Reference].passes;
    state.counters["solves/step"] = row.cases[Reference].solves;
    state.counters["products/step"] = row.cases[Reference].products;
    state.counters["composed/reference"] = median(row.composedRatios);
    state.counters["direct/reference"] = median(row.directRatios);
    state.counters["limitReached"] = row.cases[Composed].limitReached + row.cases[Direct].limitReached
                                     + row.cases[Reference].limitReached;
    fairRows.push_back(row);
    c.tabs.hjb->setLinearSolver(gmres);
    if (!composedDifference.empty() || !referenceDifference.empty() || !directDifference.empty()
        || !frameDifference.empty())
        state.SkipWithError(row.verdict.c_str());
}

// The fair table: per case the milliseconds per step (median and range over
// the repetitions) with the counts per step, and the ratios to the
// equivalent reference taken repetition by repetition.
void printFairTable()
{
    if (fairRows.empty())
        return;
    std::printf("\nHJB step, one week hourly: each case against the equivalent reference, repetition by repetition\n");
    std::printf("%-5s %-7s %-10s %9s %19s %8s %8s %10s %6s %17s\n", "n", "solver", "case", "ms/step",
                "(min .. max)", "passes", "solves", "products", "limit", "x reference");
    for (const FairRow &row : fairRows) {
        for (int k = 0; k < numberOfCases; ++k) {
            const CaseFigures &f = row.cases[k];
            if (f.msPerStep.empty())
                continue;
            const auto range = std::minmax_element(f.msPerStep.begin(), f.msPerStep.end());
            char ratio[48] = "";
            const std::vector<double> *ratios =
                k == Composed ? &row.composedRatios : k == Direct ? &row.directRatios : nullptr;
            if (ratios && !ratios->empty()) {
                const auto r = std::minmax_element(ratios->begin(), ratios->end());
                std::snprintf(ratio, sizeof ratio, "%.2f (%.2f..%.2f)", median(*ratios), *r.first, *r.second);
            }
            std::printf("%-5d %-7s %-10s %9.2f   (%6.2f .. %6.2f) %8.2f %8.2f %10.1f %6.0f %17s\n", row.n,
                        row.linearSolver == bgstab ? "BGSTAB" : "GMRES", caseNames[k], median(f.msPerStep),
                        *range.first, *range.second, f.passes, f.solves, f.products, f.limitReached, ratio);
        }
        std::printf("      %s\n", row.verdict.c_str());
    }
    std::printf("(passes, solves iterated and matrix-vector products per step; the composition's passes from its "
                "logged run, its solves and products from the plug-ins' driver counting them on the same "
                "systems)\n");
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int repetitions = 11;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--hjb_repetitions=", 18) == 0)
            repetitions = std::max(1, std::atoi(argv[i] + 18));
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    benchmark::RegisterBenchmark("fairHJBStep", fairHJBStep)
        ->ArgNames({"n", "solver"})
        ->ArgsProduct({{101, 201}, {bgstab, gmres}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(repetitions)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFairTable();
    hjbCaseHeld.reset();
    jnxPluginManager::instance()->uninitialize();
    return 0;
}
