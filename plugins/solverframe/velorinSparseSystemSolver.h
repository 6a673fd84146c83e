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
    // The scale W of the unknowns of the current solve (see
    // velorinSparseSystemSolver::scaleUnknowns) and its inverse; W^-1 b for
    // the scaled Krylov solves; b / diagonal of a diagonal solve until it is
    // complete.
    std::vector<double> scale;
    std::vector<double> inverseScale;
    std::vector<double> scaledRightHandSide;
    std::vector<double> quotients;
    // The right-hand side, solution and residual reduction of the last
    // Krylov solve when it converged (solved), for the matrix that system
    // last took.
    bool solved = false;
    int solvedReduction = 0;
    std::vector<double> solvedRightHandSide;
    std::vector<double> solvedSolution;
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
    // iterate (Jacobi) or x itself (Gauss-Seidel). Returns the largest change
    // of a row relative to its scale, max |change(j)| / W(j).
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
    // The Krylov dimension of GMRES and its work size for n unknowns.
    static const int gmresDimension = 5;
    static long long gmresWorkSize(long long n);
    // What a Krylov driver solves.
    // - SymmetricPositiveDefinite (CG): A x = b as it stands.
    // - General (GMRES, BiCGSTAB): the unknowns scaled by their start values,
    //   (W^-1 A W) y = W^-1 b with x = W y and W from scaleUnknowns(), so
    //   that the stop test ||r|| <= 10^-r ||r0|| + 10^-2r bounds the error of
    //   every row relative to that row's size: the HJB's values span many
    //   decades, and a test on A x = b leaves the small ones inaccurate.
    //   W^-1 A W is formed once per solve, so that a product costs what
    //   one of A does. Preconditioned on the right by ILU(0) (of W^-1 A W:
    //   W^-1 L U W),
    //   which leaves the residual, and so the stop test, that of the system
    //   solved; a matrix without such factors (a row without diagonal, a
    //   zero pivot) is solved without preconditioning. A break-down that
    //   leaves the residual above the stop test is continued by GMRES.
    enum SystemKind { SymmetricPositiveDefinite, General };
    // Solves with the routine and a work array of workSize(n) doubles:
    // 0 on convergence; otherwise a level-17 message with the reason and 1.
    // What the solve builds (scaling, the system's copies and factors, the
    // Krylov basis) is reserved from the run's memory budget first: beyond
    // it, 1 with the budget's message.
    // A diagonal matrix (the identity of an explicit step) is solved
    // directly; a row of it that gives no finite value fails the solve. A
    // break-down after which the residual meets the stop test is a
    // convergence; otherwise GMRES goes on towards the same target, that of
    // the first residual, within the products left of the maximum. The
    // matrix is only read. A stop request ends the solve early: 1 without
    // message. A solve of the system of the last converged solve (matrix and
    // right-hand side the same to the bit, the same residual reduction) from
    // the solution it gave returns that solution as it is: 0, no products.
    // So a policy pass whose policy did not change finds its fixed point.
    int solveWithSparskit(SparskitRoutine routine, long long (*workSize)(long long n), SystemKind kind);

    // Runs sweeps 0, 1, ... until the change of a sweep relative to the
    // change of sweep 0 drops below the tolerance (0) or the sweep index
    // reaches the maximum with the criterion unmet (level-17 message, 1).
    // A sweep returns the largest change of a row relative to the row's
    // scale W (scaleUnknowns()), so that rows of small values converge as
    // well as the large ones. A stop request ends the sweeps early: 1
    // without message. The scaling and iterates are reserved from the run's
    // memory budget first: beyond it, 1 with the budget's message.
    int iterateSweeps(double (*sweep)(velorinSparseSystemSolverPrivate *d));

private:
    // Sets the scale W(i) of each unknown from the start value x0(i): the
    // power of two at or just below |x0(i)| (powers of two scale without
    // rounding). A start value of 0, not finite or below 2^-100 of the
    // largest tells no size: that row is scaled by the largest, as without
    // scaling (1 when the whole start is 0).
    void scaleUnknowns();
    // When every stored entry off the diagonal is 0 and every diagonal entry
    // is set and non-zero, writes x = b / diagonal (Solved), unless a
    // diagonal entry, a right-hand side entry or their quotient is not a
    // finite number: then x is left as it is and Failed is returned with a
    // level-17 message naming the row.
    enum DiagonalSolve { NotDiagonal, Solved, Failed };
    DiagonalSolve solveDiagonal();

    JNX_DECLARE_PRIVATE(velorinSparseSystemSolver)
};
