// The ILU(0)-preconditioned BiCGSTAB and GMRES solvers against LAPACK's
// banded direct solve (dgbsv) on the steps and policy passes of an implicit
// HJB run, I - dt A assembled by the HJB scheme plug-ins, and on a
// non-symmetric system with a known solution; their products against plain
// unpreconditioned BiCGSTAB. The plug-ins are loaded by the HJB process test
// support linked with it.
#include "HJBProcessSupport.h"

#include "velorinAbstractSparseSystemSolver.h"
#include "velorinHJBAbstractDiscreteScheme.h"
#include "velorinSparskitMatrix.h"
#include "velorinStructuredGridBoundary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

extern "C" void bcgstab_(int *n, double *rhs, double *sol, int *ipar, double *fpar, double *w);
extern "C" void dgbsv_(int *n, int *kl, int *ku, int *nrhs, double *ab, int *ldab, int *ipiv, double *b, int *ldb,
                       int *info);

namespace {

const QString preconditioned[] = {"velorinSparseSystemSolverSparskitBGSTAB",
                                  "velorinSparseSystemSolverSparskitGMRES"};

// x = A^-1 b by LAPACK's banded LU with partial pivoting.
std::vector<double> bandedSolve(const velorinSparseMatrix &a, const std::vector<double> &b)
{
    int n = a.lineNumber();
    int kl = 0, ku = 0;
    for (int i = 0; i < n; ++i)
        for (int k = a.lineId(i); k < a.lineId(i + 1); ++k) {
            kl = std::max(kl, i - a.columnId(k));
            ku = std::max(ku, a.columnId(k) - i);
        }
    int ldab = 2 * kl + ku + 1;
    std::vector<double> band(size_t(ldab) * n, 0.0), x(b);
    for (int i = 0; i < n; ++i)
        for (int k = a.lineId(i); k < a.lineId(i + 1); ++k) {
            const int j = a.columnId(k);
            band[size_t(j) * ldab + kl + ku + i - j] += a.coefficient(k);
        }
    std::vector<int> pivots(n);
    int one = 1, info = 0;
    dgbsv_(&n, &kl, &ku, &one, band.data(), &ldab, pivots.data(), x.data(), &n, &info);
    EXPECT_EQ(info, 0);
    return x;
}

double norm(const std::vector<double> &v)
{
    double s = 0.0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s);
}

std::vector<double> residual(const velorinSparseMatrix &a, const std::vector<double> &x, const std::vector<double> &b)
{
    jnxContainerVector<double> xs(int(x.size())), ax;
    for (size_t i = 0; i < x.size(); ++i)
        xs[int(i)] = x[i];
    a.productVector(xs, ax);
    std::vector<double> r(b);
    for (size_t i = 0; i < r.size(); ++i)
        r[i] -= ax[int(i)];
    return r;
}

struct Solve
{
    int status = -1;
    QStringList messages;
    std::vector<double> x;
};

// The solver with its defaults (50 iterations, residual reduction 10^-6), from start.
Solve solve(velorinAbstractSparseSystemSolver &solver, velorinSparseMatrix &a, const std::vector<double> &b,
            const std::vector<double> &start)
{
    const int n = a.lineNumber();
    jnxContainerVector<double> rhs(n), x(n);
    for (int i = 0; i < n; ++i) {
        rhs[i] = b[size_t(i)];
        x[i] = start[size_t(i)];
    }
    solver.setMatrix(&a);
    solver.setRightHandSide(&rhs);
    solver.setLeftHandSide(&x);
    Solve result;
    MessageCapture capture;
    result.status = solver.update();
    result.messages = capture.messages();
    result.x.assign(x.array(), x.array() + n);
    return result;
}

Solve solve(const QString &name, velorinSparseMatrix &a, const std::vector<double> &b, const std::vector<double> &start)
{
    std::unique_ptr<velorinAbstractSparseSystemSolver> solver = createProcess<velorinAbstractSparseSystemSolver>(name);
    EXPECT_TRUE(solver);
    return solver ? solve(*solver, a, b, start) : Solve();
}

