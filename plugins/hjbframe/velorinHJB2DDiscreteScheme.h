#pragma once

#include "velorinHJB2DStencil.h"

#include <jnxContainerVector.h>
#include <velorinHJBAbstractDiscreteScheme.h>

class velorinHJB2DDiscreteScheme;

// Inputs shared by the 2-D discrete schemes; each scheme's own record
// derives from this one. Nothing is owned.
class velorinHJB2DDiscreteSchemePrivate : public velorinHJBAbstractDiscreteSchemePrivate
{
public:
    explicit velorinHJB2DDiscreteSchemePrivate(velorinHJB2DDiscreteScheme *q = nullptr);
    // Copies the framework part only: the inputs start unset.
    velorinHJB2DDiscreteSchemePrivate(const velorinHJB2DDiscreteSchemePrivate &other);
    ~velorinHJB2DDiscreteSchemePrivate() override;

    velorinStructuredGrid *grid = nullptr;
    const jnxContainerVector<QVector<qlonglong> > *indexes = nullptr;
    const velorinData *data = nullptr;
    const jnxContainerVector<double> *u = nullptr;
    velorinSparseMatrix *matrix = nullptr;
    jnxContainerVector<double> *rhs = nullptr;

    // Workspace of a run: U and F as raw arrays, and where the row written
    // last found each of its columns (the matrix's fill path).
    const double *uValues = nullptr;
    double *rhsValues = nullptr;
    int slotGuesses[5] = {0, 1, 2, 3, 4};
};

// Common base of the 2-D discrete schemes on the emission x spot grid (the
// point (i, j) has the index nx j + i). assemble() walks the listed points
// in order and hands each point's row of the HJB operator to writeRow(),
// which the schemes implement.
//
// Before it writes anything, assemble() checks its inputs: every pointer
// set, the data set complete, a grid of at least 2 x 2 points with positive
// steps, U, F and the matrix holding every grid point, and each listed point
// within acceptsPoint(). A failed check is logged at level 17 and leaves
// the matrix and F untouched.
class velorinHJB2DDiscreteScheme : public velorinHJBAbstractDiscreteScheme
{
    Q_OBJECT

public:
    ~velorinHJB2DDiscreteScheme() override;

    void setSystemMatrix(velorinSparseMatrix *matrix) override;
    void setContributionRhsVector(jnxContainerVector<double> *rhs) override;
    void setStructuredGrid(velorinStructuredGrid *grid) override;
    void setIndexesList(const jnxContainerVector<QVector<qlonglong> > *indexes) override;
    void setData(const velorinData *data) override;
    void setU(const jnxContainerVector<double> *u) override;
    velorinSparseMatrix *systemMatrix() override;
    jnxContainerVector<double> *contributionRhsVector() override;

protected:
    // A listed point with the grid's sizes and steps.
    struct Point
    {
        int i;
        int j;
        int index;
        int nx;
        int ny;
        double dx;
        double dy;
    };

    velorinHJB2DDiscreteScheme(velorinHJB2DDiscreteSchemePrivate &dd, QObject *parent);
    velorinHJB2DDiscreteScheme(velorinHJB2DDiscreteSchemePrivate &dd, const velorinHJB2DDiscreteScheme &other);

    // 0 when every listed row is written; 1 when a check failed.
    int assemble();

    // Whether the scheme may write the row of point (i, j) of an nx x ny grid.
    virtual bool acceptsPoint(qlonglong i, qlonglong j, qlonglong nx, qlonglong ny) const = 0;
    // The name of a missing input of the scheme's own; empty when all are set.
    virtual QString missingInput() const;
    // dV/de at the point of value V: the forward difference (U(P + 1) - V) / dx.
    // exponentialRate is gamma tau.
    virtual double emissionDerivative(const Point &p, double value, double exponentialRate) const;
    virtual void writeRow(const Point &p, const velorinHJB2DStencil &c) = 0;

    // Row P of the matrix: values[k] in column columns[k], written as
    // setCoefficient() would write them one after another.
    void writeMatrixRow(const Point &p, int count, const int *columns, const double *values);

private:
    // The reason why the inputs cannot be assembled; empty when they can.
    QString inputProblem() const;

    JNX_DECLARE_PRIVATE(velorinHJB2DDiscreteScheme)
};
