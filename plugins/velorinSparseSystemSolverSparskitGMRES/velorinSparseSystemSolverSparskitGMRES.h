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

// Restarted GMRES (Krylov dimension 5) over SPARSKIT, preconditioned on the
// right by ILU(0).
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
