#include "velorinSparseSystemSolver.h"

#include "jnxLogger.h"
#include "velorinProcessPlugin.h"
#include "velorinSparseMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

velorinSparseSystemSolverPrivate::velorinSparseSystemSolverPrivate(velorinSparseSystemSolver *q)
    : velorinAbstractSparseSystemSolverPrivate(q), matrix(nullptr), rightHandSide(nullptr), leftHandSide(nullptr),
      maximumNumberOfIterations(velorinSparseSystemSolver::defaultMaximumNumberOfIterations),
      minimumResidualReduction(velorinSparseSystemSolver::defaultMinimumResidualReduction), tolerance(0.00001)
{
}

// A copy starts with the defaults: only the framework part is copied.
velorinSparseSystemSolverPrivate::velorinSparseSystemSolverPrivate(const velorinSparseSystemSolverPrivate &other)
    : velorinAbstractSparseSystemSolverPrivate(other), matrix(nullptr), rightHandSide(nullptr), leftHandSide(nullptr),
      maximumNumberOfIterations(velorinSparseSystemSolver::defaultMaximumNumberOfIterations),
      minimumResidualReduction(velorinSparseSystemSolver::defaultMinimumResidualReduction), tolerance(0.00001)
{
}

velorinSparseSystemSolverPrivate::~velorinSparseSystemSolverPrivate()
{
    velorinReleaseProcessMemory(this);
}

velorinSparseSystemSolver::velorinSparseSystemSolver(velorinSparseSystemSolverPrivate &dd, QObject *parent)
    : velorinAbstractSparseSystemSolver(dd, parent)
{
}

velorinSparseSystemSolver::velorinSparseSystemSolver(velorinSparseSystemSolverPrivate &dd,
                                                     const velorinSparseSystemSolver &other)
    : velorinAbstractSparseSystemSolver(dd, other)
{
}

velorinSparseSystemSolver::~velorinSparseSystemSolver() = default;

void velorinSparseSystemSolver::setMatrix(velorinSparseMatrix *matrix)
{
    d_func()->matrix = matrix;
}

void velorinSparseSystemSolver::setLeftHandSide(jnxContainerVector<double> *x)
{
    d_func()->leftHandSide = x;
}

void velorinSparseSystemSolver::setRightHandSide(jnxContainerVector<double> *b)
{
    d_func()->rightHandSide = b;
}

void velorinSparseSystemSolver::setMaxIterationNumber(qlonglong maximum)
{
    const int truncated = static_cast<int>(maximum);
    d_func()->maximumNumberOfIterations = truncated >= 0 ? truncated : defaultMaximumNumberOfIterations;
}

void velorinSparseSystemSolver::setMinResidualReduction(qlonglong reduction)
{
    JNX_D(velorinSparseSystemSolver);
    d->minimumResidualReduction = static_cast<int>(reduction);
    d->tolerance = 10.0 * std::pow(10.0, -static_cast<double>(reduction));
}

jnxContainerVector<double> *velorinSparseSystemSolver::solutionVector()
{
    return d_func()->leftHandSide;
}

int velorinSparseSystemSolver::maximumNumberOfIterations() const
{
    return d_func()->maximumNumberOfIterations;
}

int velorinSparseSystemSolver::minimumResidualReduction() const
{
    return d_func()->minimumResidualReduction;
}

double velorinSparseSystemSolver::tolerance() const
{
    return d_func()->tolerance;
}

bool velorinSparseSystemSolver::checkSystem() const
{
    const velorinSparseSystemSolverPrivate *d = d_func();
    if (!d->matrix || !d->rightHandSide || !d->leftHandSide) {
        reportFailure(QStringLiteral("matrix, right-hand side or left-hand side not set"));
        return false;
    }
    const int n = d->matrix->lineNumber();
    if (d->rightHandSide->count() < n || d->leftHandSide->count() < n) {
        reportFailure(QStringLiteral("vectors of %1 and %2 entries for a matrix of %3 rows")
                          .arg(d->rightHandSide->count())
                          .arg(d->leftHandSide->count())
                          .arg(n));
        return false;
    }
    return true;
}

