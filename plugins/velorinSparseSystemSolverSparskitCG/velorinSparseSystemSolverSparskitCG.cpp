/*
 * Solves symmetric positive definite sparse systems with SPARSKIT's conjugate gradient routine.
 * update() passes the routine, its workspace size function and the kind of system to the base
 * class's solveWithSparskit; the other methods serve naming, copying and registration.
 */
#include "velorinSparseSystemSolverSparskitCG.h"

#include "velorinProcessPlugin.h"

extern "C" void cg_(int *n, double *rhs, double *sol, int *ipar, double *fpar, double *w);

namespace {
long long workSize(long long n)
{
    // Five vectors of n doubles: a million unknowns take 5000000 doubles, or 40 MB. The long long
    // type keeps the product from overflowing where int would, from n = 429496730 on.
    return 5 * n;
}
}

velorinSparseSystemSolverSparskitCGPrivate::velorinSparseSystemSolverSparskitCGPrivate(velorinSparseSystemSolverSparskitCG *q) : velorinSparseSystemSolverPrivate(q) {}

velorinSparseSystemSolverSparskitCGPrivate::velorinSparseSystemSolverSparskitCGPrivate(const velorinSparseSystemSolverSparskitCGPrivate &other) : velorinSparseSystemSolverPrivate(other) {}

velorinSparseSystemSolverSparskitCGPrivate::~velorinSparseSystemSolverSparskitCGPrivate() = default;

velorinSparseSystemSolverSparskitCG::velorinSparseSystemSolverSparskitCG() : velorinSparseSystemSolver(*new velorinSparseSystemSolverSparskitCGPrivate(this), nullptr) {}

velorinSparseSystemSolverSparskitCG::velorinSparseSystemSolverSparskitCG(const velorinSparseSystemSolverSparskitCG &other) : velorinSparseSystemSolver(*new velorinSparseSystemSolverSparskitCGPrivate(*other.d_func()), other) {}

velorinSparseSystemSolverSparskitCG::~velorinSparseSystemSolverSparskitCG() = default;

velorinSparseSystemSolverSparskitCG &velorinSparseSystemSolverSparskitCG::operator=(const velorinSparseSystemSolverSparskitCG &other)
{
    velorinSparseSystemSolver::operator=(other);
    return *this;
}

QString velorinSparseSystemSolverSparskitCG::identifier() const
{
    return QStringLiteral("velorinSparseSystemSolverSparskitCG");
}

QString velorinSparseSystemSolverSparskitCG::linearSolverName() const
{
    return QStringLiteral("CG");
}

bool velorinSparseSystemSolverSparskitCG::registered()
{
    // The same literal stands in identifier() and in the plugin's constructor, so a rename has to
    // reach all three.
    return velorinRegisterProcess(QStringLiteral("velorinSparseSystemSolverSparskitCG"), createVelorinSystemSolverSparskitCG,
                                  QStringLiteral("velorinAbstractSparseSystemSolver"));
}

int velorinSparseSystemSolverSparskitCG::update()
{
    // The kind must stay in step with the routine: CG's short recurrence keeps its search
    // directions conjugate only for a symmetric positive definite matrix.
    return solveWithSparskit(&cg_, &workSize, SymmetricPositiveDefinite);
}

jnxAbstractProcess *createVelorinSystemSolverSparskitCG()
{
    return new velorinSparseSystemSolverSparskitCG;
}
