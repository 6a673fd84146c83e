#ifndef VELORIN_CALIBRATIONFACTORY_H
#define VELORIN_CALIBRATIONFACTORY_H

#include "Spot.h"

class Calibration;

class CalibrationFactory
{
public:
    CalibrationFactory() = default;
    ~CalibrationFactory() = default;

    // A new calibration of the model (OU, OU2, CIR or OU_VG), owned by the
    // caller. Throws the const char* "Invalid spot model" for another model.
    static Calibration* createCalibration(Spot::Model model);
};

#endif // VELORIN_CALIBRATIONFACTORY_H
