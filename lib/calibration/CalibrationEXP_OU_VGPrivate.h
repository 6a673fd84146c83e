/*
 * Extends the shared calibration state with the observed moments, which init fills and the moment
 * fit reads through d_func.
 */
#ifndef VELORIN_CALIBRATIONEXP_OU_VGPRIVATE_H
#define VELORIN_CALIBRATIONEXP_OU_VGPRIVATE_H

#include "CalibrationPrivate.h"

class CalibrationEXP_OU_VGPrivate : public CalibrationPrivate
{
public:
    CalibrationEXP_OU_VGPrivate()
        : CalibrationPrivate(0.0)
    {
    }

    std::vector<double> moments_obs;
    std::vector<std::vector<double> > Cnp_mat;
};

#endif // VELORIN_CALIBRATIONEXP_OU_VGPRIVATE_H
