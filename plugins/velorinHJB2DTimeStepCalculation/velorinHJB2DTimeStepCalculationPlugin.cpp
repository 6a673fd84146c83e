/*
 * Ties the time step calculation to the plugin framework: the base class receives registered(),
 * which registers the creator function for the abstract time step type.
 */
#include "velorinHJB2DTimeStepCalculationPlugin.h"

#include "velorinHJB2DTimeStepCalculation.h"

velorinHJB2DTimeStepCalculationPlugin::velorinHJB2DTimeStepCalculationPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinHJB2DTimeStepCalculation::registered,
                           QStringLiteral("velorinHJB2DTimeStepCalculation"),
                           {QStringLiteral("velorinHJB2DTimeStepCalculation")})
{
}

velorinHJB2DTimeStepCalculationPlugin::~velorinHJB2DTimeStepCalculationPlugin() = default;
