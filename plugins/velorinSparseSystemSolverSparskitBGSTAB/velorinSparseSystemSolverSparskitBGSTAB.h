#pragma once

#include "velorinSparseSystemSolver.h"

class velorinSparseSystemSolverSparskitBGSTAB;

class velorinSparseSystemSolverSparskitBGSTABPrivate : public velorinSparseSystemSolverPrivate
{
public:
    explicit velorinSparseSystemSolverSparskitBGSTABPrivate(velorinSparseSystemSolverSparskitBGSTAB *q = nullptr);
    velorinSparseSystemSolverSparskitBGSTABPrivate(const velorinSparseSystemSolverSparskitBGSTABPrivate &other);
    ~velorinSparseSystemSolverSparskitBGSTABPrivate() override;
};

// BiCGSTAB over SPARSKIT for general systems (velorinSparseSystemSolver::
// General): preconditioned on the right by ILU(0), on the unknowns scaled by
// their start values so that its stop test holds row by row; a break-down
// short of the solution is continued by GMRES.
class velorinSparseSystemSolverSparskitBGSTAB : public velorinSparseSystemSolver
{
    Q_OBJECT
    JNX_CLONEABLE(velorinSparseSystemSolverSparskitBGSTAB)

public:
    velorinSparseSystemSolverSparskitBGSTAB();
    velorinSparseSystemSolverSparskitBGSTAB(const velorinSparseSystemSolverSparskitBGSTAB &other);
    ~velorinSparseSystemSolverSparskitBGSTAB() override;

    velorinSparseSystemSolverSparskitBGSTAB &operator=(const velorinSparseSystemSolverSparskitBGSTAB &other);

    QString identifier() const override;

    static bool registered();

public slots:
    int update() override;

protected:
    QString linearSolverName() const override;

private:
    JNX_DECLARE_PRIVATE(velorinSparseSystemSolverSparskitBGSTAB)
};

jnxAbstractProcess *createVelorinSystemSolverSparskitBGSTAB();
