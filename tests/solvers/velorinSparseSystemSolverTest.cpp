#include "jnxAbstractProcessFactory.h"
#include "velorinBudgetFiller.h"
#include "jnxContainerVector.h"
#include "jnxLogger.h"
#include "jnxPlugin.h"
#include "jnxPluginManager.h"
#include "velorinAbstractSparseSystemSolver.h"
#include "velorinSparseMatrix.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const QStringList solverNames = {
    "velorinSparseSystemSolverGaussSeidel", "velorinSparseSystemSolverJacobi",
    "velorinSparseSystemSolverSparskitBGSTAB", "velorinSparseSystemSolverSparskitCG",
    "velorinSparseSystemSolverSparskitGMRES"};

QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

class SolverEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 0;
        app.reset(new QCoreApplication(argc, nullptr));
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
    }
    void TearDown() override
    {
        jnxPluginManager::instance()->uninitialize();
        app.reset();
    }
    std::unique_ptr<QCoreApplication> app;
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new SolverEnvironment);

// A dense copy of the system, solved by Gaussian elimination with partial
// pivoting: the independent reference.
std::vector<double> denseSolve(const velorinSparseMatrix &a, const std::vector<double> &b)
{
    const int n = a.lineNumber();
    std::vector<double> m(size_t(n) * n, 0.0), x(b);
    for (int i = 0; i < n; ++i)
        for (int k = a.lineId(i); k < a.lineId(i + 1); ++k)
            m[size_t(i) * n + a.columnId(k)] += a.coefficient(k);
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(m[size_t(r) * n + c]) > std::fabs(m[size_t(p) * n + c]))
                p = r;
        for (int k = 0; k < n; ++k)
            std::swap(m[size_t(c) * n + k], m[size_t(p) * n + k]);
        std::swap(x[c], x[p]);
        for (int r = c + 1; r < n; ++r) {
            const double f = m[size_t(r) * n + c] / m[size_t(c) * n + c];
            for (int k = c; k < n; ++k)
                m[size_t(r) * n + k] -= f * m[size_t(c) * n + k];
            x[r] -= f * x[c];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double s = x[r];
        for (int k = r + 1; k < n; ++k)
            s -= m[size_t(r) * n + k] * x[k];
        x[r] = s / m[size_t(r) * n + r];
    }
    return x;
}

// The 5-point operator on an m x m grid: shift*I + diffusion*(-Laplacian)
// + first-order upwind convection of velocity (vx, vy), unit spacing.
void buildOperator(velorinSparseMatrix &a, int m, double shift, double diffusion, double vx, double vy)
{
    const int n = m * m;
    QVector<qlonglong> counts, columns;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            qlonglong count = 0;
            const int p = j * m + i;
            for (int q : {p - m, p - 1, p, p + 1, p + m}) {
                const bool inside = (q == p - 1 && i > 0) || (q == p + 1 && i < m - 1) ||
                                    (q == p - m && j > 0) || (q == p + m && j < m - 1) || q == p;
                if (inside) {
                    columns << q;
                    ++count;
                }
            }
            counts << count;
        }
    a.initialize(n, columns.count());
    a.setNonZeroCoefficientLineByLine(counts, columns);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const int p = j * m + i;
            double west = diffusion + std::max(vx, 0.0), east = diffusion + std::max(-vx, 0.0);
            double south = diffusion + std::max(vy, 0.0), north = diffusion + std::max(-vy, 0.0);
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

double norm(const std::vector<double> &v)
{
    double s = 0.0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s);
}

struct SolveResult
{
    int status;
    double relativeResidual;
    double relativeError;
};

SolveResult solve(const QString &name, velorinSparseMatrix &a, int maxIterations, int reduction)
{
    const int n = a.lineNumber();
    jnxContainerVector<double> b(n), x(n, 0.0);
    std::vector<double> bv(n);
    for (int i = 0; i < n; ++i)
        bv[i] = b[i] = 1.0 + std::sin(0.37 * i);
    const std::vector<double> reference = denseSolve(a, bv);
    velorinSparseMatrix before(a);
    const jnxContainerVector<double> bBefore(b);

    std::unique_ptr<jnxAbstractProcess> process(jnxAbstractProcessFactory::instance()->create(name));
    auto *solver = qobject_cast<velorinAbstractSparseSystemSolver *>(process.get());
    EXPECT_NE(solver, nullptr);
    solver->setMatrix(&a);
    solver->setLeftHandSide(&x);
    solver->setRightHandSide(&b);
    solver->setMaxIterationNumber(maxIterations);
    solver->setMinResidualReduction(reduction);
    const int status = solver->update();

    EXPECT_EQ(solver->solutionVector(), &x);
    EXPECT_TRUE(a.isEqual(before)) << name.toStdString() << ": matrix changed";
    EXPECT_TRUE(b == bBefore) << name.toStdString() << ": right-hand side changed";

    jnxContainerVector<double> ax(n);
    a.productVector(x, ax);
    std::vector<double> r(n), e(n);
    for (int i = 0; i < n; ++i) {
        r[i] = ax[i] - bv[i];
        e[i] = x[i] - reference[i];
    }
    return {status, norm(r) / norm(bv), norm(e) / norm(reference)};
}

} // namespace

