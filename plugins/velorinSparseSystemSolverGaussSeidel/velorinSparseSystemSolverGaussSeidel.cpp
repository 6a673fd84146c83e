#include "velorinSparseSystemSolverGaussSeidel.h"

#include "velorinProcessPlugin.h"
#include "velorinSparseMatrix.h"

#include <cmath>

namespace {
double gaussSeidelSweep(velorinSparseSystemSolverPrivate *d)
{
    const velorinSparseMatrix &a = *d->matrix;
    const jnxContainerVector<double> &b = *d->rightHandSide;
    double *x = d->leftHandSide->array();
    double change = 0.0;
    for (int j = 0; j < a.lineNumber(); ++j) {
        double diagonal = 0.0;
        double sum = 0.0;
        for (int k = a.lineId(j); k < a.lineId(j + 1); ++k) {
            if (a.columnId(k) == j)
                diagonal = a.coefficient(k);
            else
                sum += a.coefficient(k) * x[a.columnId(k)];
        }
        const double before = x[j];
        x[j] = (b.at(j) - sum) / diagonal;
        change += std::fabs(before - x[j]);
    }
    return change;
}
}

velorinSparseSystemSolverGaussSeidelPrivate::velorinSparseSystemSolverGaussSeidelPrivate(velorinSparseSystemSolverGaussSeidel *q) : velorinSparseSystemSolverPrivate(q) {}

velorinSparseSystemSolverGaussSeidelPrivate::velorinSparseSystemSolverGaussSeidelPrivate(const velorinSparseSystemSolverGaussSeidelPrivate &other) : velorinSparseSystemSolverPrivate(other) {}

velorinSparseSystemSolverGaussSeidelPrivate::~velorinSparseSystemSolverGaussSeidelPrivate() = default;

velorinSparseSystemSolverGaussSeidel::velorinSparseSystemSolverGaussSeidel() : velorinSparseSystemSolver(*new velorinSparseSystemSolverGaussSeidelPrivate(this), nullptr) {}

velorinSparseSystemSolverGaussSeidel::velorinSparseSystemSolverGaussSeidel(const velorinSparseSystemSolverGaussSeidel &other) : velorinSparseSystemSolver(*new velorinSparseSystemSolverGaussSeidelPrivate(*other.d_func()), other) {}

velorinSparseSystemSolverGaussSeidel::~velorinSparseSystemSolverGaussSeidel() = default;

velorinSparseSystemSolverGaussSeidel &velorinSparseSystemSolverGaussSeidel::operator=(const velorinSparseSystemSolverGaussSeidel &other)
{
    velorinSparseSystemSolver::operator=(other);
    return *this;
}

QString velorinSparseSystemSolverGaussSeidel::identifier() const
{
    return QStringLiteral("velorinSparseSystemSolverGaussSeidel");
}

bool velorinSparseSystemSolverGaussSeidel::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinSparseSystemSolverGaussSeidel"), createVelorinSparseSystemSolverGaussSeidel,
                                  QStringLiteral("velorinAbstractSparseSystemSolver"));
}

int velorinSparseSystemSolverGaussSeidel::update()
{
    return iterateSweeps(&gaussSeidelSweep);
}

jnxAbstractProcess *createVelorinSparseSystemSolverGaussSeidel()
{
    return new velorinSparseSystemSolverGaussSeidel;
}
