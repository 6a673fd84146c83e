#include "velorinPlot3DUnitScale.h"

#include "velorinAxisNumberFormat.h"

#include <QVector>

velorinPlot3DUnitScale::velorinPlot3DUnitScale(double unit) : m_unit(unit) {}

Qwt3D::Scale *velorinPlot3DUnitScale::clone() const
{
    return new velorinPlot3DUnitScale(*this);
}

QString velorinPlot3DUnitScale::ticLabel(unsigned int idx) const
{
    if (idx >= majors_p.size())
        return QString();
    QVector<double> values;
    for (double major : majors_p)
        values << major * m_unit;
    return velorinAxisNumberFormat(values).text(values.at(static_cast<int>(idx)));
}
