/*
 * Solves general sparse systems with SPARSKIT's restarted GMRES. update() passes the Fortran
 * routine, its workspace size function and the kind of system to the base class's
 * solveWithSparskit and returns its result. Creation goes through the factory that registered()
 * enters under the solver's name.
 */
#include "velorinSparseSystemSolverSparskitGMRES.h"

#include "velorinProcessPlugin.h"

extern "C" void gmres_(int *n, double *rhs, double *sol, int *ipar, double *fpar, double *w);

velorinSparseSystemSolverSparskitGMRESPrivate::velorinSparseSystemSolverSparskitGMRESPrivate(velorinSparseSystemSolverSparskitGMRES *q) : velorinSparseSystemSolverPrivate(q) {}

velorinSparseSystemSolverSparskitGMRESPrivate::velorinSparseSystemSolverSparskitGMRESPrivate(const velorinSparseSystemSolverSparskitGMRESPrivate &other) : velorinSparseSystemSolverPrivate(other) {}

velorinSparseSystemSolverSparskitGMRESPrivate::~velorinSparseSystemSolverSparskitGMRESPrivate() = default;

velorinSparseSystemSolverSparskitGMRES::velorinSparseSystemSolverSparskitGMRES() : velorinSparseSystemSolver(*new velorinSparseSystemSolverSparskitGMRESPrivate(this), nullptr) {}

// The copy gets a private object of its own, built from the other's, while the base constructor
// takes the other solver itself.
velorinSparseSystemSolverSparskitGMRES::velorinSparseSystemSolverSparskitGMRES(const velorinSparseSystemSolverSparskitGMRES &other) : velorinSparseSystemSolver(*new velorinSparseSystemSolverSparskitGMRESPrivate(*other.d_func()), other) {}

velorinSparseSystemSolverSparskitGMRES::~velorinSparseSystemSolverSparskitGMRES() = default;

velorinSparseSystemSolverSparskitGMRES &velorinSparseSystemSolverSparskitGMRES::operator=(const velorinSparseSystemSolverSparskitGMRES &other)
{
    velorinSparseSystemSolver::operator=(other);
    return *this;
}

QString velorinSparseSystemSolverSparskitGMRES::identifier() const
{
    return QStringLiteral("velorinSparseSystemSolverSparskitGMRES");
}

QString velorinSparseSystemSolverSparskitGMRES::linearSolverName() const
{
    return QStringLiteral("GMRES");
}

bool velorinSparseSystemSolverSparskitGMRES::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinSparseSystemSolverSparskitGMRES"), createVelorinSystemSolverSparskitGMRES,
                                  QStringLiteral("velorinAbstractSparseSystemSolver"));
}

int velorinSparseSystemSolverSparskitGMRES::update()
{
    // gmresWorkSize is shared rather than defined here, unlike the size functions of CG and
    // BiCGSTAB. GMRES stores the basis vectors of a whole cycle, so its workspace grows with the
    // Krylov dimension as well as with n; a change of that dimension has to reach the size
    // function too.
    return solveWithSparskit(&gmres_, &gmresWorkSize, General);
}

jnxAbstractProcess *createVelorinSystemSolverSparskitGMRES()
{
    return new velorinSparseSystemSolverSparskitGMRES;
}
