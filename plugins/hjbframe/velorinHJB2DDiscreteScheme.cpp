/*
 * Collects the borrowed inputs of a 2-D scheme, checks them together and then runs the scheme's
 * row writer over the listed points. The setters only store pointers; inputProblem() tests them
 * and copies the listed points into the workspace, and assemble() adds the raw arrays and the
 * point models before calling writeRows(). Those last pointers are valid only during that call.
 */
#include "velorinHJB2DDiscreteScheme.h"

#include <jnxLogger.h>
#include <velorinData.h>
#include <velorinStructuredGrid.h>

#include <climits>
#include <cmath>

velorinHJB2DDiscreteSchemePrivate::velorinHJB2DDiscreteSchemePrivate(velorinHJB2DDiscreteScheme *q)
    : velorinHJBAbstractDiscreteSchemePrivate(q)
{
}

velorinHJB2DDiscreteSchemePrivate::velorinHJB2DDiscreteSchemePrivate(const velorinHJB2DDiscreteSchemePrivate &other)
    : velorinHJBAbstractDiscreteSchemePrivate(other)
{
}

velorinHJB2DDiscreteSchemePrivate::~velorinHJB2DDiscreteSchemePrivate() = default;

velorinHJB2DDiscreteScheme::velorinHJB2DDiscreteScheme(velorinHJB2DDiscreteSchemePrivate &dd, QObject *parent)
    : velorinHJBAbstractDiscreteScheme(dd, parent)
{
}

velorinHJB2DDiscreteScheme::velorinHJB2DDiscreteScheme(velorinHJB2DDiscreteSchemePrivate &dd,
                                                       const velorinHJB2DDiscreteScheme &other)
    : velorinHJBAbstractDiscreteScheme(dd, other)
{
}

velorinHJB2DDiscreteScheme::~velorinHJB2DDiscreteScheme() = default;

// Like the other setters, this looks at nothing, so the inputs may come in any order, but each
// object must stay alive until assemble() has returned.
void velorinHJB2DDiscreteScheme::setSystemMatrix(velorinSparseMatrix *matrix)
{
    d_func()->matrix = matrix;
}

void velorinHJB2DDiscreteScheme::setContributionRhsVector(jnxContainerVector<double> *rhs)
{
    d_func()->rhs = rhs;
}

void velorinHJB2DDiscreteScheme::setStructuredGrid(velorinStructuredGrid *grid)
{
    d_func()->grid = grid;
}

void velorinHJB2DDiscreteScheme::setIndexesList(const jnxContainerVector<QVector<qlonglong> > *indexes)
{
    d_func()->indexes = indexes;
}

void velorinHJB2DDiscreteScheme::setData(const velorinData *data)
{
    d_func()->data = data;
}

void velorinHJB2DDiscreteScheme::setU(const jnxContainerVector<double> *u)
{
    d_func()->u = u;
}

velorinSparseMatrix *velorinHJB2DDiscreteScheme::systemMatrix()
{
    return d_func()->matrix;
}

jnxContainerVector<double> *velorinHJB2DDiscreteScheme::contributionRhsVector()
{
    return d_func()->rhs;
}

QString velorinHJB2DDiscreteScheme::missingInput() const
{
    return QString();
}

