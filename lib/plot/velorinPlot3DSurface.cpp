/*
 * Builds at construction all that is needed to draw a surface: copies of the vectors, nodes,
 * normals, cell arrays, bounding box and, given a table, corner colours. The steps depend on each
 * other: normals need the nodes, the cell arrays need both, and the colours need the z range of
 * the nodes. The two static methods do the mesh work into storage the caller passes in.
 */
#include "velorinPlot3DSurface.h"

#include "velorinPlot3DTableColour.h"
#include "velorinPlot3DViewPrivate.h"

#include <algorithm>

namespace
{
// One allocation of the target's final size, not one at each growth.
void copy(jnxContainerVector<double> &target, const jnxContainerVector<double> &source)
{
    target.reserve(source.count());
    for (long long i = 0; i < source.count(); ++i)
        target.append(source.at(i));
}
} // namespace

velorinPlot3DSurface::velorinPlot3DSurface(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                                           const jnxContainerVector<double> &z,
                                           const Qwt3D::ColorVector &colourTable)
{
    copy(m_x, x);
    copy(m_y, y);
    copy(m_z, z);
    // Needed only while the nodes are made; m_z keeps the values as given, even when the surface
    // is drawn flat.
    jnxContainerVector<double> plane;
    meshNodes(m_x, m_y, m_z, plane, m_nodes, m_unit);
    meshNormals(m_x.count(), m_y.count(), m_nodes, m_normals);
    m_cellArrays.assign(m_x.count(), m_y.count(), m_nodes, m_normals);
    // Without nodes there is no first one to start the box from, so the hull stays as default
    // constructed.
    if (m_nodes.empty())
        return;
    Qwt3D::Triple low = m_nodes.front();
    Qwt3D::Triple high = low;
    for (const Qwt3D::Triple &node : m_nodes) {
        low = Qwt3D::Triple(std::min(low.x, node.x), std::min(low.y, node.y), std::min(low.z, node.z));
        high = Qwt3D::Triple(std::max(high.x, node.x), std::max(high.y, node.y), std::max(high.z, node.z));
    }
    m_hull = Qwt3D::ParallelEpiped(low, high);
    // The plot's standard colours spread their table over the z range of its data, the hull's.
    if (colourTable.empty() || m_normals.empty())
        return;
    m_colourTable = colourTable;
    // The range and the nodes are both in the drawing unit, so they can be compared directly.
    m_cellArrays.cornerColours(velorinPlot3DTableColour(m_colourTable, low.z, high.z), m_nodes, m_cornerColours);
}

void velorinPlot3DSurface::meshNormals(long long nx, long long ny, const Qwt3D::TripleField &nodes,
                                       Qwt3D::TripleField &normals)
{
    // Starts each normal at zero because the loops below add to it. A grid without cells, or with
    // a wrong node count, gives an empty result.
    normals.assign(nx < 2 || ny < 2 || nodes.size() != static_cast<size_t>(nx * ny) ? 0 : nodes.size(),
                   Qwt3D::Triple(0, 0, 0));
    if (normals.empty())
        return;
    for (long long j = 0; j < ny - 1; ++j)
        for (long long i = 0; i < nx - 1; ++i) {
            const size_t k = static_cast<size_t>(nx * j + i);
            const size_t n = static_cast<size_t>(nx);
            const size_t corners[4] = {k, k + 1, k + 1 + n, k + n};
            // Each corner's normal: its next corner against its previous one.
            for (int c = 0; c < 4; ++c) {
                // For corner 0 this crosses the edge to k + 1 with the edge to k + n, which points
                // to +z on a flat grid with x and y increasing.
                const Qwt3D::Triple &at = nodes[corners[c]];
                normals[corners[c]] += Qwt3D::normalizedcross(nodes[corners[(c + 1) % 4]] - at,
                                                              nodes[corners[(c + 3) % 4]] - at);
            }
        }
    // A node has gathered one normal at a grid corner, two on a border and four inside, so the
    // sums differ in length.
    for (Qwt3D::Triple &normal : normals)
        normal.normalize();
}

void velorinPlot3DSurface::meshNodes(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                                     const jnxContainerVector<double> &z, jnxContainerVector<double> &plane,
                                     Qwt3D::TripleField &nodes, double &unit)
{
    using P = velorinPlot3DViewPrivate;
    const long long count = x.count() * y.count();
    const jnxContainerVector<double> *drawn = &z;
    double level = 0.0;
    if (P::flatLevel(z, count, level)) {
        plane.resize(z.count());
        plane.fill(level);
        drawn = &plane;
    }
    // Taken from the values really drawn, so a flattened surface gets the unit of its plane.
    unit = P::drawingUnit(*drawn, count);
    P::meshNodes(x, y, *drawn, unit, nodes);
}