void velorinSparseSystemSolver::reportFailure(const QString &reason) const
{
    if (jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << identifier() + ":" << reason;
}

void velorinSparseSystemSolver::reportNonConvergence(const QString &reason, int maximum) const
{
    reportFailure(QStringLiteral("%1 (linear solver %2, %3 iterations, grid of %4 points); try a smaller time step "
                                 "or another linear solver")
                      .arg(reason, linearSolverName())
                      .arg(maximum)
                      .arg(d_func()->matrix->lineNumber()));
}

extern "C" void gmres_(int *n, double *rhs, double *sol, int *ipar, double *fpar, double *w);

namespace {
QString sparskitFailure(int code)
{
    switch (code) {
    case -1:
        return QStringLiteral("iteration limit reached without convergence");
    case -2:
        return QStringLiteral("work space too small");
    case -3:
        return QStringLiteral("break-down");
    case -4:
        return QStringLiteral("invalid tolerances");
    case -9:
        return QStringLiteral("abnormal number detected");
    default:
        return QStringLiteral("stopped with code %1").arg(code);
    }
}
}

void velorinSparseSystemSolver::scaleUnknowns()
{
    JNX_D(velorinSparseSystemSolver);
    const int n = d->matrix->lineNumber();
    const double *x = d->leftHandSide->array();
    d->scale.resize(size_t(n));
    d->inverseScale.resize(size_t(n));
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(x[i]))
            largest = std::max(largest, std::fabs(x[i]));
    // Exponents that keep both 2^e and 2^-e normal numbers.
    const int lowest = std::numeric_limits<double>::min_exponent;
    const int highest = std::numeric_limits<double>::max_exponent - 2;
    const auto powerOfTwo = [&](double size) {
        return std::ldexp(1.0, std::min(std::max(std::ilogb(size), lowest), highest));
    };
    const double top = largest > 0.0 ? powerOfTwo(largest) : 1.0;
    const double floor = std::ldexp(largest, -100);
    for (int i = 0; i < n; ++i) {
        const double size = std::fabs(x[i]);
        d->scale[size_t(i)] = size > floor && std::isfinite(size) ? powerOfTwo(size) : top;
        d->inverseScale[size_t(i)] = 1.0 / d->scale[size_t(i)];
    }
}

velorinSparseSystemSolver::DiagonalSolve velorinSparseSystemSolver::solveDiagonal()
{
    JNX_D(velorinSparseSystemSolver);
    const velorinSparseMatrix &a = *d->matrix;
    const int n = a.lineNumber();
    const int *rows = a.pointerLineVector();
    const int *columns = a.pointerColumnVector();
    const double *values = a.pointerCoefficientVector();
    long long count = 0;
    const double *b = static_cast<const jnxContainerVector<double> &>(*d->rightHandSide).toArray(count);
    // One pass over the matrix, left at the first entry that is not
    // diagonal; x, the start of an iterative solve, is only written once
    // the whole matrix is known to be diagonal.
    d->quotients.resize(size_t(n));
    int invalidRow = -1;
    double invalidDiagonal = 0.0;
    for (int i = 0; i < n; ++i) {
        // The diagonal of a row: the sum of its entries there, as in a product.
        double diagonal = 0.0;
        for (int k = rows[i]; k < rows[i + 1]; ++k) {
            if (columns[k] == i)
                diagonal += values[k];
            else if (values[k] != 0.0)
                return NotDiagonal;
        }
        if (diagonal == 0.0)
            return NotDiagonal;
        const double quotient = b[i] / diagonal;
        d->quotients[size_t(i)] = quotient;
        if (invalidRow < 0 && !(std::isfinite(diagonal) && std::isfinite(b[i]) && std::isfinite(quotient))) {
            invalidRow = i;
            invalidDiagonal = diagonal;
        }
    }
    if (invalidRow >= 0) {
        reportFailure(QStringLiteral("row %1 of the system gives no number (diagonal %2, right-hand side %3)")
                          .arg(invalidRow)
                          .arg(invalidDiagonal)
                          .arg(b[invalidRow]));
        return Failed;
    }
    std::copy(d->quotients.begin(), d->quotients.end(), d->leftHandSide->array());
    return Solved;
}

long long velorinSparseSystemSolver::gmresWorkSize(long long n)
{
    return (n + 3) * (gmresDimension + 2) + gmresDimension * (gmresDimension + 1) / 2;
}