TEST(velorinSparseSystemSolverPlugins, registerTheirProcesses)
{
    QMap<QString, jnxPlugin *> byProcess;
    for (jnxPlugin *plugin : jnxPluginManager::instance()->plugins())
        if (plugin->name().startsWith("velorinSparseSystemSolver"))
            byProcess.insert(plugin->types().value(0), plugin);
    ASSERT_EQ(byProcess.keys().join(' ').toStdString(), solverNames.join(' ').toStdString());
    for (const QString &name : solverNames) {
        jnxPlugin *plugin = byProcess.value(name);
        EXPECT_EQ(plugin->name(), name + "Plugin");
        EXPECT_EQ(plugin->types(), (QStringList{name, "jnxAbstractProcess"}));
        EXPECT_EQ(plugin->description(), "");
        EXPECT_TRUE(plugin->tags().isEmpty());
        EXPECT_EQ(jnxAbstractProcessFactory::instance()->abstractType(name), "velorinAbstractSparseSystemSolver");
        std::unique_ptr<jnxAbstractProcess> process(jnxAbstractProcessFactory::instance()->create(name));
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(process->identifier(), name);
        EXPECT_NE(qobject_cast<velorinAbstractSparseSystemSolver *>(process.get()), nullptr);

        // A second initialisation is refused by the factory and logged once.
        const int level = jnxLogger::instance()->level();
        jnxLogger::instance()->setLevel(17);
        captured.clear();
        QtMessageHandler previous = qInstallMessageHandler(capture);
        EXPECT_TRUE(plugin->initialize());
        qInstallMessageHandler(previous);
        jnxLogger::instance()->setLevel(level);
        EXPECT_EQ(captured, QStringList{"Unable to register " + name + " type"});
    }
}

TEST(velorinSparseSystemSolvers, agreeWithDirectSolveOnSymmetricLaplacian)
{
    for (const QString &name : solverNames) {
        velorinSparseMatrix a;
        buildOperator(a, 12, 0.0, 1.0, 0.0, 0.0);
        const bool stationary = !name.contains("Sparskit");
        const SolveResult result = solve(name, a, stationary ? 20000 : 500, stationary ? 10 : 8);
        EXPECT_EQ(result.status, 0) << name.toStdString();
        EXPECT_LT(result.relativeResidual, 1e-6) << name.toStdString();
        EXPECT_LT(result.relativeError, 1e-5) << name.toStdString();
        EXPECT_EQ(a.lineId(0), 0) << "index arrays back to 0-based";
    }
}

TEST(velorinSparseSystemSolvers, nonSymmetricConvectionDiffusion)
{
    for (const QString &name : solverNames) {
        velorinSparseMatrix a;
        buildOperator(a, 12, 0.5, 1.0, 3.0, -2.0);
        const bool stationary = !name.contains("Sparskit");
        const SolveResult result = solve(name, a, stationary ? 5000 : 500, 9);
        if (name.endsWith("CG") && result.status != 0)
            continue; // CG may honestly report failure on a non-symmetric matrix.
        EXPECT_EQ(result.status, 0) << name.toStdString();
        EXPECT_LT(result.relativeResidual, 1e-7) << name.toStdString();
        EXPECT_LT(result.relativeError, 1e-6) << name.toStdString();
    }
}

