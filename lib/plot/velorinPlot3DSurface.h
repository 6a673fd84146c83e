#pragma once

#include "velorinPlot3DCellArrays.h"

#include "jnxContainerVector.h"

#include <qwt3d_types.h>

#include <vector>

// A surface z = f(x, y) and the mesh of it the 3-D view draws: copies of
// the three vectors, the nodes in the drawing unit of z, their normals, the
// box they fill and the arrays its cells are drawn from, with their colours
// when a colour table is given. Made on any thread
// (a run's, while the GUI thread goes on), then handed to a view, which
// loads the mesh as it is (the cells, of the grid alone, it makes itself).
class velorinPlot3DSurface
{
public:
    // With a colour table, the corners' colours are made too, as the view
    // colours them when its colours are the plot's standard ones with that
    // table.
    velorinPlot3DSurface(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                         const jnxContainerVector<double> &z,
                         const Qwt3D::ColorVector &colourTable = Qwt3D::ColorVector());

    const jnxContainerVector<double> &x() const { return m_x; }
    const jnxContainerVector<double> &y() const { return m_y; }
    const jnxContainerVector<double> &z() const { return m_z; }
    const Qwt3D::TripleField &nodes() const { return m_nodes; }
    // The normal at each node, as the plot computes it when loading the
    // nodes with the cells of the grid; none when there is no cell.
    const Qwt3D::TripleField &normals() const { return m_normals; }
    // The least and greatest coordinates of the nodes.
    const Qwt3D::ParallelEpiped &hull() const { return m_hull; }
    // The unit in which the nodes hold z.
    double unit() const { return m_unit; }
    // The cells' corners with their normals, as the view draws them.
    const velorinPlot3DCellArrays &cellArrays() const { return m_cellArrays; }
    // The table the corners' colours were made with, empty when none were,
    // and those colours (cellArrays' cornerColours).
    const Qwt3D::ColorVector &colourTable() const { return m_colourTable; }
    const std::vector<float> &cornerColours() const { return m_cornerColours; }

    // The nodes of x, y and z as drawn: z flat within its precision as the
    // plane it is (plane then holds that plane's values), in the unit of z.
    // plane and nodes keep their storage when their sizes stay the same.
    static void meshNodes(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                          const jnxContainerVector<double> &z, jnxContainerVector<double> &plane,
                          Qwt3D::TripleField &nodes, double &unit);
    // The normals of the nodes of an nx x ny grid whose cells are the
    // counter-clockwise quads of the view's mesh: at each node the sum of
    // the unit normals of the corners it is, over the cells in their order,
    // made a unit vector; the same numbers as the plot's, for the same
    // picture. Empty when the grid has no cell.
    static void meshNormals(long long nx, long long ny, const Qwt3D::TripleField &nodes,
                            Qwt3D::TripleField &normals);

private:
    jnxContainerVector<double> m_x;
    jnxContainerVector<double> m_y;
    jnxContainerVector<double> m_z;
    Qwt3D::TripleField m_nodes;
    Qwt3D::TripleField m_normals;
    Qwt3D::ParallelEpiped m_hull;
    double m_unit = 1.0;
    velorinPlot3DCellArrays m_cellArrays;
    Qwt3D::ColorVector m_colourTable;
    std::vector<float> m_cornerColours;
};