int velorinSparseSystemSolver::solveWithSparskit(SparskitRoutine routine, long long (*workSize)(long long n),
                                                 SystemKind kind)
{
    if (!checkSystem())
        return 1;
    JNX_D(velorinSparseSystemSolver);
    int n = d->matrix->lineNumber();
    if (n == 0)
        return 0;
    // Per row: six vectors of the solve (scale, its inverse, the scaled and
    // the kept right-hand side, the kept solution, the diagonal quotients)
    // and four index vectors of the system; per stored entry: the system's
    // copies of indexes and values, sorted, kept and scaled, and the factors
    // with their indexes, scaled too; the Krylov work array of either
    // routine.
    const double entries = d->matrix->pointerLineVector()[n];
    const double work = double(std::max(workSize(n), gmresWorkSize(n)));
    if (!velorinReserveProcessMemory(d, 64.0 * n + 52.0 * entries + work * sizeof(double),
                                     "scaling, factors and Krylov basis", identifier()))
        return 1;
    switch (solveDiagonal()) {
    case Solved: return 0;
    case Failed: return 1;
    case NotDiagonal: break;
    }

    const bool general = kind == General;
    if (general)
        scaleUnknowns();
    velorinSparskitMatrix &system = d->system;
    system.setMatrix(*d->matrix, general ? d->scale.data() : nullptr);
    long long count = 0;
    const jnxContainerVector<double> &b = *d->rightHandSide;
    const double *given = b.toArray(count);
    double *rhs = const_cast<double *>(given);
    double *sol = d->leftHandSide->array();
    const auto same = [n](const std::vector<double> &kept, const double *values) {
        return kept.size() == size_t(n) && std::memcmp(kept.data(), values, size_t(n) * sizeof(double)) == 0;
    };
    if (d->solved && system.unchanged() && d->solvedReduction == d->minimumResidualReduction
        && same(d->solvedSolution, sol) && same(d->solvedRightHandSide, given))
        return 0;
    d->solved = false;
    const bool preconditioned = general && system.factor();

    int ipar[16] = {0};
    double fpar[16] = {0.0};
    ipar[1] = preconditioned ? 2 : 0;
    ipar[2] = 1;
    ipar[4] = gmresDimension;
    const int maximum =
        d->maximumNumberOfIterations > 0 ? d->maximumNumberOfIterations : defaultMaximumNumberOfIterations;
    ipar[5] = maximum;
    fpar[0] = std::pow(10.0, -d->minimumResidualReduction);
    fpar[1] = std::pow(10.0, -2 * d->minimumResidualReduction);

    // SPARSKIT only reads the right-hand side: storage it shares stays
    // shared. Scaled, it reads W^-1 b and works on y = W^-1 x in x's own
    // storage, turned back into x at the end whatever the outcome.
    if (general) {
        d->scaledRightHandSide.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            d->scaledRightHandSide[size_t(i)] = rhs[i] * d->inverseScale[size_t(i)];
            sol[i] *= d->inverseScale[size_t(i)];
        }
        rhs = d->scaledRightHandSide.data();
    }
    // out = A in, or (L U)^-1 in, of the system as taken (scaled: W^-1 A W).
    const auto apply = [&](bool solve, double *in, double *out) {
        if (solve)
            system.solve(in, out);
        else
            system.multiply(in, out);
    };
    // A new solve by the routine from the current iterate; false when
    // stopped on request. SPARSKIT sets every entry of the work array that
    // it reads: the array is kept as it is from the previous solve.
    const auto iterate = [&](SparskitRoutine method, long long size) {
        if (d->work.size() < size_t(size))
            d->work.resize(size_t(size));
        double *work = d->work.data();
        ipar[0] = 0;
        ipar[3] = static_cast<int>(size);
        for (;;) {
            method(&n, rhs, sol, ipar, fpar, work);
            if (ipar[0] == 1)
                apply(false, work + ipar[7] - 1, work + ipar[8] - 1);
            else if (ipar[0] == 5)
                apply(true, work + ipar[7] - 1, work + ipar[8] - 1);
            else
                return true;
            if (stopRequested())
                return false;
        }
    };

    bool finished = iterate(routine, workSize(n));
    QString reason = sparskitFailure(ipar[0]);
    // A break-down: the routine met a zero inner product, as when a step
    // lands on the solution (an identity-like preconditioned system), and
    // stopped. SPARSKIT's BiCGSTAB then leaves its last step out of the
    // solution: the solve is converged when the residual itself meets the
    // routine's target fpar(4) = fpar(1) ||r0|| + fpar(2); otherwise, for a
    // general system, GMRES goes on from there (it cannot break down short
    // of the solution). A new start would take its target from the residual
    // at the break-down and a new count of products: GMRES is given the
    // first target as an absolute one and the products left.
    if (finished && ipar[0] == -3) {
        const double target = fpar[3];
        double *residual = d->work.data();
        apply(false, sol, residual);
        double norm = 0.0;
        for (int i = 0; i < n; ++i)
            norm += (rhs[i] - residual[i]) * (rhs[i] - residual[i]);
        const int left = maximum - ipar[6];
        if (std::sqrt(norm) <= target) {
            ipar[0] = 0;
        } else if (general && left <= 0) {
            ipar[0] = -1;
            reason = QStringLiteral("break-down, then %1").arg(sparskitFailure(ipar[0]));
        } else if (general) {
            fpar[0] = 0.0;
            fpar[1] = target;
            ipar[5] = left;
            finished = iterate(&gmres_, gmresWorkSize(n));
            reason = QStringLiteral("break-down, then in GMRES: %1").arg(sparskitFailure(ipar[0]));
        }
    }
    if (general)
        for (int i = 0; i < n; ++i)
            sol[i] *= d->scale[size_t(i)];

    if (!finished)
        return 1;
    if (ipar[0] == 0) {
        d->solved = true;
        d->solvedReduction = d->minimumResidualReduction;
        d->solvedRightHandSide.assign(given, given + n);
        d->solvedSolution.assign(sol, sol + n);
        return 0;
    }
    if (ipar[0] == -1 || ipar[0] == -3)
        reportNonConvergence(reason, maximum);
    else
        reportFailure(reason);
    return 1;
}