// The order of the tests matters: each one makes the next possible. Pointers are tested before
// they are dereferenced, the number of dimensions before dimension 1 is read, and the point counts
// before coordinate 1 is used for a step.
QString velorinHJB2DDiscreteScheme::inputProblem()
{
    velorinHJB2DDiscreteSchemePrivate *d = d_func();
    if (!d->matrix)
        return QStringLiteral("no system matrix");
    if (!d->rhs)
        return QStringLiteral("no contribution right-hand side vector");
    if (!d->grid)
        return QStringLiteral("no structured grid");
    if (!d->indexes)
        return QStringLiteral("no indexes list");
    if (!d->data)
        return QStringLiteral("no data set");
    if (!d->u)
        return QStringLiteral("no value function");
    // A derived scheme reports its own missing inputs here, after the shared pointers and before
    // any content is examined.
    const QString own = missingInput();
    if (!own.isEmpty())
        return own;
    const velorinData *data = d->data;
    // The point coefficients dereference the spot, control, emission, wealth and utility models as
    // soon as assemble() constructs them.
    if (!data->spot() || !data->control() || !data->emission() || !data->wealth() || !data->utility() || !data->tax())
        return QStringLiteral("the data set lacks a spot, control, emission, wealth, utility or tax model");

    const velorinStructuredGrid *grid = d->grid;
    if (grid->numberOfDimensions() < 2)
        return QStringLiteral("the grid has fewer than two dimensions");
    const qlonglong nx = grid->numberOfPoints(0);
    const qlonglong ny = grid->numberOfPoints(1);
    if (nx < 2 || ny < 2)
        return QStringLiteral("the grid needs at least two points in each dimension");
    if (grid->coordinates(0).count() < nx || grid->coordinates(1).count() < ny)
        return QStringLiteral("the grid has fewer coordinates than points");
    // Point indexes nx j + i are held in int. A 50000 x 50000 grid has 2.5e9 points, above the
    // limit of 2147483647, and is refused.
    if (nx * ny > INT_MAX)
        return QStringLiteral("the grid has too many points");
    const double dx = grid->coordinate(0, 1) - grid->coordinate(0, 0);
    const double dy = grid->coordinate(1, 1) - grid->coordinate(1, 0);
    // Written as a negated conjunction so that a NaN step fails too. Only the first gap of each
    // axis is examined, and assemble() takes its dx and dy from the same gap.
    if (!(dx > 0.0 && dy > 0.0 && std::isfinite(dx) && std::isfinite(dy)))
        return QStringLiteral("the grid steps are not positive");

    const qlonglong points = nx * ny;
    if (d->u->count() < points)
        return QStringLiteral("the value function has fewer entries than the grid has points");
    if (d->rhs->count() < points)
        return QStringLiteral("the right-hand side vector has fewer entries than the grid has points");
    if (d->matrix->lineNumber() < points)
        return QStringLiteral("the system matrix has fewer rows than the grid has points");

    const qlonglong margin = pointMargin();
    long long count = 0;
    const QVector<qlonglong> *listed = d->indexes->toArray(count);
    // Two ints per listed point, i then j. The vector is a member, so a later run with no more
    // points reuses its memory. An empty list passes and gives a run without points.
    d->points.resize(size_t(2 * count));
    int *point = d->points.data();
    for (long long k = 0; k < count; ++k, point += 2) {
        const QVector<qlonglong> &index = listed[k];
        // The size test comes first because at(0) and at(1) need two entries. With margin 1 and nx
        // = 5, i may run from 1 to 3, which keeps the neighbours i - 1 and i + 1 on the grid.
        if (index.size() < 2 || index.at(0) < margin || index.at(0) > nx - 1 - margin || index.at(1) < margin
            || index.at(1) > ny - 1 - margin)
            return QStringLiteral("the indexes list holds a point the scheme cannot handle (entry %1)").arg(k);
        // The narrowing loses nothing: both indexes are below nx or ny, whose product was found to
        // fit in an int.
        point[0] = int(index.at(0));
        point[1] = int(index.at(1));
    }
    return QString();
}

int velorinHJB2DDiscreteScheme::assemble()
{
    // Besides checking, this call fills d->points, which the row walk reads, so it has to run on
    // every assembly.
    const QString problem = inputProblem();
    if (!problem.isEmpty()) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << identifier() + ": " + problem + ", nothing is done.";
        return 1;
    }

    JNX_D(velorinHJB2DDiscreteScheme);
    const velorinStructuredGrid *grid = d->grid;
    // Only the grid's sizes and steps are set here; i, j and index stay unset until forEachPoint()
    // fills them for each point.
    Point p;
    p.nx = int(grid->numberOfPoints(0));
    p.ny = int(grid->numberOfPoints(1));
    p.dx = grid->coordinate(0, 1) - grid->coordinate(0, 0);
    p.dy = grid->coordinate(1, 1) - grid->coordinate(1, 0);

    long long size = 0;
    const double *y = grid->coordinates(1).toArray(size);
    const long long points = static_cast<long long>(d->points.size() / 2);
    // The last argument is the number of listed points, not of grid points: it decides whether
    // tabling the rows by control pattern pays off.
    velorinHJB2DPointCoefficients model(*d->data, y, p.ny, p.dx, p.dy, points);
    d->model = &model;
    d->uValues = d->u->toArray(size);
    d->rhsValues = d->rhs->array();
    writeRows(p);
    // The model is a local of this function, so its pointer must not survive the return; the raw
    // arrays are dropped with it and fetched afresh by the next run.
    d->model = nullptr;
    d->uValues = nullptr;
    d->rhsValues = nullptr;
    return 0;
}