// Converged without message, within errorBound of the direct solution
// relative to what the solve had to change, ||x - x*|| / ||x* - x0||, and
// within rowBound of it row by row relative to the row's own size (the
// solvers scale each row by its start value: a zero start gives no size).
void expectTrueSolution(const QString &name, velorinSparseMatrix &a, const std::vector<double> &b,
                        const std::vector<double> &start, const std::vector<double> &direct, double errorBound,
                        double rowBound = std::numeric_limits<double>::infinity())
{
    SCOPED_TRACE(name.toStdString());
    const Solve result = solve(name, a, b, start);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join('|').toStdString();
    std::vector<double> error(result.x), update(direct);
    double rowError = 0.0;
    for (size_t i = 0; i < error.size(); ++i) {
        error[i] -= direct[i];
        update[i] -= start[i];
        if (direct[i] != 0.0)
            rowError = std::max(rowError, std::fabs(error[i] / direct[i]));
    }
    EXPECT_LE(norm(error) / norm(update), errorBound);
    EXPECT_LE(rowError, rowBound);
}

// The products A v that SPARSKIT's BiCGSTAB without preconditioner asks for
// to solve a x = b from start with the solvers' stop test (10^-6 ||r0|| +
// 10^-12); 0 when it does not converge within 5000.
int plainProducts(const velorinSparseMatrix &a, const std::vector<double> &b, const std::vector<double> &start)
{
    velorinSparskitMatrix system;
    system.setMatrix(a);
    int n = a.lineNumber();
    std::vector<double> rhs(b), x(start), work(size_t(8) * n);
    int ipar[16] = {0};
    double fpar[16] = {0.0};
    ipar[2] = 1;
    ipar[3] = 8 * n;
    ipar[5] = 5000;
    fpar[0] = 1e-6;
    fpar[1] = 1e-12;
    int products = 0;
    for (;;) {
        bcgstab_(&n, rhs.data(), x.data(), ipar, fpar, work.data());
        if (ipar[0] != 1)
            break;
        system.multiply(work.data() + ipar[7] - 1, work.data() + ipar[8] - 1);
        ++products;
    }
    return ipar[0] == 0 ? products : 0;
}

// Implicit hourly steps of the HJB tab's problem on n x n points: a coal
// plant (100 MW, cost 30, 0.9 t/MWh), an Ornstein-Uhlenbeck price (mean
// reversion 0.05 per hour, volatility 2), utility elasticity 1e-4 and a tax
// of 5 per tonne, emissions 0 to 4000 and prices 0 to 100; the value function
// starts from the terminal exponential utility of the tax. Each policy pass
// solves (I - dt A(u)) x = v + dt F(u), dt one hour, from the pass's iterate
// u, with v the value at the start of the step.
struct HJBProblem
{
    explicit HJBProblem(int n)
        : market(settings()), grid(makeGrid(n, 0.0, 4000.0, n, 0.0, 100.0)), a(fivePointMatrix(n, n)),
          f(n * n, 0.0), u(n * n, 0.0), inside(grid->indexes(velorinStructuredGrid::InsideIndexes, -1, -1)),
          edges(grid->indexes(velorinStructuredGrid::AllBoundariesIndexes, -1, -1)), stepStart(size_t(n) * n),
          b(stepStart.size()), start(stepStart.size())
    {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                stepStart[size_t(n * j + i)] = u[n * j + i] = std::exp(1e-4 * 5.0 * grid->coordinate(0, i));
        boundary.setStructuredGrid(grid.get());
        boundary.initialize();
        assemble();
    }

    static MarketSettings settings()
    {
        MarketSettings s;
        s.kappa = 0.05;
        s.mu = 40.0;
        s.sigma = 2.0;
        s.plant = true;
        s.capacity = 100.0;
        s.cost = 30.0;
        s.emissionFactor = 0.9;
        s.elasticity = 1e-4;
        s.taxRate = 5.0;
        return s;
    }

