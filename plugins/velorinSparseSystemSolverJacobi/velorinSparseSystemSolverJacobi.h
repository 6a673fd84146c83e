/*
 * Declares a linear solver in two parts: the public class with the Qt interface and the overrides,
 * and a private class that adds a sweep buffer to the base data. update() starts the solve.
 */
#pragma once

#include "velorinSparseSystemSolver.h"

class velorinSparseSystemSolverJacobi;

class velorinSparseSystemSolverJacobiPrivate : public velorinSparseSystemSolverPrivate
{
public:
    explicit velorinSparseSystemSolverJacobiPrivate(velorinSparseSystemSolverJacobi *q = nullptr);
    velorinSparseSystemSolverJacobiPrivate(const velorinSparseSystemSolverJacobiPrivate &other);
    ~velorinSparseSystemSolverJacobiPrivate() override;

    // The iterate of the previous sweep.
    jnxContainerVector<double> previousIterate;
};

// Jacobi sweeps: each row is solved with the previous sweep's iterate.
class velorinSparseSystemSolverJacobi : public velorinSparseSystemSolver
{
    Q_OBJECT
    JNX_CLONEABLE(velorinSparseSystemSolverJacobi)

public:
    velorinSparseSystemSolverJacobi();
    velorinSparseSystemSolverJacobi(const velorinSparseSystemSolverJacobi &other);
    ~velorinSparseSystemSolverJacobi() override;

    velorinSparseSystemSolverJacobi &operator=(const velorinSparseSystemSolverJacobi &other);

    QString identifier() const override;

    // Static, so that the plugin can pass its address as a plain function pointer, without a
    // solver object.
    static bool registered();

public slots:
    int update() override;

protected:
    QString linearSolverName() const override;

private:
    JNX_DECLARE_PRIVATE(velorinSparseSystemSolverJacobi)
};

// Returns the base type so that registered() can pass this function as the factory.
jnxAbstractProcess *createVelorinSparseSystemSolverJacobi();