TEST(velorinSparseSystemSolvers, reportNonConvergenceAndKeepIndexBase)
{
    for (const QString &name : solverNames) {
        velorinSparseMatrix a;
        buildOperator(a, 12, 0.0, 1.0, 0.0, 0.0);
        captured.clear();
        QtMessageHandler previous = qInstallMessageHandler(capture);
        const SolveResult result = solve(name, a, 2, 12);
        qInstallMessageHandler(previous);
        EXPECT_NE(result.status, 0) << name.toStdString();
        ASSERT_EQ(captured.count(), 1) << name.toStdString();
        EXPECT_TRUE(captured.first().startsWith(name + ":")) << captured.first().toStdString();
        EXPECT_EQ(a.lineId(0), 0);
        EXPECT_EQ(a.columnId(0), 0);
    }
}

namespace {

// Rows (4, 1) and (1, 3), b = (1, 2): the solution is (1/11, 7/11).
void buildTwoByTwo(velorinSparseMatrix &a, jnxContainerVector<double> &b)
{
    a.initialize(2, 4);
    a.setNonZeroCoefficientLineByLine({2, 2}, {0, 1, 0, 1});
    a.setCoefficient(4.0, 0, 0);
    a.setCoefficient(1.0, 0, 1);
    a.setCoefficient(1.0, 1, 0);
    a.setCoefficient(3.0, 1, 1);
    b.resize(2);
    b[0] = 1.0;
    b[1] = 2.0;
}

struct RunResult
{
    int status;
    QStringList messages;
};

RunResult runSolver(const QString &name, velorinSparseMatrix &a, jnxContainerVector<double> &b,
                    jnxContainerVector<double> &x, qlonglong maximum, int reduction)
{
    std::unique_ptr<jnxAbstractProcess> process(jnxAbstractProcessFactory::instance()->create(name));
    auto *solver = qobject_cast<velorinAbstractSparseSystemSolver *>(process.get());
    EXPECT_NE(solver, nullptr);
    solver->setMatrix(&a);
    solver->setLeftHandSide(&x);
    solver->setRightHandSide(&b);
    solver->setMaxIterationNumber(maximum);
    solver->setMinResidualReduction(reduction);
    captured.clear();
    QtMessageHandler previous = qInstallMessageHandler(capture);
    const int status = solver->update();
    qInstallMessageHandler(previous);
    return {status, captured};
}

} // namespace

TEST(velorinSparseSystemSolvers, stationarySweepsAndSettings)
{
    // A negative maximum means the default of 50 sweeps, enough here.
    for (const QString &name : {solverNames[0], solverNames[1]}) {
        velorinSparseMatrix a;
        jnxContainerVector<double> b, x(2, 0.0);
        buildTwoByTwo(a, b);
        const RunResult run = runSolver(name, a, b, x, -1, 12);
        EXPECT_EQ(run.status, 0) << name.toStdString();
        EXPECT_TRUE(run.messages.isEmpty());
        EXPECT_NEAR(x[0], 1.0 / 11.0, 1e-10);
        EXPECT_NEAR(x[1], 7.0 / 11.0, 1e-10);
    }
}

TEST(velorinSparseSystemSolvers, stationaryMaximumZeroRunsExactlyOneSweep)
{
    // Sweep 0 from x = (0, 0): Jacobi solves each row with the old iterate,
    // (1/4, 2/3); Gauss-Seidel uses the new x(0) in row 1, (1/4, 7/12). A
    // maximum of 2^32 is truncated to 0. One sweep does not meet the
    // criterion, which is reported as at any other limit.
    const struct
    {
        QString name;
        QString shown;
        qlonglong maximum;
        double x0, x1;
    } cases[] = {
        {solverNames[1], "Jacobi", 0, 1.0 / 4.0, 2.0 / 3.0},
        {solverNames[1], "Jacobi", qlonglong(1) << 32, 1.0 / 4.0, 2.0 / 3.0},
        {solverNames[0], "Gauss-Seidel", 0, 1.0 / 4.0, 7.0 / 12.0},
        {solverNames[0], "Gauss-Seidel", qlonglong(1) << 32, 1.0 / 4.0, 7.0 / 12.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " maximum " + std::to_string(c.maximum));
        velorinSparseMatrix a;
        jnxContainerVector<double> b, x(2, 0.0);
        buildTwoByTwo(a, b);
        const RunResult run = runSolver(c.name, a, b, x, c.maximum, 6);
        EXPECT_DOUBLE_EQ(x[0], c.x0);
        EXPECT_DOUBLE_EQ(x[1], c.x1);
        EXPECT_EQ(run.status, 1);
        ASSERT_EQ(run.messages.count(), 1);
        EXPECT_EQ(run.messages.first(), c.name + ": iteration limit reached without convergence (linear solver " +
                                            c.shown + ", 0 iterations, grid of 2 points); try a smaller time step "
                                                      "or another linear solver");
    }
    // An x that already solves the system: sweep 0 changes nothing, which
    // meets the criterion.
    for (const QString &name : {solverNames[0], solverNames[1]}) {
        velorinSparseMatrix a;
        jnxContainerVector<double> b, x(2, 0.0);
        buildTwoByTwo(a, b);
        x[0] = 1.0 / 11.0;
        x[1] = 7.0 / 11.0;
        const RunResult run = runSolver(name, a, b, x, 0, 6);
        EXPECT_EQ(run.status, 0) << name.toStdString();
        EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
    }
}

