/*
 * Passes the plugin base the function that registers the calibration process, the plugin's name
 * and the list of process names it provides.
 */
#include "velorinCalibrationPlugin.h"

#include "velorinCalibration.h"

velorinCalibrationPlugin::velorinCalibrationPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinCalibration::registered, QStringLiteral("velorinCalibration"),
                           {QStringLiteral("velorinCalibration")})
{
}

velorinCalibrationPlugin::~velorinCalibrationPlugin() = default;
