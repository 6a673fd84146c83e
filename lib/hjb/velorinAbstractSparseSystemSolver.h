#pragma once

#include <jnxAbstractProcess.h>

#include <QtGlobal>

class velorinSparseMatrix;
template <typename T>
class jnxContainerVector;

class velorinAbstractSparseSystemSolver;

// Private record of velorinAbstractSparseSystemSolver: no state of its own; the records of the
// implementations derive from it.
class velorinAbstractSparseSystemSolverPrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinAbstractSparseSystemSolverPrivate(velorinAbstractSparseSystemSolver *q = nullptr);
    velorinAbstractSparseSystemSolverPrivate(const velorinAbstractSparseSystemSolverPrivate &other);
    ~velorinAbstractSparseSystemSolverPrivate() override;
};

// Interface of the sparse linear solvers: solves matrix x = right-hand side,
// starting from the left-hand side vector.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinAbstractSparseSystemSolver : public jnxAbstractProcess
{
    Q_OBJECT

public:
    velorinAbstractSparseSystemSolver();
    velorinAbstractSparseSystemSolver(const velorinAbstractSparseSystemSolver &other);
    ~velorinAbstractSparseSystemSolver() override;

    velorinAbstractSparseSystemSolver &operator=(const velorinAbstractSparseSystemSolver &other);

    QString identifier() const override;
    // Copies the framework part; warns when other is of another type.
    void copy(const jnxAbstractObject &other) override;

    virtual void setMatrix(velorinSparseMatrix *matrix) = 0;
    virtual void setLeftHandSide(jnxContainerVector<double> *lhs) = 0;
    virtual void setRightHandSide(jnxContainerVector<double> *rhs) = 0;
    // Logs (level 1) that the default is used and changes nothing unless overridden.
    virtual void setMaxIterationNumber(qlonglong number);
    // Logs (level 1) that the default is used and changes nothing unless overridden.
    virtual void setMinResidualReduction(qlonglong reduction);
    virtual jnxContainerVector<double> *solutionVector() = 0;

protected:
    velorinAbstractSparseSystemSolver(velorinAbstractSparseSystemSolverPrivate &dd, QObject *parent);
    velorinAbstractSparseSystemSolver(
        velorinAbstractSparseSystemSolverPrivate &dd, const velorinAbstractSparseSystemSolver &other);

private:
    JNX_DECLARE_PRIVATE(velorinAbstractSparseSystemSolver)
};