TEST(velorinSparseSystemSolvers, krylovMaximumZeroOrNegativeMeansFifty)
{
    // SPARSKIT would read 0 as "no limit": on a system that needs more than
    // 50 iterations (also with ILU(0)), 0 and -3 stop exactly where 50 does.
    for (const QString &name : {solverNames[2], solverNames[3], solverNames[4]}) {
        std::vector<std::vector<double>> solutions;
        std::vector<int> statuses;
        for (qlonglong maximum : {50LL, 0LL, -3LL, qlonglong(1) << 32}) {
            velorinSparseMatrix a;
            buildOperator(a, 32, 0.0, 1.0, 0.0, 0.0);
            const int n = a.lineNumber();
            jnxContainerVector<double> b(n), x(n, 0.0);
            for (int i = 0; i < n; ++i)
                b[i] = 1.0 + std::sin(0.37 * i);
            statuses.push_back(runSolver(name, a, b, x, maximum, 14).status);
            solutions.emplace_back(x.array(), x.array() + n);
        }
        EXPECT_EQ(statuses.front(), 1) << name.toStdString() << ": 50 iterations should not suffice";
        for (size_t k = 1; k < solutions.size(); ++k) {
            EXPECT_EQ(statuses[k], statuses.front()) << name.toStdString();
            EXPECT_EQ(solutions[k], solutions.front()) << name.toStdString();
        }
    }
}

TEST(velorinSparseSystemSolvers, explicitStepIsTheRightHandSide)
{
    // I - 0 A, as the HJB's matrix builder makes it for a fully explicit
    // step: the identity with its off-diagonal entries stored as zeros. Every
    // solver returns the right-hand side as it is, from any start.
    for (const QString &name : solverNames) {
        velorinSparseMatrix a;
        buildOperator(a, 12, 0.0, 1.0, 3.0, -2.0);
        a *= -0.0;
        a.addCoefficientDiagonal(1.0);
        const int n = a.lineNumber();
        jnxContainerVector<double> b(n), x(n, 1.0);
        for (int i = 0; i < n; ++i)
            b[i] = std::exp(-0.2 * i);
        const RunResult run = runSolver(name, a, b, x, -1, 6);
        EXPECT_EQ(run.status, 0) << name.toStdString();
        EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
        EXPECT_TRUE(x == b) << name.toStdString();
    }
}

TEST(velorinSparseSystemSolvers, breakDownAtTheSolutionIsConvergence)
{
    // Lower bidiagonal with unit diagonal: ILU(0) is its exact LU, so the
    // preconditioned operator is the identity and, in exact arithmetic on
    // these integers, BiCGSTAB's first step lands on the solution x(i) = i + 1
    // and leaves nothing to build a next direction from (SPARSKIT's
    // "break-down"). That is a converged solve, with the solution.
    const int n = 8;
    velorinSparseMatrix a;
    QVector<qlonglong> counts, columns;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            columns << i - 1;
        columns << i;
        counts << (i > 0 ? 2 : 1);
    }
    a.initialize(n, columns.count());
    a.setNonZeroCoefficientLineByLine(counts, columns);
    jnxContainerVector<double> b(n, 1.0);
    for (int i = 0; i < n; ++i) {
        a.setCoefficient(1.0, i, i);
        if (i > 0)
            a.setCoefficient(-1.0, i, i - 1);
    }
    for (const QString &name : {solverNames[2], solverNames[4]}) {
        jnxContainerVector<double> x(n, 0.0);
        const RunResult run = runSolver(name, a, b, x, -1, 6);
        EXPECT_EQ(run.status, 0) << name.toStdString();
        EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(x[i], i + 1.0, 1e-10 * (i + 1.0)) << name.toStdString() << " row " << i;
    }
}

