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

private:
    JNX_DECLARE_PRIVATE(velorinSparseSystemSolverSparskitCG)
};

jnxAbstractProcess *createVelorinSystemSolverSparskitCG();
