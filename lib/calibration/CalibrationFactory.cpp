/*
 * Turns a spot model into a new calibration of the matching kind, which the caller must delete;
 * other values throw a const char*, not a std::exception.
 */
#include "CalibrationFactory.h"
#include "CalibrationEXP_CIR.h"
#include "CalibrationEXP_OU.h"
#include "CalibrationEXP_OU2.h"
#include "CalibrationEXP_OU_VG.h"

Calibration* CalibrationFactory::createCalibration(Spot::Model model)
{
    switch (model) {
    case Spot::OU:
        return new CalibrationEXP_OU;
    case Spot::OU2:
        return new CalibrationEXP_OU2;
    case Spot::CIR:
        return new CalibrationEXP_CIR;
    case Spot::OU_VG:
        return new CalibrationEXP_OU_VG;
    default:
        throw "Invalid spot model";
    }
}
