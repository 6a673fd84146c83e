#include "velorinPlot3DSurface.h"

#include "velorinPlot3DViewPrivate.h"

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
                                           const jnxContainerVector<double> &z)
{
    copy(m_x, x);
    copy(m_y, y);
    copy(m_z, z);
    jnxContainerVector<double> plane;
    meshNodes(m_x, m_y, m_z, plane, m_nodes, m_unit);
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
    unit = P::drawingUnit(*drawn, count);
    P::meshNodes(x, y, *drawn, unit, nodes);
}
