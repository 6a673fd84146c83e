/*
 * Solves a sparse linear system by repeated relaxation sweeps. update() gives the inherited
 * iterateSweeps() a pointer to gaussSeidelSweep(), which forwards to the sweep shared through the
 * base class. What this solver contributes is the choice of vector passed to that sweep; the
 * system's data stay in the base private part, and the private class here adds no fields.
 */
#include "velorinSparseSystemSolverGaussSeidel.h"

#include "velorinProcessPlugin.h"

namespace {
// A free function, so it can be passed as a plain pointer and gets its state through d. The
// left-hand side must be set, since it is dereferenced here. The returned double is that of
// relaxationSweep(), unchanged.
double gaussSeidelSweep(velorinSparseSystemSolverPrivate *d)
{
    return velorinSparseSystemSolver::relaxationSweep(d, d->leftHandSide->array());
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

QString velorinSparseSystemSolverGaussSeidel::linearSolverName() const
{
    return QStringLiteral("Gauss-Seidel");
}

bool velorinSparseSystemSolverGaussSeidel::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinSparseSystemSolverGaussSeidel"), createVelorinSparseSystemSolverGaussSeidel,
                                  QStringLiteral("velorinAbstractSparseSystemSolver"));
}

int velorinSparseSystemSolverGaussSeidel::update()
{
    // The status of the run is whatever iterateSweeps() returns.
    return iterateSweeps(&gaussSeidelSweep);
}

jnxAbstractProcess *createVelorinSparseSystemSolverGaussSeidel()
{
    return new velorinSparseSystemSolverGaussSeidel;
}