    // The next policy pass from x; the first of a new step when stepEnds.
    void advance(const std::vector<double> &x, bool stepEnds)
    {
        for (size_t p = 0; p < x.size(); ++p)
            u[int(p)] = x[p];
        if (stepEnds)
            stepStart = x;
        assemble();
    }

    void assemble()
    {
        f.fill(0.0);
        run("velorinHJB2DDiscreteSchemePosCenter", inside);
        run("velorinHJB2DDiscreteSchemePosBoundaryNeumann", edges);
        system = *a;
        system *= -1.0;
        system.addCoefficientDiagonal(1.0);
        for (size_t p = 0; p < b.size(); ++p) {
            b[p] = stepStart[p] + f[int(p)];
            start[p] = u[int(p)];
        }
    }

    void run(const char *identifier, const jnxContainerVector<QVector<qlonglong>> &points)
    {
        std::unique_ptr<velorinHJBAbstractDiscreteScheme> scheme =
            createProcess<velorinHJBAbstractDiscreteScheme>(identifier);
        ASSERT_TRUE(scheme);
        scheme->setSystemMatrix(a.get());
        scheme->setContributionRhsVector(&f);
        scheme->setStructuredGrid(grid.get());
        scheme->setIndexesList(&points);
        scheme->setData(&market.data);
        scheme->setU(&u);
        scheme->setBoundaryConditions(&boundary);
        ASSERT_EQ(scheme->update(), 0);
    }

    Market market;
    std::unique_ptr<velorinStructuredGrid> grid;
    std::unique_ptr<velorinSparseMatrix> a;
    jnxContainerVector<double> f;
    jnxContainerVector<double> u;
    const jnxContainerVector<QVector<qlonglong>> inside;
    const jnxContainerVector<QVector<qlonglong>> edges;
    velorinStructuredGridBoundary boundary;
    std::vector<double> stepStart;
    velorinSparseMatrix system;
    std::vector<double> b;
    std::vector<double> start;
};

// The upwinded convection-diffusion operator shift I + diffusion (-Laplacian)
// + convection (vx, vy) on m x m points; each row stores its diagonal first
// unless ordered, then the neighbours west, east, south, north.
void buildConvectionDiffusion(velorinSparseMatrix &a, int m, double shift, double vx, double vy, bool ordered)
{
    QVector<qlonglong> counts, columns;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const int p = j * m + i;
            QVector<qlonglong> row;
            if (j > 0)
                row << p - m;
            if (i > 0)
                row << p - 1;
            row << p;
            if (i < m - 1)
                row << p + 1;
            if (j < m - 1)
                row << p + m;
            if (!ordered) {
                row.removeOne(p);
                row.prepend(p);
            }
            counts << row.size();
            columns << row;
        }
    a.initialize(m * m, columns.size());
    a.setNonZeroCoefficientLineByLine(counts, columns);
    const double west = 1.0 + std::max(vx, 0.0), east = 1.0 + std::max(-vx, 0.0);
    const double south = 1.0 + std::max(vy, 0.0), north = 1.0 + std::max(-vy, 0.0);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const int p = j * m + i;
            a.setCoefficient(shift + west + east + south + north, p, p);
            if (i > 0)
                a.setCoefficient(-west, p, p - 1);
            if (i < m - 1)
                a.setCoefficient(-east, p, p + 1);
            if (j > 0)
                a.setCoefficient(-south, p, p - m);
            if (j < m - 1)
                a.setCoefficient(-north, p, p + m);
        }
}

} // namespace

class HJBSystems : public ::testing::TestWithParam<int>
{
};

TEST_P(HJBSystems, StepsAndPolicyPassesMatchTheBandedDirectSolve)
{
    // Three steps of two policy passes (one pass on the largest grid), each
    // system solved by both solvers and by the direct solve, the run going on
    // from the direct solution.
    const int n = GetParam();
    const int steps = n > 101 ? 1 : 3;
    const int passes = n > 101 ? 1 : 2;
    HJBProblem problem(n);
    for (int step = 0; step < steps; ++step)
        for (int pass = 0; pass < passes; ++pass) {
            SCOPED_TRACE("step " + std::to_string(step) + " pass " + std::to_string(pass));
            const std::vector<double> direct = bandedSolve(problem.system, problem.b);
            for (const QString &name : preconditioned)
                expectTrueSolution(name, problem.system, problem.b, problem.start, direct, 1e-5, 1e-5);
            problem.advance(direct, pass == passes - 1);
        }
}

