/*
 * Keeps a grid as parallel per-dimension lists, converts a multi-index to a linear id and
 * enumerates sets of multi-indexes. setNumberOfDimensions() sizes the lists together and the
 * per-dimension setters then replace entries in them, so it has to come first. indexes() turns
 * each kind of point set into calls of searchIndexes(), which walks a box of points. That walk and
 * pointId() both let the first dimension run fastest, so a full enumeration visits ids 0, 1, 2 and
 * so on.
 */
#include "velorinStructuredGrid.h"

class velorinStructuredGridPrivate : public jnxAbstractDataPrivate
{
public:
    explicit velorinStructuredGridPrivate(velorinStructuredGrid *q = nullptr) : jnxAbstractDataPrivate(q) {}
    velorinStructuredGridPrivate(const velorinStructuredGridPrivate &other) = default;

    int numberOfDimensions = 0;
    // Independent of the coordinates below: neither setter adjusts the other, so the caller keeps
    // the count equal to the length of the coordinate list.
    jnxContainerVector<long long> numberOfPoints;
    jnxContainerVector<QString> names;
    jnxContainerVector<jnxContainerVector<double> > coordinates;
};

velorinStructuredGrid::velorinStructuredGrid()
    : jnxAbstractData(*new velorinStructuredGridPrivate(this), nullptr)
{
    clear();
}

velorinStructuredGrid::velorinStructuredGrid(const velorinStructuredGrid &other)
    : jnxAbstractData(*new velorinStructuredGridPrivate(*other.d_func()), other)
{
}

velorinStructuredGrid::~velorinStructuredGrid() = default;

velorinStructuredGrid &velorinStructuredGrid::operator=(const velorinStructuredGrid &other)
{
    if (this == &other)
        return *this;
    jnxAbstractData::operator=(other);
    JNX_D(velorinStructuredGrid);
    const velorinStructuredGridPrivate *o = other.d_func();
    d->numberOfDimensions = o->numberOfDimensions;
    d->numberOfPoints = o->numberOfPoints;
    d->names = o->names;
    d->coordinates = o->coordinates;
    return *this;
}

bool velorinStructuredGrid::operator==(const velorinStructuredGrid &other) const
{
    return this == &other;
}

QString velorinStructuredGrid::description() const
{
    return "velorinStructuredGrid";
}

QString velorinStructuredGrid::identifier() const
{
    return "velorinStructuredGrid";
}

void velorinStructuredGrid::setNumberOfDimensions(int n)
{
    JNX_D(velorinStructuredGrid);
    d->numberOfDimensions = n;
    d->numberOfPoints.resize(n);
    d->names.resize(n);
    d->coordinates.resize(n);
}

const int &velorinStructuredGrid::numberOfDimensions() const
{
    return d_func()->numberOfDimensions;
}

void velorinStructuredGrid::setNumberOfPoints(int d, long long n)
{
    d_func()->numberOfPoints.replace(d, n);
}

const long long &velorinStructuredGrid::numberOfPoints(int d) const
{
    return d_func()->numberOfPoints.at(d);
}

void velorinStructuredGrid::setDimensionName(int d, const QString &name)
{
    d_func()->names.replace(d, name);
}

const QString &velorinStructuredGrid::dimensionName(int d) const
{
    return d_func()->names.at(d);
}

void velorinStructuredGrid::setCoordinates(int d, const jnxContainerVector<double> &coordinates)
{
    d_func()->coordinates.replace(d, coordinates);
}

const jnxContainerVector<double> &velorinStructuredGrid::coordinates(int d) const
{
    return d_func()->coordinates.at(d);
}

void velorinStructuredGrid::setCoordinate(int d, long long i, double x)
{
    d_func()->coordinates[d].replace(i, x);
}

const double &velorinStructuredGrid::coordinate(int d, long long i) const
{
    return d_func()->coordinates.at(d).at(i);
}

