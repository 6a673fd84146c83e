/*
 * Extracts level lines from a surface on a rectangular grid and returns them as coordinate lists.
 * LevelSegments subtracts the level from each node, finds where cell edges change sign and stores
 * one segment, or two in a saddle cell, as pairs of point indexes. chain then links segments that
 * share an index into polylines, and extract picks the two wanted coordinates of each point. The
 * linking relies on neighbouring cells getting the same index for their common edge.
 */
#include "velorinPlot3DLevelLines.h"

#include "jnxContainerVector.h"

#include <QHash>
#include <QPair>

#include <cmath>
#include <utility>

namespace
{
struct Point
{
    double coordinate[3];

    // The comparison has no tolerance: points that differ by rounding alone count as different.
    bool operator==(const Point &other) const
    {
        return coordinate[0] == other.coordinate[0] && coordinate[1] == other.coordinate[1]
               && coordinate[2] == other.coordinate[2];
    }
};

// Crossing points on the grid edges (one per edge, shared by the two cells of
// the edge) and the segments that join them inside the cells.
class LevelSegments
{
public:
    LevelSegments(const double *x, const double *y, const double *z, long long nx, long long ny, int axis, double level)
        : m_x(x), m_y(y), m_z(z), m_nx(nx), m_nodes(nx * ny), m_offset(nx * ny)
    {
        for (long long k = 0; k < m_nodes; ++k)
            m_offset[int(k)] = coordinate(k, axis) - level;
        for (long long j = 0; j + 1 < ny; ++j)
            for (long long i = 0; i + 1 < nx; ++i)
                addCell(nx * j + i);
    }

    const QVector<Point> &points() const { return m_points; }
    const QVector<QPair<int, int> > &segments() const { return m_segments; }

private:
    double coordinate(long long node, int axis) const
    {
        if (axis == 0)
            return m_x[node % m_nx];
        if (axis == 1)
            return m_y[node / m_nx];
        return m_z[node];
    }

    // A node exactly on the level counts as high, so each finite node is on one side. An edge with
    // ends on different sides then never has equal offsets, which keeps the division in crossing
    // away from zero.
    bool isHigh(long long node) const { return m_offset[int(node)] >= 0.0; }

    // Corners counter-clockwise from the lower left; edge q joins corner q and q + 1.
    void addCell(long long k)
    {
        const long long corner[4] = {k, k + 1, k + 1 + m_nx, k + m_nx};
        int mask = 0;
        for (int q = 0; q < 4; ++q) {
            // Checked before any crossing is made, so a NaN or infinite offset never reaches the
            // interpolation.
            if (!std::isfinite(m_offset[int(corner[q])]))
                return;
            if (isHigh(corner[q]))
                mask |= 1 << q;
        }
        if (mask == 0 || mask == 15)
            return;
        auto edge = [&](int q) { return crossing(corner[q], corner[(q + 1) % 4]); };
        // Two opposite corners are high, so all four edges are crossed. Offsets 3, -1, 3, -1 give
        // mask 5 and mean 1: high corners 0 and 2 are joined, edges 0 and 1 cut off corner 1, and
        // edges 2 and 3 cut off corner 3.
        if (mask == 5 || mask == 10) {
            double mean = 0.0;
            for (long long node : corner)
                mean += m_offset[int(node)] / 4.0;
            // The corners on the side of the mean are joined; the other two are cut off.
            const bool cutOffOneAndThree = (mask == 5) == (mean >= 0.0);
            if (cutOffOneAndThree) {
                m_segments.append(qMakePair(edge(0), edge(1)));
                m_segments.append(qMakePair(edge(2), edge(3)));
            } else {
                m_segments.append(qMakePair(edge(3), edge(0)));
                m_segments.append(qMakePair(edge(1), edge(2)));
            }
            return;
        }
        // Each mask left here changes side exactly twice around the cell, so both ends get filled
        // and the array can't overflow.
        int ends[2] = {-1, -1};
        int found = 0;
        for (int q = 0; q < 4; ++q)
            if (isHigh(corner[q]) != isHigh(corner[(q + 1) % 4]))
                ends[found++] = edge(q);
        m_segments.append(qMakePair(ends[0], ends[1]));
    }

