#pragma once

#include <jnxAbstractProcess.h>

#include <QVector>

class velorinData;
class velorinSparseMatrix;
class velorinStructuredGrid;
class velorinStructuredGridBoundary;
template <typename T>
class jnxContainerVector;

class velorinHJBAbstractDiscreteScheme;

// Private record of velorinHJBAbstractDiscreteScheme: no state of its own; the records of the
// implementations derive from it.
class velorinHJBAbstractDiscreteSchemePrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinHJBAbstractDiscreteSchemePrivate(velorinHJBAbstractDiscreteScheme *q = nullptr);
    velorinHJBAbstractDiscreteSchemePrivate(const velorinHJBAbstractDiscreteSchemePrivate &other);
    ~velorinHJBAbstractDiscreteSchemePrivate() override;
};

// Interface of the HJB discrete schemes: write the rows of the listed grid
// points into the system matrix and the right-hand side contribution.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinHJBAbstractDiscreteScheme : public jnxAbstractProcess
{
    Q_OBJECT

public:
    velorinHJBAbstractDiscreteScheme();
    velorinHJBAbstractDiscreteScheme(const velorinHJBAbstractDiscreteScheme &other);
    ~velorinHJBAbstractDiscreteScheme() override;

    velorinHJBAbstractDiscreteScheme &operator=(const velorinHJBAbstractDiscreteScheme &other);

    QString identifier() const override;

    virtual void setSystemMatrix(velorinSparseMatrix *matrix) = 0;
    virtual void setContributionRhsVector(jnxContainerVector<double> *rhs) = 0;
    virtual void setStructuredGrid(velorinStructuredGrid *grid) = 0;
    virtual void setIndexesList(const jnxContainerVector<QVector<qlonglong>> *indexes) = 0;
    virtual void setData(const velorinData *data) = 0;
    virtual void setU(const jnxContainerVector<double> *u) = 0;
    // Does nothing unless overridden.
    virtual void setBoundaryConditions(const velorinStructuredGridBoundary *boundary);
    virtual velorinSparseMatrix *systemMatrix() = 0;
    virtual jnxContainerVector<double> *contributionRhsVector() = 0;

protected:
    velorinHJBAbstractDiscreteScheme(velorinHJBAbstractDiscreteSchemePrivate &dd, QObject *parent);
    velorinHJBAbstractDiscreteScheme(
        velorinHJBAbstractDiscreteSchemePrivate &dd, const velorinHJBAbstractDiscreteScheme &other);

private:
    JNX_DECLARE_PRIVATE(velorinHJBAbstractDiscreteScheme)
};
