#pragma once

#include <qwt3d_color.h>
#include <qwt3d_types.h>

#include <vector>

class QOpenGLFunctions_1_4;

// The filled cells of a grid mesh as vertex arrays, drawn in a few OpenGL
// calls what the plot draws one node at a time: the cells in their order (x
// fastest), each a polygon of its four corners counter-clockwise from its
// least node, each corner in the colour of its node. The plot gives a node
// its normal after the node, so that a corner is lit with the normal of the
// corner drawn before it, the very first with the normal current as the
// drawing starts: these arrays hold the normals so. Made on any thread, and
// coloured there in a colour usable there (the plot's own colours belong to
// its thread); the drawing belongs to the thread of the plot's context.
class velorinPlot3DCellArrays
{
public:
    // The corners of the cells of an nx x ny grid of the nodes and normals
    // given; none when the grid has no cell or a node lacks its normal.
    void assign(long long nx, long long ny, const Qwt3D::TripleField &nodes, const Qwt3D::TripleField &normals);

    // The colour of each corner, the colour of its node in the plot's
    // colours (RGBA, four floats a corner). nodes are those given to assign.
    void cornerColours(const Qwt3D::Color &colour, const Qwt3D::TripleField &nodes,
                       std::vector<float> &colours) const;
    // Draws the cells, in the colours cornerColours gave, as the plot draws
    // a filled mesh: with a polygon offset of offset, which is left disabled,
    // and the normal of the last node the current one.
    void draw(QOpenGLFunctions_1_4 &gl, const std::vector<float> &colours, double offset) const;

private:
    long long m_nx = 0;
    // Three floats a corner each.
    std::vector<float> m_positions;
    std::vector<float> m_normals;
    // The normal set after the last corner.
    float m_lastNormal[3] = {0.0f, 0.0f, 1.0f};
    // The first corner and the corner count of each cell.
    std::vector<int> m_firsts;
    std::vector<int> m_counts;
};
