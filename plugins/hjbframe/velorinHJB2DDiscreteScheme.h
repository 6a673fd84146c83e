#pragma once

#include "velorinHJB2DPointCoefficients.h"
#include "velorinHJB2DStencil.h"

#include <jnxContainerVector.h>
#include <velorinHJBAbstractDiscreteScheme.h>
#include <velorinSparseMatrix.h>

#include <vector>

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

    // Workspace of the runs: the listed points (i, j) read by the check,
    // U and F as raw arrays, the models at the grid points, and where the
    // row written last found each of its columns (the matrix's fill path).
    std::vector<int> points;
    const double *uValues = nullptr;
    double *rhsValues = nullptr;
    velorinHJB2DPointCoefficients *model = nullptr;
    int slotGuesses[5] = {0, 1, 2, 3, 4};
};

// Common base of the 2-D discrete schemes on the emission x spot grid (the
// point (i, j) has the index nx j + i). assemble() has the schemes write the
// rows of the listed points (writeRows()), which they do by walking the
// points in order with forEachPoint(), their own derivative and row writer
// inlined in the loop.
//
// Before it writes anything, assemble() checks its inputs: every pointer
// set, the data set complete, a grid of at least 2 x 2 points with positive
// steps, U, F and the matrix holding every grid point, and each listed point
// within pointMargin() of the grid's edges. A failed check is logged at
// level 17 and leaves the matrix and F untouched.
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

    // Points a row walk goes through between two looks at a stop request:
    // about a millisecond of work.
    static const int stopLookPoints = 1024;

    velorinHJB2DDiscreteScheme(velorinHJB2DDiscreteSchemePrivate &dd, QObject *parent);
    velorinHJB2DDiscreteScheme(velorinHJB2DDiscreteSchemePrivate &dd, const velorinHJB2DDiscreteScheme &other);

    // 0 when every listed row is written; 1 when a check failed.
    int assemble();

    // The number of grid lines along each edge on which the scheme writes no
    // row: it may be given the points (i, j) of an nx x ny grid with
    // m <= i <= nx - 1 - m and m <= j <= ny - 1 - m, m being the margin.
    virtual int pointMargin() const = 0;
    // The name of a missing input of the scheme's own; empty when all are set.
    virtual QString missingInput() const;
    // Writes the rows of the listed points, once assemble()'s checks have
    // passed; p holds the grid's sizes and steps.
    virtual void writeRows(Point p) = 0;

    // The listed points in order: with V = U(P) and dV/de = derivative(p, V),
    // the row of the models at the point goes to row(p, stencil). A stop
    // request, looked at every stopLookPoints points, ends the walk.
    template <typename Derivative, typename Row>
    void forEachPoint(Point p, Derivative derivative, Row row)
    {
        const velorinHJB2DDiscreteSchemePrivate *d = d_func();
        velorinHJB2DPointCoefficients &model = *d->model;
        const int *point = d->points.data();
        const int *const end = point + d->points.size();
        for (int looked = 0; point != end; point += 2) {
            if (++looked == stopLookPoints) {
                looked = 0;
                if (stopRequested())
                    return;
            }
            p.i = point[0];
            p.j = point[1];
            p.index = p.nx * p.j + p.i;
            const double value = d->uValues[p.index];
            row(p, model.at(p.j, derivative(p, value), value));
        }
    }

    // As forEachPoint(), for a scheme whose rows all hold the columns
    // P + offsets[c], c = 0 .. Count - 1: row(p, stencil, values) gives the
    // Count values of the point's row, which go to the matrix a batch of
    // rows at a time.
    template <int Count, typename Derivative, typename Row>
    void forEachStencilRow(Point p, Derivative derivative, const int (&offsets)[Count], Row row)
    {
        static_assert(Count >= 1 && Count <= 5, "a row of the five-point stencil");
        velorinHJB2DDiscreteSchemePrivate *d = d_func();
        const int batch = 64;
        int lines[batch];
        double values[batch * Count];
        int filled = 0;
        const auto flush = [&]() {
            d->matrix->setStencilLines(filled, lines, Count, offsets, values, d->slotGuesses);
            filled = 0;
        };
        forEachPoint(p, derivative, [&](const Point &q, const velorinHJB2DStencil &c) {
            lines[filled] = q.index;
            row(q, c, values + Count * filled);
            if (++filled == batch)
                flush();
        });
        if (filled > 0)
            flush();
    }

    // dV/de at the point of value V: the forward difference (U(P + 1) - V) / dx.
    double forwardDerivative(const Point &p, double value) const
    {
        return (d_func()->uValues[p.index + 1] - value) / p.dx;
    }

    // Row P of the matrix: values[k] in column columns[k], written as
    // setCoefficient() would write them one after another.
    void writeMatrixRow(const Point &p, int count, const int *columns, const double *values)
    {
        velorinHJB2DDiscreteSchemePrivate *d = d_func();
        d->matrix->setLineCoefficients(p.index, count, columns, values, d->slotGuesses);
    }
    // F(P), writable.
    double &rhsAt(const Point &p) { return d_func()->rhsValues[p.index]; }

private:
    // The reason why the inputs cannot be assembled; empty when they can,
    // the listed points then read into the workspace.
    QString inputProblem();

    JNX_DECLARE_PRIVATE(velorinHJB2DDiscreteScheme)
};