int velorinSparseSystemSolver::iterateSweeps(double (*sweep)(velorinSparseSystemSolverPrivate *d))
{
    if (!checkSystem())
        return 1;
    JNX_D(velorinSparseSystemSolver);
    // The scale, its inverse and a previous iterate, per row.
    if (!velorinReserveProcessMemory(d, 3.0 * d->matrix->lineNumber() * sizeof(double), "scaling and iterates",
                                     identifier()))
        return 1;
    scaleUnknowns();
    double reference = 1.0;
    for (int index = 0;; ++index) {
        if (stopRequested())
            return 1;
        const double change = sweep(d);
        if (!std::isfinite(change)) {
            reportNonConvergence(QStringLiteral("diverged (non-finite iterate)"), d->maximumNumberOfIterations);
            return 1;
        }
        if (index == 0 && change > 0.0)
            reference = change;
        if (change / reference < d->tolerance)
            return 0;
        if (index >= d->maximumNumberOfIterations) {
            reportNonConvergence(QStringLiteral("iteration limit reached without convergence"),
                                 d->maximumNumberOfIterations);
            return 1;
        }
    }
}

double velorinSparseSystemSolver::relaxationSweep(velorinSparseSystemSolverPrivate *d, const double *source)
{
    // Straight over the matrix's CSR arrays, read only.
    const velorinSparseMatrix &a = *d->matrix;
    const int n = a.lineNumber();
    const int *rows = a.pointerLineVector();
    const int *columns = a.pointerColumnVector();
    const double *values = a.pointerCoefficientVector();
    long long count = 0;
    const double *b = static_cast<const jnxContainerVector<double> &>(*d->rightHandSide).toArray(count);
    const double *inverseScale = d->inverseScale.data();
    double *x = d->leftHandSide->array();
    double change = 0.0;
    for (int j = 0; j < n; ++j) {
        double diagonal = 0.0;
        double sum = 0.0;
        for (int k = rows[j]; k < rows[j + 1]; ++k) {
            const int column = columns[k];
            if (column == j)
                diagonal = values[k];
            else
                sum += values[k] * source[column];
        }
        const double before = x[j];
        x[j] = (b[j] - sum) / diagonal;
        // NaN as well as infinity ends the sweeps as a divergence.
        const double relative = std::fabs(before - x[j]) * inverseScale[j];
        change = relative > change || std::isnan(relative) ? relative : change;
    }
    return change;
}
