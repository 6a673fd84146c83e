#include "velorinPlot3DUnitScale.h"

velorinPlot3DUnitScale::velorinPlot3DUnitScale(double unit) : m_unit(unit) {}

Qwt3D::Scale *velorinPlot3DUnitScale::clone() const
{
    return new velorinPlot3DUnitScale(*this);
}

QString velorinPlot3DUnitScale::ticLabel(unsigned int idx) const
{
    return idx < majors_p.size() ? QString::number(majors_p[idx] * m_unit) : QString();
}
