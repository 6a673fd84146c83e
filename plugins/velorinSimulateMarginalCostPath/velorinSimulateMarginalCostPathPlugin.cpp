/*
 * Hands the plugin base a pointer to the process's static registered(), plus the process name and
 * a list holding that name, so the base can do the registration.
 */
#include "velorinSimulateMarginalCostPathPlugin.h"

#include "velorinSimulateMarginalCostPath.h"

velorinSimulateMarginalCostPathPlugin::velorinSimulateMarginalCostPathPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinSimulateMarginalCostPath::registered,
                           QStringLiteral("velorinSimulateMarginalCostPath"),
                           {QStringLiteral("velorinSimulateMarginalCostPath")})
{
}

velorinSimulateMarginalCostPathPlugin::~velorinSimulateMarginalCostPathPlugin() = default;
