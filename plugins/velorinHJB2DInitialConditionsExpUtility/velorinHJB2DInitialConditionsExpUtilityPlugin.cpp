/*
 * Ties the exponential-utility initial conditions process to the plugin framework: the constructor
 * hands the base class the process's registered() function, its name, and a one-entry list holding
 * that name.
 */
#include "velorinHJB2DInitialConditionsExpUtilityPlugin.h"

#include "velorinHJB2DInitialConditionsExpUtility.h"

velorinHJB2DInitialConditionsExpUtilityPlugin::velorinHJB2DInitialConditionsExpUtilityPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinHJB2DInitialConditionsExpUtility::registered,
                           QStringLiteral("velorinHJB2DInitialConditionsExpUtility"),
                           {QStringLiteral("velorinHJB2DInitialConditionsExpUtility")})
{
}

velorinHJB2DInitialConditionsExpUtilityPlugin::~velorinHJB2DInitialConditionsExpUtilityPlugin() = default;
