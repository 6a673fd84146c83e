#pragma once

#include "jnxContainerVector.h"

#include <jnxAbstractData.h>

#include <QString>
#include <QVector>

class velorinStructuredGridPrivate;

// Regular tensor-product grid: per dimension a name, a point count and the
// point coordinates. Points are numbered with the first dimension varying
// fastest. Dimension numbers and point indexes are not checked.
class velorinStructuredGrid : public jnxAbstractData
{
    Q_OBJECT
    JNX_CLONEABLE(velorinStructuredGrid)

public:
    enum IndexesType {
        AllIndexes = 0,
        InsideIndexes = 1,
        AllBoundariesIndexes = 2,
        BoundaryIndexes = 3
    };

    velorinStructuredGrid();
    velorinStructuredGrid(const velorinStructuredGrid &other);
    ~velorinStructuredGrid() override;

    velorinStructuredGrid &operator=(const velorinStructuredGrid &other);
    // True only for the same object.
    bool operator==(const velorinStructuredGrid &other) const;

    QString description() const override;
    QString identifier() const override;

    // Keeps the existing dimensions; new ones have 0 points, no name, no coordinates.
    void setNumberOfDimensions(int n);
    const int &numberOfDimensions() const;

    void setNumberOfPoints(int d, long long n);
    const long long &numberOfPoints(int d) const;

    void setDimensionName(int d, const QString &name);
    const QString &dimensionName(int d) const;

    void setCoordinates(int d, const jnxContainerVector<double> &coordinates);
    const jnxContainerVector<double> &coordinates(int d) const;
    void setCoordinate(int d, long long i, double x);
    const double &coordinate(int d, long long i) const;

    // Product of the point counts (1 without dimensions).
    long long totalNumberOfPoints() const;
    // Linear id of a multi-index, first dimension fastest.
    long long pointId(const QVector<long long> &index) const;

    // The multi-indexes of every point, of the interior points, of every
    // boundary point once, or of the plane where dimension holds index
    // (dimension and index are read for BoundaryIndexes only).
    jnxContainerVector<QVector<long long> > indexes(IndexesType type, int dimension, long long index) const;
    // The box of points with width / 2 points cut off at each end of the
    // dimensions below the held one (of every dimension when dimension < 0);
    // the held dimension takes the single value index.
    jnxContainerVector<QVector<long long> > searchIndexes(int width, int dimension, long long index) const;

    void clear();

private:
    JNX_DECLARE_PRIVATE(velorinStructuredGrid)
};

jnxAbstractData *createVelorinStructuredGrid();
