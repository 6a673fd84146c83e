/*
 * Solves a sparse linear system by Jacobi iteration. update() hands jacobiSweep to the base
 * class's iterateSweeps; a sweep copies the current solution into previousIterate and has
 * relaxationSweep work from that copy. The remaining code names the solver, copies it and
 * registers a factory for it.
 */
#include "velorinSparseSystemSolverJacobi.h"

#include "velorinProcessPlugin.h"
#include "velorinSparseMatrix.h"

#include <algorithm>

namespace {
double jacobiSweep(velorinSparseSystemSolverPrivate *base)
{
    // The cast is unchecked. It holds because both constructors of the solver install a
    // velorinSparseSystemSolverJacobiPrivate and update() passes this sweep for its own object.
    auto *d = static_cast<velorinSparseSystemSolverJacobiPrivate *>(base);
    const int n = d->matrix->lineNumber();
    // The buffer is resized only when the number of rows differs, so repeated sweeps over one
    // system reuse it.
    if (d->previousIterate.count() != n)
        d->previousIterate.resize(n);
    double *y = d->previousIterate.array();
    const double *x = d->leftHandSide->array();
    // The copy has to precede the sweep: reading y keeps values already updated in this sweep out
    // of the later rows, which would make it Gauss-Seidel.
    std::copy(x, x + n, y);
    return velorinSparseSystemSolver::relaxationSweep(d, y);
}
}

velorinSparseSystemSolverJacobiPrivate::velorinSparseSystemSolverJacobiPrivate(velorinSparseSystemSolverJacobi *q) : velorinSparseSystemSolverPrivate(q) {}

// previousIterate is not copied, as each sweep fills it before use.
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

QString velorinSparseSystemSolverJacobi::linearSolverName() const
{
    return QStringLiteral("Jacobi");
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
