/*
 * Turns a grid of nodes into flat vertex arrays with four corners a cell and draws them as
 * polygons. assign builds the positions, the normals and the range of each cell; cornerColours
 * walks the same cells in the same order to make a matching colour array, and draw needs both. The
 * normals are stored one corner late, so the first cell is sent corner by corner and the others in
 * one array call.
 */
#include "velorinPlot3DCellArrays.h"

#include <QOpenGLFunctions_1_4>

namespace
{
const int cornersPerCell = 4;

void put(float *target, const Qwt3D::Triple &value)
{
    target[0] = static_cast<float>(value.x);
    target[1] = static_cast<float>(value.y);
    target[2] = static_cast<float>(value.z);
}

// The nodes of cell (i, j) of a grid nx wide, counter-clockwise from its least.
void cellCorners(long long nx, long long cell, size_t corners[cornersPerCell])
{
    // A row has nx - 1 cells but nx nodes, so each finished row of cells skips one more node. With
    // nx = 4, cell 3 opens the second row: k = 3 + 3 / 3 = 4, and its corners are 4, 5, 9 and 8.
    const long long k = cell + cell / (nx - 1);
    corners[0] = static_cast<size_t>(k);
    corners[1] = static_cast<size_t>(k + 1);
    corners[2] = static_cast<size_t>(k + 1 + nx);
    corners[3] = static_cast<size_t>(k + nx);
}
} // namespace

void velorinPlot3DCellArrays::assign(long long nx, long long ny, const Qwt3D::TripleField &nodes,
                                     const Qwt3D::TripleField &normals)
{
    // A single row or column has no cell. Then, as with sizes that don't match, the arrays become
    // empty and draw does nothing.
    const bool cells = nx >= 2 && ny >= 2 && nodes.size() == static_cast<size_t>(nx * ny) &&
                       normals.size() == nodes.size();
    const size_t cellCount = cells ? static_cast<size_t>((nx - 1) * (ny - 1)) : 0;
    const size_t cornerCount = cornersPerCell * cellCount;
    m_nx = nx;
    m_positions.resize(3 * cornerCount);
    m_normals.resize(3 * cornerCount);
    m_firsts.resize(cellCount);
    m_counts.assign(cellCount, cornersPerCell);
    // Each corner's normal is that of the node before it; the first corner's
    // is set at the drawing.
    const Qwt3D::Triple *before = nullptr;
    for (size_t cell = 0; cell < cellCount; ++cell) {
        size_t corners[cornersPerCell];
        cellCorners(nx, static_cast<long long>(cell), corners);
        m_firsts[cell] = static_cast<int>(cornersPerCell * cell);
        for (int c = 0; c < cornersPerCell; ++c) {
            const size_t v = cornersPerCell * cell + static_cast<size_t>(c);
            put(&m_positions[3 * v], nodes[corners[c]]);
            put(&m_normals[3 * v], before ? *before : Qwt3D::Triple(0, 0, 1));
            before = &normals[corners[c]];
        }
    }
    // Without cells the last normal keeps its old value, but draw returns before using it.
    if (before)
        put(m_lastNormal, *before);
}

void velorinPlot3DCellArrays::cornerColours(const Qwt3D::Color &colour, const Qwt3D::TripleField &nodes,
                                            std::vector<float> &colours) const
{
    const size_t cellCount = m_counts.size();
    colours.resize(4 * cornersPerCell * cellCount);
    if (cellCount == 0)
        return;
    // Colours are computed once a node, since an inner node is a corner of four cells.
    std::vector<Qwt3D::RGBA> ofNodes(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k)
        ofNodes[k] = colour(nodes[k].x, nodes[k].y, nodes[k].z);
    float *target = colours.data();
    for (size_t cell = 0; cell < cellCount; ++cell) {
        size_t corners[cornersPerCell];
        cellCorners(m_nx, static_cast<long long>(cell), corners);
        for (size_t corner : corners) {
            const Qwt3D::RGBA &rgba = ofNodes[corner];
            *target++ = static_cast<float>(rgba.r);
            *target++ = static_cast<float>(rgba.g);
            *target++ = static_cast<float>(rgba.b);
            *target++ = static_cast<float>(rgba.a);
        }
    }
}

void velorinPlot3DCellArrays::draw(QOpenGLFunctions_1_4 &gl, const std::vector<float> &colours, double offset) const
{
    const size_t cellCount = m_counts.size();
    // The colours must belong to the grid given to assign; an array of another length, an empty
    // one included, draws nothing.
    if (cellCount == 0 || colours.size() != 4 * cornersPerCell * cellCount)
        return;
    gl.glEnable(GL_POLYGON_OFFSET_FILL);
    gl.glPolygonOffset(static_cast<float>(offset), 1.0f);
    // The first cell one corner at a time: its first corner takes the
    // normal current now.
    const size_t cornerCount = cornersPerCell * cellCount;
    gl.glBegin(GL_POLYGON);
    for (size_t v = 0; v < cornersPerCell; ++v) {
        gl.glColor4fv(&colours[4 * v]);
        gl.glVertex3fv(&m_positions[3 * v]);
        // Set after the vertex, this normal lights the next one, so corner v sends entry v + 1.
        // Entry 0 is never sent. With a single cell there is no entry 4, and the last normal takes
        // its place.
        gl.glNormal3fv(v + 1 < cornerCount ? &m_normals[3 * (v + 1)] : m_lastNormal);
    }
    gl.glEnd();
    if (cellCount > 1) {
        gl.glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        gl.glEnableClientState(GL_VERTEX_ARRAY);
        gl.glEnableClientState(GL_NORMAL_ARRAY);
        gl.glEnableClientState(GL_COLOR_ARRAY);
        gl.glVertexPointer(3, GL_FLOAT, 0, m_positions.data());
        gl.glNormalPointer(GL_FLOAT, 0, m_normals.data());
        gl.glColorPointer(4, GL_FLOAT, 0, colours.data());
        // Both pointers skip the first cell, which is already drawn; the second one starts at
        // corner 4.
        gl.glMultiDrawArrays(GL_POLYGON, m_firsts.data() + 1, m_counts.data() + 1, static_cast<int>(cellCount - 1));
        gl.glPopClientAttrib();
        // What drawing the nodes one at a time leaves current.
        gl.glNormal3fv(m_lastNormal);
    }
    gl.glDisable(GL_POLYGON_OFFSET_FILL);
}
