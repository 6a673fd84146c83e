#pragma once

#include "velorinSparseSystemSolver.h"

class velorinSparseSystemSolverSparskitCG;

class velorinSparseSystemSolverSparskitCGPrivate : public velorinSparseSystemSolverPrivate
{
public:
    explicit velorinSparseSystemSolverSparskitCGPrivate(velorinSparseSystemSolverSparskitCG *q = nullptr);
    velorinSparseSystemSolverSparskitCGPrivate(const velorinSparseSystemSolverSparskitCGPrivate &other);
    ~velorinSparseSystemSolverSparskitCGPrivate() override;
};

// Conjugate gradient over SPARSKIT, for symmetric positive definite systems.
// Unpreconditioned: CG needs a symmetric positive definite preconditioner,
// and ILU(0) is one only for the symmetric M-matrices on which CG already
// works; the HJB systems are non-symmetric (upwinded drift), where CG does not
// apply with any preconditioner and BiCGSTAB or GMRES are the solvers to use.
class velorinSparseSystemSolverSparskitCG : public velorinSparseSystemSolver
{
    Q_OBJECT
    JNX_CLONEABLE(velorinSparseSystemSolverSparskitCG)

public:
    velorinSparseSystemSolverSparskitCG();
    velorinSparseSystemSolverSparskitCG(const velorinSparseSystemSolverSparskitCG &other);
    ~velorinSparseSystemSolverSparskitCG() override;

    velorinSparseSystemSolverSparskitCG &operator=(const velorinSparseSystemSolverSparskitCG &other);

    QString identifier() const override;

    static bool registered();

public slots:
    int update() override;

protected:
    QString linearSolverName() const override;

private:
    JNX_DECLARE_PRIVATE(velorinSparseSystemSolverSparskitCG)
};

jnxAbstractProcess *createVelorinSystemSolverSparskitCG();
