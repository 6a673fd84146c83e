#pragma once

#include "velorinSparseSystemSolver.h"

class velorinSparseSystemSolverSparskitGMRES;

class velorinSparseSystemSolverSparskitGMRESPrivate : public velorinSparseSystemSolverPrivate
{
public:
    explicit velorinSparseSystemSolverSparskitGMRESPrivate(velorinSparseSystemSolverSparskitGMRES *q = nullptr);
    velorinSparseSystemSolverSparskitGMRESPrivate(const velorinSparseSystemSolverSparskitGMRESPrivate &other);
    ~velorinSparseSystemSolverSparskitGMRESPrivate() override;
};

// Restarted GMRES (Krylov dimension 5) over SPARSKIT for general systems
// (velorinSparseSystemSolver::General): preconditioned on the right by
// ILU(0), on the unknowns scaled by their start values so that its stop test
// holds row by row.
class velorinSparseSystemSolverSparskitGMRES : public velorinSparseSystemSolver
{
    Q_OBJECT
    JNX_CLONEABLE(velorinSparseSystemSolverSparskitGMRES)

public:
    velorinSparseSystemSolverSparskitGMRES();
    velorinSparseSystemSolverSparskitGMRES(const velorinSparseSystemSolverSparskitGMRES &other);
    ~velorinSparseSystemSolverSparskitGMRES() override;

    velorinSparseSystemSolverSparskitGMRES &operator=(const velorinSparseSystemSolverSparskitGMRES &other);

    QString identifier() const override;

    static bool registered();

public slots:
    int update() override;

protected:
    QString linearSolverName() const override;

private:
    JNX_DECLARE_PRIVATE(velorinSparseSystemSolverSparskitGMRES)
};

jnxAbstractProcess *createVelorinSystemSolverSparskitGMRES();