INSTANTIATE_TEST_SUITE_P(Grids, HJBSystems, ::testing::Values(51, 101, 201));

TEST(HJBSystemsPreconditioning, FewerProductsThanUnpreconditionedBiCGSTAB)
{
    // SPARSKIT's iteration limit counts products A v. The solvers converge
    // within half the products that plain BiCGSTAB, without preconditioner,
    // needs on the same system from the same start (49 against 20 and 13 on
    // this system, whose upper emission rows stand apart from the others).
    HJBProblem problem(101);
    const int plain = plainProducts(problem.system, problem.b, problem.start);
    ASSERT_GT(plain, 0) << "plain BiCGSTAB did not converge";
    for (const QString &name : preconditioned) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<velorinAbstractSparseSystemSolver> solver =
            createProcess<velorinAbstractSparseSystemSolver>(name);
        ASSERT_TRUE(solver);
        solver->setMaxIterationNumber(plain / 2);
        const Solve result = solve(*solver, problem.system, problem.b, problem.start);
        EXPECT_EQ(result.status, 0) << plain;
        EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join('|').toStdString();
    }
}

TEST(NonSymmetricSystem, KnownSolutionWhateverTheRowOrder)
{
    // x(p) = 1 + sin(0.1 p), b = A x: the solvers and the direct solve find x.
    for (bool ordered : {true, false}) {
        SCOPED_TRACE(ordered ? "rows by column" : "diagonal first");
        velorinSparseMatrix a;
        buildConvectionDiffusion(a, 40, 0.01, 8.0, -5.0, ordered);
        const int n = a.lineNumber();
        std::vector<double> exact(n, 0.0), zero(n, 0.0);
        for (int p = 0; p < n; ++p)
            exact[size_t(p)] = 1.0 + std::sin(0.1 * p);
        std::vector<double> b = residual(a, exact, zero);
        for (double &value : b)
            value = -value;
        const std::vector<double> direct = bandedSolve(a, b);
        std::vector<double> error(direct);
        for (int p = 0; p < n; ++p)
            error[size_t(p)] -= exact[size_t(p)];
        EXPECT_LT(norm(error) / norm(exact), 1e-12);
        for (const QString &name : preconditioned)
            expectTrueSolution(name, a, b, zero, exact, 1e-5);
    }
}

TEST(NonSymmetricSystem, WithoutFactorsTheSolversRunUnpreconditioned)
{
    // Row 0 stores no diagonal (ILU(0) has no pivot there): solved all the same.
    velorinSparseMatrix a;
    const int n = 6;
    QVector<qlonglong> counts, columns;
    for (int i = 0; i < n; ++i) {
        QVector<qlonglong> row;
        if (i > 0)
            row << i - 1;
        if (i > 0)
            row << i;
        if (i < n - 1)
            row << i + 1;
        counts << row.size();
        columns << row;
    }
    a.initialize(n, columns.size());
    a.setNonZeroCoefficientLineByLine(counts, columns);
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            a.setCoefficient(-1.0, i, i - 1);
            a.setCoefficient(4.0, i, i);
        }
        if (i < n - 1)
            a.setCoefficient(i == 0 ? 2.0 : -0.5, i, i + 1);
    }
    std::vector<double> exact(n, 0.0), zero(n, 0.0);
    for (int i = 0; i < n; ++i)
        exact[size_t(i)] = 1.0 + i;
    std::vector<double> b = residual(a, exact, zero);
    for (double &value : b)
        value = -value;
    for (const QString &name : preconditioned)
        expectTrueSolution(name, a, b, zero, exact, 1e-5);
}

