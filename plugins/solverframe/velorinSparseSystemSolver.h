#pragma once

#include "jnxContainerVector.h"
#include "velorinAbstractSparseSystemSolver.h"
#include "velorinSparskitMatrix.h"

#include <vector>

class velorinSparseSystemSolver;

// Settings shared by the five sparse solvers; each solver's own record
// derives from this one.
class velorinSparseSystemSolverPrivate : public velorinAbstractSparseSystemSolverPrivate
{
public:
    explicit velorinSparseSystemSolverPrivate(velorinSparseSystemSolver *q = nullptr);
    velorinSparseSystemSolverPrivate(const velorinSparseSystemSolverPrivate &other);
    ~velorinSparseSystemSolverPrivate() override;

    velorinSparseMatrix *matrix;
    jnxContainerVector<double> *rightHandSide;
    jnxContainerVector<double> *leftHandSide;
    int maximumNumberOfIterations;
    int minimumResidualReduction;
    double tolerance;
    // Kept from one Krylov solve to the next: SPARSKIT's work array and the
    // system in SPARSKIT's form with its factors.
    std::vector<double> work;
    velorinSparskitMatrix system;
};

// Common base of the sparse solvers: stores the system and the two limits.
// A negative iteration maximum gives the default of 50. A maximum of 0 (also
// 2^32, truncated to 0) runs exactly one sweep of the stationary solvers; the
// Krylov solvers, for which SPARSKIT reads 0 as "no limit", use 50 instead.
class velorinSparseSystemSolver : public velorinAbstractSparseSystemSolver
{
    Q_OBJECT

public:
    static const int defaultMaximumNumberOfIterations = 50;
    static const int defaultMinimumResidualReduction = 6;

    ~velorinSparseSystemSolver() override;

    void setMatrix(velorinSparseMatrix *matrix) override;
    void setLeftHandSide(jnxContainerVector<double> *x) override;
    void setRightHandSide(jnxContainerVector<double> *b) override;
    void setMaxIterationNumber(qlonglong maximum) override;
    // Stores r and sets the stationary solvers' tolerance to 10 x 10^(-r).
    void setMinResidualReduction(qlonglong reduction) override;
    jnxContainerVector<double> *solutionVector() override;

    int maximumNumberOfIterations() const;
    int minimumResidualReduction() const;
    double tolerance() const;

    // One relaxation sweep x(j) = (b(j) - sum of the off-diagonal entries
    // times source) / diagonal over the rows in order; source is the previous
    // iterate (Jacobi) or x itself (Gauss-Seidel). Returns the L1 change of x.
    static double relaxationSweep(velorinSparseSystemSolverPrivate *d, const double *source);

protected:
    velorinSparseSystemSolver(velorinSparseSystemSolverPrivate &dd, QObject *parent);
    velorinSparseSystemSolver(velorinSparseSystemSolverPrivate &dd, const velorinSparseSystemSolver &other);

    // True when matrix and both vectors are set and sized alike; otherwise
    // logs a level-17 message naming the solver.
    bool checkSystem() const;
    // Logs the level-17 failure message "<solver>: <reason>".
    void reportFailure(const QString &reason) const;
    // The same for a solve that did not converge within maximum
    // iterations, with what the user can change: "<solver>: <reason> (linear
    // solver <name>, <maximum> iterations, grid of <n> points); try a smaller
    // time step or another linear solver".
    void reportNonConvergence(const QString &reason, int maximum) const;

    // The solver's name in the HJB tab's list of linear solvers.
    virtual QString linearSolverName() const = 0;

    // A reverse-communication Krylov routine with the argument list
    // (n, rhs, sol, ipar, fpar, w).
    typedef void (*SparskitRoutine)(int *, double *, double *, int *, double *, double *);
    enum Preconditioning { NoPreconditioning, IncompleteLU };
    // Solves with the routine and a work array of workSize(n) doubles:
    // 0 on convergence; otherwise a level-17 message with the reason and 1.
    // IncompleteLU preconditions on the right with the ILU(0) factors of the
    // matrix, which leaves the residual, and so the stop criterion, that of
    // A x = b; a matrix without such factors (a row without diagonal, a zero
    // pivot) is solved without preconditioning. The matrix is only read.
    // A stop request ends the solve early: 1 without message.
    int solveWithSparskit(SparskitRoutine routine, long long (*workSize)(long long n),
                          Preconditioning preconditioning);

    // Runs sweeps 0, 1, ... until the change of a sweep relative to the
    // change of sweep 0 drops below the tolerance (0) or the sweep index
    // reaches the maximum with the criterion unmet (level-17 message, 1).
    // A sweep returns the L1 norm of its update of x. A stop request ends
    // the sweeps early: 1 without message.
    int iterateSweeps(double (*sweep)(velorinSparseSystemSolverPrivate *d));

private:
    JNX_DECLARE_PRIVATE(velorinSparseSystemSolver)
};
