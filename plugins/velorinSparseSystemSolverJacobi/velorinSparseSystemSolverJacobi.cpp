#include "velorinSparseSystemSolverJacobi.h"

#include "velorinProcessPlugin.h"
#include "velorinSparseMatrix.h"

#include <cmath>

namespace {
double jacobiSweep(velorinSparseSystemSolverPrivate *base)
{
    auto *d = static_cast<velorinSparseSystemSolverJacobiPrivate *>(base);
    const velorinSparseMatrix &a = *d->matrix;
    const jnxContainerVector<double> &b = *d->rightHandSide;
    jnxContainerVector<double> &x = *d->leftHandSide;
    const int n = a.lineNumber();
    if (d->previousIterate.count() != n)
        d->previousIterate.resize(n);
    double *y = d->previousIterate.array();
    double *xv = x.array();
    for (int j = 0; j < n; ++j)
        y[j] = xv[j];
    double change = 0.0;
    for (int j = 0; j < n; ++j) {
        double diagonal = 0.0;
        double sum = 0.0;
        for (int k = a.lineId(j); k < a.lineId(j + 1); ++k) {
            if (a.columnId(k) == j)
                diagonal = a.coefficient(k);
            else
                sum += a.coefficient(k) * y[a.columnId(k)];
        }
        xv[j] = (b.at(j) - sum) / diagonal;
        change += std::fabs(y[j] - xv[j]);
    }
    return change;
}
}

velorinSparseSystemSolverJacobiPrivate::velorinSparseSystemSolverJacobiPrivate(velorinSparseSystemSolverJacobi *q) : velorinSparseSystemSolverPrivate(q) {}

velorinSparseSystemSolverJacobiPrivate::velorinSparseSystemSolverJacobiPrivate(const velorinSparseSystemSolverJacobiPrivate &other) : velorinSparseSystemSolverPrivate(other) {}

velorinSparseSystemSolverJacobiPrivate::~velorinSparseSystemSolverJacobiPrivate() = default;

velorinSparseSystemSolverJacobi::velorinSparseSystemSolverJacobi() : velorinSparseSystemSolver(*new velorinSparseSystemSolverJacobiPrivate(this), nullptr) {}

velorinSparseSystemSolverJacobi::velorinSparseSystemSolverJacobi(const velorinSparseSystemSolverJacobi &other) : velorinSparseSystemSolver(*new velorinSparseSystemSolverJacobiPrivate(*other.d_func()), other) {}

velorinSparseSystemSolverJacobi::~velorinSparseSystemSolverJacobi() = default;

velorinSparseSystemSolverJacobi &velorinSparseSystemSolverJacobi::operator=(const velorinSparseSystemSolverJacobi &other)
{
    velorinSparseSystemSolver::operator=(other);
    return *this;
}

QString velorinSparseSystemSolverJacobi::identifier() const
{
    return QStringLiteral("velorinSparseSystemSolverJacobi");
}

bool velorinSparseSystemSolverJacobi::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinSparseSystemSolverJacobi"), createVelorinSparseSystemSolverJacobi,
                                  QStringLiteral("velorinAbstractSparseSystemSolver"));
}

int velorinSparseSystemSolverJacobi::update()
{
    return iterateSweeps(&jacobiSweep);
}

jnxAbstractProcess *createVelorinSparseSystemSolverJacobi()
{
    return new velorinSparseSystemSolverJacobi;
}
