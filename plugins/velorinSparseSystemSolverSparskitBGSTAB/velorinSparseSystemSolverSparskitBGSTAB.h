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

// BiCGSTAB over SPARSKIT, preconditioned on the right by ILU(0).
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
