#pragma once

#include <QList>
#include <QVector>

template <typename T>
class jnxContainerVector;

// Level lines of a surface given on a rectangular grid (node k = nx * j + i is
// (x[i], y[j], z[k]), nx = x.count(), ny = y.count()). A line joins the points
// where the coordinate `third` (0 = x, 1 = y, 2 = z) equals the level: marching
// squares over the grid cells with linear interpolation along the cell edges,
// saddle cells decided by the mean of their four corners, and the pieces
// chained into polylines. Open lines (ending on the grid border) come first,
// then closed ones, which repeat their first point at the end. Cells with a
// non-finite corner are left out. Needs no widget and no OpenGL.
class velorinPlot3DLevelLines
{
public:
    // Empties both lists, then appends per line the first and the second
    // coordinates of its points. Nothing is appended when first and second are
    // not two different axes, nx or ny is below 2 or z holds fewer than nx * ny values.
    static void extract(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                        const jnxContainerVector<double> &z, int first, int second, double level,
                        QList<QVector<double> > &firstValues, QList<QVector<double> > &secondValues);
};