long long velorinStructuredGrid::totalNumberOfPoints() const
{
    const velorinStructuredGridPrivate *d = d_func();
    long long total = 1;
    for (int j = 0; j < d->numberOfDimensions; ++j)
        total *= d->numberOfPoints.at(j);
    return total;
}

// Each index entry is weighted by the product of the point counts before it. On a 3 by 4 grid,
// index (2, 1) gives 2 * 1 + 1 * 3 = 5. index needs an entry for each dimension of the grid.
long long velorinStructuredGrid::pointId(const QVector<long long> &index) const
{
    const velorinStructuredGridPrivate *d = d_func();
    long long id = 0;
    long long stride = 1;
    for (int j = 0; j < d->numberOfDimensions; ++j) {
        id += index.at(j) * stride;
        stride *= d->numberOfPoints.at(j);
    }
    return id;
}

jnxContainerVector<QVector<long long> > velorinStructuredGrid::indexes(IndexesType type, int dimension,
                                                                      long long index) const
{
    switch (type) {
    case InsideIndexes:
        // Two points are trimmed per dimension, one at each end, so a dimension of 2 points or
        // fewer leaves no interior.
        return searchIndexes(2, -1, -1);
    case AllBoundariesIndexes: {
        jnxContainerVector<QVector<long long> > list;
        // The faces of dimension d leave out the end points of the dimensions before it, because
        // those are already listed. On a 3 by 3 grid dimension 0 gives 3 + 3 points and dimension
        // 1 gives 1 + 1, together the 8 boundary points.
        for (int d = 0; d < numberOfDimensions(); ++d) {
            list += searchIndexes(2, d, 0);
            list += searchIndexes(2, d, numberOfPoints(d) - 1);
        }
        return list;
    }
    case BoundaryIndexes:
        return searchIndexes(0, dimension, index);
    default:
        return searchIndexes(0, -1, -1);
    }
}

jnxContainerVector<QVector<long long> > velorinStructuredGrid::searchIndexes(int width, int dimension,
                                                                            long long index) const
{
    const velorinStructuredGridPrivate *d = d_func();
    const int dims = d->numberOfDimensions;

    // 1 where the ends are cut off, 0 where a dimension keeps its full range. With dimension -1
    // the loop is skipped and width applies everywhere.
    QVector<long long> trim(dims, 1);
    if (dimension >= 0)
        for (int j = dimension + 1; j < dims; ++j)
            trim[j] = 0;

    QVector<long long> lo(dims), hi(dims);
    // Without dimensions this stays 1 and the result is a single empty index, in line with
    // totalNumberOfPoints().
    long long total = 1;
    for (int j = 0; j < dims; ++j) {
        if (j == dimension) {
            lo[j] = index;
            hi[j] = index + 1;
            continue;
        }
        const long long extent = d->numberOfPoints.at(j) - trim.at(j) * width;
        // Has to leave before the walk, which appends its starting point without testing it
        // against hi.
        if (extent <= 0)
            return jnxContainerVector<QVector<long long> >();
        total *= extent;
        lo[j] = trim.at(j) * width / 2;
        hi[j] = d->numberOfPoints.at(j) - trim.at(j) * width / 2;
    }

    // Entry k is the k-th point of the box, first dimension fastest.
    QVector<long long> current(lo);
    jnxContainerVector<QVector<long long> > list;
    list.reserve(total);
    for (long long k = 0; k < total; ++k) {
        list.append(current);
        // Counts like an odometer: a dimension that reaches hi goes back to lo and carries into
        // the next. From lo (0, 0) and hi (2, 2) the order is (0, 0), (1, 0), (0, 1), (1, 1).
        for (int j = 0; j < dims; ++j) {
            if (++current[j] < hi.at(j))
                break;
            current[j] = lo.at(j);
        }
    }
    return list;
}

void velorinStructuredGrid::clear()
{
    JNX_D(velorinStructuredGrid);
    d->numberOfDimensions = 0;
    d->numberOfPoints.clear();
    d->names.clear();
    d->coordinates.clear();
}

jnxAbstractData *createVelorinStructuredGrid()
{
    return new velorinStructuredGrid;
}
