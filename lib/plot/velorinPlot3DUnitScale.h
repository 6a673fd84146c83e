#pragma once

#include <qwt3d_scale.h>

// The linear scale of a 3-D axis. It writes no numbers: the tick planner
// writes them, in the values shown, where they clear each other.
class velorinPlot3DUnitScale : public Qwt3D::LinearScale
{
protected:
    Qwt3D::Scale *clone() const override;
    QString ticLabel(unsigned int idx) const override;
};
