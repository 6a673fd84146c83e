/*
 * Declares the Gauss-Seidel variant of the sparse system solver, its private part and its factory.
 * The iteration lives in the base class; this class overrides update() to choose the sweep and
 * supplies the names by which it is known.
 */
#pragma once

#include "velorinSparseSystemSolver.h"

class velorinSparseSystemSolverGaussSeidel;

class velorinSparseSystemSolverGaussSeidelPrivate : public velorinSparseSystemSolverPrivate
{
public:
    // q defaults to null, but the process constructor passes itself.
    explicit velorinSparseSystemSolverGaussSeidelPrivate(velorinSparseSystemSolverGaussSeidel *q = nullptr);
    velorinSparseSystemSolverGaussSeidelPrivate(const velorinSparseSystemSolverGaussSeidelPrivate &other);
    ~velorinSparseSystemSolverGaussSeidelPrivate() override;
};

// Gauss-Seidel sweeps: rows are updated in place, in order.
class velorinSparseSystemSolverGaussSeidel : public velorinSparseSystemSolver
{
    Q_OBJECT
    JNX_CLONEABLE(velorinSparseSystemSolverGaussSeidel)

public:
    velorinSparseSystemSolverGaussSeidel();
    velorinSparseSystemSolverGaussSeidel(const velorinSparseSystemSolverGaussSeidel &other);
    ~velorinSparseSystemSolverGaussSeidel() override;

    velorinSparseSystemSolverGaussSeidel &operator=(const velorinSparseSystemSolverGaussSeidel &other);

    QString identifier() const override;

    static bool registered();

public slots:
    int update() override;

protected:
    // A display name, "Gauss-Seidel", kept apart from identifier(), whose string is also the one
    // used for registration.
    QString linearSolverName() const override;

private:
    JNX_DECLARE_PRIVATE(velorinSparseSystemSolverGaussSeidel)
};

jnxAbstractProcess *createVelorinSparseSystemSolverGaussSeidel();