TEST(velorinSparseSystemSolvers, breakDownShortOfTheSolutionGoesOnWithinTheLimit)
{
    // Two rotations, of rates 1 and 2: skew-symmetric, with no diagonal (no
    // ILU(0) then), so r . A r = 0 for every r and BiCGSTAB breaks down at
    // its first step, where it started. GMRES goes on from there to the
    // solution, within what is left of the maximum: BiCGSTAB needs a larger
    // maximum than GMRES alone, whose solve is the same but for those
    // products.
    const int n = 4;
    velorinSparseMatrix a;
    a.initialize(n, n);
    a.setNonZeroCoefficientLineByLine({1, 1, 1, 1}, {1, 0, 3, 2});
    a.setCoefficient(1.0, 0, 1);
    a.setCoefficient(-1.0, 1, 0);
    a.setCoefficient(2.0, 2, 3);
    a.setCoefficient(-2.0, 3, 2);
    const std::vector<double> rhs = {1.0, 2.0, 3.0, 4.0};
    const std::vector<double> exact = denseSolve(a, rhs);
    jnxContainerVector<double> b(n);
    for (int i = 0; i < n; ++i)
        b[i] = rhs[size_t(i)];

    // The least maximum with which each converges.
    const auto least = [&](const QString &name) {
        for (int maximum = 1; maximum <= 40; ++maximum) {
            jnxContainerVector<double> x(n, 0.0);
            const RunResult run = runSolver(name, a, b, x, maximum, 8);
            if (run.status == 0)
                return maximum;
            EXPECT_EQ(run.messages.size(), 1);
            if (name == solverNames[2] && !run.messages.isEmpty())
                EXPECT_TRUE(run.messages.first().contains("break-down, then")
                            && run.messages.first().contains("iteration limit reached"))
                    << run.messages.first().toStdString();
        }
        return 0;
    };
    const int bicgstab = least(solverNames[2]);
    const int gmres = least(solverNames[4]);
    ASSERT_GT(gmres, 0);
    EXPECT_GT(bicgstab, gmres);

    jnxContainerVector<double> x(n, 0.0);
    const RunResult run = runSolver(solverNames[2], a, b, x, bicgstab, 8);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i], exact[size_t(i)], 1e-7 * std::fabs(exact[size_t(i)])) << "row " << i;
}

TEST(velorinSparseSystemSolvers, everyRowAccurateWhenTheSolutionSpansTwelveDecades)
{
    // One implicit step (I - dt L) x = u of an upwinded generator L on 30 x 30
    // points, drifting from the large values to the small ones, whose
    // solution x*(i, j) falls from 1 to 1e-12 along i; the start is the value
    // before the step, u. A stop test on the residual of A x = b is met by
    // the large rows alone and leaves the small ones wrong by 0.1 to 30 %:
    // here every row's error is small against the row itself.
    const int m = 30;
    velorinSparseMatrix a;
    buildOperator(a, m, 1.0, 0.05, 0.5, 0.0);
    const int n = m * m;
    jnxContainerVector<double> exact(n), u(n);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i)
            exact[j * m + i] = std::pow(10.0, -12.0 * i / (m - 1)) * (1.0 + 0.5 * std::sin(0.3 * j));
    a.productVector(exact, u);
    for (const QString &name : solverNames) {
        if (name.endsWith("CG"))
            continue; // for symmetric systems
        jnxContainerVector<double> b(u), x(u);
        const bool stationary = !name.contains("Sparskit");
        const RunResult run = runSolver(name, a, b, x, stationary ? 5000 : -1, 6);
        EXPECT_EQ(run.status, 0) << name.toStdString();
        EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
        double worst = 0.0;
        for (int p = 0; p < n; ++p)
            worst = std::max(worst, std::fabs(x[p] - exact[p]) / exact[p]);
        EXPECT_LT(worst, 2e-5) << name.toStdString();
    }
}

