/*
 * Sets up the plugin of the Neumann scheme: the constructor gives the base class the scheme's
 * static registration function, the plugin's name and a one-entry list with the process name.
 */
#include "velorinHJB2DDiscreteSchemePosBoundaryNeumannPlugin.h"

#include "velorinHJB2DDiscreteSchemePosBoundaryNeumann.h"

velorinHJB2DDiscreteSchemePosBoundaryNeumannPlugin::velorinHJB2DDiscreteSchemePosBoundaryNeumannPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinHJB2DDiscreteSchemePosBoundaryNeumann::registered,
                           QStringLiteral("velorinHJB2DDiscreteSchemePosBoundaryNeumann"),
                           {QStringLiteral("velorinHJB2DDiscreteSchemePosBoundaryNeumann")})
{
}

velorinHJB2DDiscreteSchemePosBoundaryNeumannPlugin::~velorinHJB2DDiscreteSchemePosBoundaryNeumannPlugin() = default;
