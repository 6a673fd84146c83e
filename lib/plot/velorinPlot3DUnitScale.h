#pragma once

#include <qwt3d_scale.h>

// The linear numbering of a 3-D axis whose coordinates are drawn in a unit:
// the labels show coordinate times unit, the values themselves, all written
// in the one number format of the axis (velorinAxisNumberFormat).
class velorinPlot3DUnitScale : public Qwt3D::LinearScale
{
public:
    explicit velorinPlot3DUnitScale(double unit);

protected:
    Qwt3D::Scale *clone() const override;
    QString ticLabel(unsigned int idx) const override;

private:
    double m_unit;
};