TEST(SolverStorage, OneSolverSolvesLikeFreshOnes)
{
    // The storage kept from a solve of another size, or of other values on
    // the same rows and columns, leaves nothing behind.
    std::unique_ptr<velorinAbstractSparseSystemSolver> kept;
    const struct
    {
        int m;
        double convection;
    } systems[] = {{30, 3.0}, {12, 3.0}, {30, 3.0}, {30, 3.0}, {30, -4.0}};
    for (const QString &name : preconditioned) {
        kept = createProcess<velorinAbstractSparseSystemSolver>(name);
        ASSERT_TRUE(kept);
        for (const auto &system : systems) {
            const int m = system.m;
            SCOPED_TRACE(name.toStdString() + " m " + std::to_string(m) + " convection "
                         + std::to_string(system.convection));
            velorinSparseMatrix a;
            buildConvectionDiffusion(a, m, 0.1, system.convection, 2.0, m != 12);
            const std::vector<double> b(size_t(m) * m, 1.0), zero(b.size(), 0.0);
            const Solve again = solve(*kept, a, b, zero);
            const Solve fresh = solve(name, a, b, zero);
            EXPECT_EQ(again.status, 0);
            EXPECT_EQ(again.x, fresh.x);
        }
    }
}

TEST(SolverStorage, ASolveFromTheLastSolutionOfTheSameSystemReturnsIt)
{
    // A solver solves a system, then from that solution the same system (the
    // solution comes back to the bit: no further step) or one with another
    // diagonal value or right-hand side value (the direct solution of that
    // system comes back).
    enum Change { None, MatrixValue, RightHandSideValue };
    for (const QString &name : preconditioned)
        for (const Change change : {None, MatrixValue, RightHandSideValue}) {
            SCOPED_TRACE(name.toStdString() + " change " + std::to_string(change));
            std::unique_ptr<velorinAbstractSparseSystemSolver> solver =
                createProcess<velorinAbstractSparseSystemSolver>(name);
            ASSERT_TRUE(solver);
            velorinSparseMatrix a;
            buildConvectionDiffusion(a, 30, 0.1, 3.0, 2.0, true);
            std::vector<double> b(900, 1.0);
            const Solve first = solve(*solver, a, b, std::vector<double>(b.size(), 0.0));
            ASSERT_EQ(first.status, 0);
            if (change == MatrixValue)
                a.setCoefficient(12.0, 417, 417);
            if (change == RightHandSideValue)
                b[417] = 3.0;
            const Solve again = solve(*solver, a, b, first.x);
            EXPECT_EQ(again.status, 0);
            EXPECT_TRUE(again.messages.isEmpty()) << again.messages.join('|').toStdString();
            if (change == None)
                EXPECT_EQ(again.x, first.x);
            const std::vector<double> direct = bandedSolve(a, b);
            double rowError = 0.0;
            for (size_t i = 0; i < direct.size(); ++i)
                rowError = std::max(rowError, std::fabs(again.x[i] - direct[i]) / std::fabs(direct[i]));
            EXPECT_LE(rowError, 1e-5);
        }
}

TEST(SolverStorage, AStopRequestEndsTheSolveWithoutMessage)
{
    for (const QString &name :
         {preconditioned[0], preconditioned[1], QString("velorinSparseSystemSolverSparskitCG"),
          QString("velorinSparseSystemSolverJacobi"), QString("velorinSparseSystemSolverGaussSeidel")}) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<velorinAbstractSparseSystemSolver> solver =
            createProcess<velorinAbstractSparseSystemSolver>(name);
        ASSERT_TRUE(solver);
        velorinSparseMatrix a;
        buildConvectionDiffusion(a, 20, 0.1, 0.0, 0.0, true);
        const std::vector<double> b(400, 1.0), zero(400, 0.0);
        solver->setMaxIterationNumber(5000);
        solver->requestStop();
        const Solve stopped = solve(*solver, a, b, zero);
        EXPECT_NE(stopped.status, 0);
        EXPECT_TRUE(stopped.messages.isEmpty()) << stopped.messages.join('|').toStdString();
        solver->clearStopRequest();
        EXPECT_EQ(solve(*solver, a, b, zero).status, 0);
    }
}
