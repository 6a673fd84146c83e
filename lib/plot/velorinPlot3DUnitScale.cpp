/*
 * Copies the scale whole and leaves each tic's text empty.
 */
#include "velorinPlot3DUnitScale.h"

Qwt3D::Scale *velorinPlot3DUnitScale::clone() const
{
    return new velorinPlot3DUnitScale(*this);
}

QString velorinPlot3DUnitScale::ticLabel(unsigned int) const
{
    return QString();
}
