/*
 * Solves general sparse systems with SPARSKIT's BiCGSTAB. update() gives the base class's
 * solveWithSparskit the Fortran routine, a function for its workspace size and the kind of system,
 * and returns its result. The private class adds no data to that of the base.
 */
#include "velorinSparseSystemSolverSparskitBGSTAB.h"

#include "velorinProcessPlugin.h"

// Follows the usual Fortran convention: a trailing underscore, and pointers for scalars too. The
// matrix is no argument, since SPARSKIT works by reverse communication: the routine returns to its
// caller whenever it needs a matrix product, and ipar tells which.
extern "C" void bcgstab_(int *n, double *rhs, double *sol, int *ipar, double *fpar, double *w);

namespace {
long long workSize(long long n)
{
    // Eight vectors of n doubles: 1000 unknowns take 8000. In int the product would overflow from
    // n = 268435456 on, hence long long.
    return 8 * n;
}
}

velorinSparseSystemSolverSparskitBGSTABPrivate::velorinSparseSystemSolverSparskitBGSTABPrivate(velorinSparseSystemSolverSparskitBGSTAB *q) : velorinSparseSystemSolverPrivate(q) {}

velorinSparseSystemSolverSparskitBGSTABPrivate::velorinSparseSystemSolverSparskitBGSTABPrivate(const velorinSparseSystemSolverSparskitBGSTABPrivate &other) : velorinSparseSystemSolverPrivate(other) {}

velorinSparseSystemSolverSparskitBGSTABPrivate::~velorinSparseSystemSolverSparskitBGSTABPrivate() = default;

velorinSparseSystemSolverSparskitBGSTAB::velorinSparseSystemSolverSparskitBGSTAB() : velorinSparseSystemSolver(*new velorinSparseSystemSolverSparskitBGSTABPrivate(this), nullptr) {}

velorinSparseSystemSolverSparskitBGSTAB::velorinSparseSystemSolverSparskitBGSTAB(const velorinSparseSystemSolverSparskitBGSTAB &other) : velorinSparseSystemSolver(*new velorinSparseSystemSolverSparskitBGSTABPrivate(*other.d_func()), other) {}

velorinSparseSystemSolverSparskitBGSTAB::~velorinSparseSystemSolverSparskitBGSTAB() = default;

velorinSparseSystemSolverSparskitBGSTAB &velorinSparseSystemSolverSparskitBGSTAB::operator=(const velorinSparseSystemSolverSparskitBGSTAB &other)
{
    velorinSparseSystemSolver::operator=(other);
    return *this;
}

QString velorinSparseSystemSolverSparskitBGSTAB::identifier() const
{
    return QStringLiteral("velorinSparseSystemSolverSparskitBGSTAB");
}

QString velorinSparseSystemSolverSparskitBGSTAB::linearSolverName() const
{
    return QStringLiteral("BGSTAB");
}

bool velorinSparseSystemSolverSparskitBGSTAB::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinSparseSystemSolverSparskitBGSTAB"), createVelorinSystemSolverSparskitBGSTAB,
                                  QStringLiteral("velorinAbstractSparseSystemSolver"));
}

int velorinSparseSystemSolverSparskitBGSTAB::update()
{
    return solveWithSparskit(&bcgstab_, &workSize, General);
}

jnxAbstractProcess *createVelorinSystemSolverSparskitBGSTAB()
{
    return new velorinSparseSystemSolverSparskitBGSTAB;
}
