#include "velorinSparseSystemSolver.h"

#include "jnxLogger.h"
#include "velorinSparseMatrix.h"

#include <cmath>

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

velorinSparseSystemSolverPrivate::~velorinSparseSystemSolverPrivate() = default;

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

int velorinSparseSystemSolver::solveWithSparskit(SparskitRoutine routine, long long (*workSize)(long long n),
                                                 Preconditioning preconditioning)
{
    if (!checkSystem())
        return 1;
    JNX_D(velorinSparseSystemSolver);
    int n = d->matrix->lineNumber();
    if (n == 0)
        return 0;

    // SPARSKIT sets every entry it reads: the array is kept as it is from
    // the previous solve.
    const long long w = workSize(n);
    if (d->work.size() < size_t(w))
        d->work.resize(size_t(w));
    double *work = d->work.data();
    velorinSparskitMatrix &system = d->system;
    system.setMatrix(*d->matrix);
    const bool preconditioned = preconditioning == IncompleteLU && system.factor();

    int ipar[16] = {0};
    double fpar[16] = {0.0};
    ipar[0] = 0;
    ipar[1] = preconditioned ? 2 : 0;
    ipar[2] = 1;
    ipar[3] = static_cast<int>(w);
    ipar[4] = 5;
    const int maximum =
        d->maximumNumberOfIterations > 0 ? d->maximumNumberOfIterations : defaultMaximumNumberOfIterations;
    ipar[5] = maximum;
    fpar[0] = std::pow(10.0, -d->minimumResidualReduction);
    fpar[1] = std::pow(10.0, -2 * d->minimumResidualReduction);

    // SPARSKIT only reads the right-hand side: storage it shares stays shared.
    long long count = 0;
    const jnxContainerVector<double> &b = *d->rightHandSide;
    double *rhs = const_cast<double *>(b.toArray(count));
    double *sol = d->leftHandSide->array();
    for (;;) {
        routine(&n, rhs, sol, ipar, fpar, work);
        if (ipar[0] == 1)
            system.multiply(work + ipar[7] - 1, work + ipar[8] - 1);
        else if (ipar[0] == 5)
            system.solve(work + ipar[7] - 1, work + ipar[8] - 1);
        else
            break;
        if (stopRequested())
            return 1;
    }

    if (ipar[0] == -1 || ipar[0] == -3) {
        reportNonConvergence(sparskitFailure(ipar[0]), maximum);
        return 1;
    }
    if (ipar[0] < 0) {
        reportFailure(sparskitFailure(ipar[0]));
        return 1;
    }
    return 0;
}

int velorinSparseSystemSolver::iterateSweeps(double (*sweep)(velorinSparseSystemSolverPrivate *d))
{
    if (!checkSystem())
        return 1;
    JNX_D(velorinSparseSystemSolver);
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
        change += std::fabs(before - x[j]);
    }
    return change;
}