TEST(velorinSparseSystemSolvers, diagonalRowsAreDividedOutOnlyWhenEveryRowIsDiagonal)
{
    // Diagonal entries 1 .. 5 with the five-point pattern stored as zeros,
    // from a start that is not the solution: all diagonal, every solver
    // returns b / diagonal; coupled in the last two rows only (symmetric,
    // diagonally dominant), every solver meets the dense solve.
    const int m = 12;
    const int n = m * m;
    for (const bool coupled : {false, true}) {
        for (const QString &name : solverNames) {
            SCOPED_TRACE(name.toStdString() + (coupled ? ", coupled" : ", diagonal"));
            velorinSparseMatrix a;
            buildOperator(a, m, 0.0, 0.0, 0.0, 0.0);
            for (int p = 0; p < n; ++p)
                a.setCoefficient(1.0 + p % 5, p, p);
            if (coupled) {
                a.setCoefficient(-0.25, n - 1, n - 2);
                a.setCoefficient(-0.25, n - 2, n - 1);
            }
            jnxContainerVector<double> b(n), x(n, 1.0);
            std::vector<double> rhs(size_t(n), 0.0);
            for (int i = 0; i < n; ++i)
                b[i] = rhs[size_t(i)] = 1.0 + 0.25 * (i % 7);
            const std::vector<double> exact = denseSolve(a, rhs);
            const RunResult run = runSolver(name, a, b, x, -1, 10);
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
            for (int i = 0; i < n; ++i) {
                if (coupled)
                    EXPECT_NEAR(x[i], exact[size_t(i)], 1e-7 * std::fabs(exact[size_t(i)])) << "row " << i;
                else
                    EXPECT_EQ(x[i], b[i] / (1.0 + i % 5)) << "row " << i;
            }
        }
    }
}

TEST(velorinSparseSystemSolvers, diagonalRowWithoutANumberFailsTheSolve)
{
    // A diagonal system whose row 2 holds something that is not a finite
    // number, in the diagonal, the right-hand side or their quotient: the
    // Krylov solvers, which divide such a system out, fail with a message
    // naming the row and leave the start as it was.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *name;
        double diagonal;
        double rhs;
    } cases[] = {{"NaN diagonal", nan, 1.0}, {"infinite diagonal", inf, 1.0}, {"NaN right-hand side", 2.0, nan},
                 {"infinite right-hand side", 2.0, -inf}, {"overflowing quotient", 1e-300, 1e300}};
    for (const auto &c : cases) {
        for (const QString &name : {solverNames[2], solverNames[3], solverNames[4]}) {
            SCOPED_TRACE(name.toStdString() + ", " + c.name);
            const int n = 4;
            velorinSparseMatrix a;
            a.initialize(n, n);
            a.setNonZeroCoefficientLineByLine({1, 1, 1, 1}, {0, 1, 2, 3});
            jnxContainerVector<double> b(n, 1.0), x(n, 5.0);
            for (int i = 0; i < n; ++i)
                a.setCoefficient(i == 2 ? c.diagonal : 1.0 + i, i, i);
            b[2] = c.rhs;
            const RunResult run = runSolver(name, a, b, x, -1, 6);
            EXPECT_EQ(run.status, 1);
            ASSERT_EQ(run.messages.size(), 1);
            EXPECT_TRUE(run.messages.first().startsWith(name + ":") && run.messages.first().contains("row 2"))
                << run.messages.first().toStdString();
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(x[i], 5.0) << "row " << i;
        }
    }
}

// What a solve builds (scaling, the system's copies and factors, the Krylov
// basis; the stationary solvers' scaling and iterates) is reserved from the
// run's memory budget first: with the budget all but taken, every solver
// refuses the system, names itself, the bytes and the bound, and leaves the
// start as it was; given back, it solves.
TEST(velorinSparseSystemSolvers, refuseASolveBeyondTheRunsBudget)
{
    for (const QString &name : solverNames) {
        SCOPED_TRACE(name.toStdString());
        velorinSparseMatrix a;
        // Symmetric, for the conjugate gradients.
        buildOperator(a, 6, 1.0, 1.0, 0.0, 0.0);
        jnxContainerVector<double> b(36, 1.0), x(36, 0.0);
        {
            const velorinBudgetFiller filler(100);
            ASSERT_TRUE(filler.reserved());
            const RunResult refused = runSolver(name, a, b, x, -1, 8);
            EXPECT_EQ(refused.status, 1);
            ASSERT_EQ(refused.messages.size(), 1) << refused.messages.join('\n').toStdString();
            EXPECT_TRUE(refused.messages.first().contains(QStringLiteral(" of %1 node would need ").arg(name)))
                << refused.messages.first().toStdString();
            EXPECT_TRUE(refused.messages.first().contains("more than the 1073741824 bytes (1024.0 MB) a run may hold"))
                << refused.messages.first().toStdString();
            EXPECT_EQ(x, jnxContainerVector<double>(36, 0.0));
        }
        EXPECT_EQ(runSolver(name, a, b, x, 500, 8).status, 0);
    }
}
