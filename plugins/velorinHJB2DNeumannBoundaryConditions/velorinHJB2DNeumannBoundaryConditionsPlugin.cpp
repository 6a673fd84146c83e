/*
 * Ties the Neumann boundary conditions to the plugin framework: the base class receives
 * registered(), which registers the creator function under the process name for the abstract
 * boundary conditions type.
 */
#include "velorinHJB2DNeumannBoundaryConditionsPlugin.h"

#include "velorinHJB2DNeumannBoundaryConditions.h"

velorinHJB2DNeumannBoundaryConditionsPlugin::velorinHJB2DNeumannBoundaryConditionsPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinHJB2DNeumannBoundaryConditions::registered,
                           QStringLiteral("velorinHJB2DNeumannBoundaryConditions"),
                           {QStringLiteral("velorinHJB2DNeumannBoundaryConditions")})
{
}

velorinHJB2DNeumannBoundaryConditionsPlugin::~velorinHJB2DNeumannBoundaryConditionsPlugin() = default;
