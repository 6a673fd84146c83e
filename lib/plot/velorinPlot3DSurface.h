#pragma once

#include "jnxContainerVector.h"

#include <qwt3d_types.h>

// A surface z = f(x, y) and the nodes of its mesh as the 3-D view draws
// them: copies of the three vectors and the nodes in the drawing unit of z.
// Made on any thread (a run's, while the GUI thread goes on), then handed to
// a view, which loads the nodes as they are (the cells, of the grid alone,
// it makes itself).
class velorinPlot3DSurface
{
public:
    velorinPlot3DSurface(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                         const jnxContainerVector<double> &z);

    const jnxContainerVector<double> &x() const { return m_x; }
    const jnxContainerVector<double> &y() const { return m_y; }
    const jnxContainerVector<double> &z() const { return m_z; }
    const Qwt3D::TripleField &nodes() const { return m_nodes; }
    // The unit in which the nodes hold z.
    double unit() const { return m_unit; }

    // The nodes of x, y and z as drawn: z flat within its precision as the
    // plane it is (plane then holds that plane's values), in the unit of z.
    // plane and nodes keep their storage when their sizes stay the same.
    static void meshNodes(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                          const jnxContainerVector<double> &z, jnxContainerVector<double> &plane,
                          Qwt3D::TripleField &nodes, double &unit);

private:
    jnxContainerVector<double> m_x;
    jnxContainerVector<double> m_y;
    jnxContainerVector<double> m_z;
    Qwt3D::TripleField m_nodes;
    double m_unit = 1.0;
};