    int crossing(long long a, long long b)
    {
        // The two cells of an edge walk it in opposite directions; ordering the nodes gives both
        // the same key and so the same point.
        if (a > b)
            std::swap(a, b);
        // Unique because b is below the node count: in a 3 x 3 grid the edge from 1 to 4 gets 1 *
        // 9 + 4 = 13.
        const quint64 key = quint64(a) * quint64(m_nodes) + quint64(b);
        const auto known = m_pointOfEdge.constFind(key);
        if (known != m_pointOfEdge.constEnd())
            return known.value();
        const double fa = m_offset[int(a)];
        // One offset is negative and the other is not, so t lies from 0 to 1. Offsets -1 and 3
        // give -1 / -4 = 0.25, a quarter of the way from a to b.
        const double t = fa / (fa - m_offset[int(b)]);
        Point p;
        for (int axis = 0; axis < 3; ++axis) {
            const double ca = coordinate(a, axis);
            p.coordinate[axis] = ca + t * (coordinate(b, axis) - ca);
        }
        m_points.append(p);
        m_pointOfEdge.insert(key, m_points.size() - 1);
        return m_points.size() - 1;
    }

    const double *m_x;
    const double *m_y;
    const double *m_z;
    long long m_nx;
    long long m_nodes;
    QVector<double> m_offset;
    QVector<Point> m_points;
    QHash<quint64, int> m_pointOfEdge;
    QVector<QPair<int, int> > m_segments;
};

// Chains the segments into polylines of point indexes: first from the points
// that end a single segment (open lines), then around the remaining loops.
QList<QVector<int> > chain(int pointCount, const QVector<QPair<int, int> > &segments)
{
    // A crossing point has one or two segments, one for each cell of its edge that was not left
    // out.
    QVector<QVector<int> > incident(pointCount);
    for (int s = 0; s < segments.size(); ++s) {
        incident[segments[s].first].append(s);
        incident[segments[s].second].append(s);
    }
    QVector<bool> used(segments.size(), false);
    // Follows unused segments from start until none is left at the current point. Segments (0,1),
    // (2,1), (2,3) from point 0 give 0, 1, 2, 3; a loop comes back to start and so lists it twice.
    auto walk = [&](int segment, int start) {
        QVector<int> line{start};
        int current = start;
        while (segment >= 0) {
            used[segment] = true;
            current = segments[segment].first == current ? segments[segment].second : segments[segment].first;
            line.append(current);
            segment = -1;
            for (int next : incident[current]) {
                if (!used[next]) {
                    segment = next;
                    break;
                }
            }
        }
        return line;
    };

    QList<QVector<int> > lines;
    for (int s = 0; s < segments.size(); ++s) {
        if (used[s])
            continue;
        if (incident[segments[s].first].size() == 1)
            lines.append(walk(s, segments[s].first));
        else if (incident[segments[s].second].size() == 1)
            lines.append(walk(s, segments[s].second));
    }
    // Open lines must be used up before this pass, or one could be entered in its middle and split
    // in two.
    for (int s = 0; s < segments.size(); ++s)
        if (!used[s])
            lines.append(walk(s, segments[s].first));
    return lines;
}
} // namespace

void velorinPlot3DLevelLines::extract(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                                      const jnxContainerVector<double> &z, int first, int second, double level,
                                      QList<QVector<double> > &firstValues, QList<QVector<double> > &secondValues)
{
    firstValues.clear();
    secondValues.clear();
    if (first < 0 || first > 2 || second < 0 || second > 2 || first == second)
        return;
    long long nx = 0;
    long long ny = 0;
    long long nz = 0;
    const double *px = x.toArray(nx);
    const double *py = y.toArray(ny);
    const double *pz = z.toArray(nz);
    if (nx < 2 || ny < 2 || nz < nx * ny)
        return;

    // The axis numbers add up to 3, so this is the one not asked for: x and z (0 and 2) leave 1,
    // which is y.
    const LevelSegments pieces(px, py, pz, nx, ny, 3 - first - second, level);
    const QVector<Point> &points = pieces.points();
    for (const QVector<int> &line : chain(points.size(), pieces.segments())) {
        QVector<double> a;
        QVector<double> b;
        a.reserve(line.size());
        b.reserve(line.size());
        for (int n = 0; n < line.size(); ++n) {
            const Point &p = points[line[n]];
            // Lines through a grid node meet it from several edges at the same place.
            if (n > 0 && p == points[line[n - 1]])
                continue;
            a.append(p.coordinate[first]);
            b.append(p.coordinate[second]);
        }
        // The first point is always kept, so a line whose points all coincide is returned with a
        // single point.
        firstValues.append(a);
        secondValues.append(b);
    }
}
