/*
 * Passes the address of the process's static registered() to the plugin base, together with the
 * process name and a one-entry list of the same name; registration is not called here.
 */
#include "velorinSimulateConditionalMarginalCostPathPlugin.h"

#include "velorinSimulateConditionalMarginalCostPath.h"

velorinSimulateConditionalMarginalCostPathPlugin::velorinSimulateConditionalMarginalCostPathPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinSimulateConditionalMarginalCostPath::registered,
                           QStringLiteral("velorinSimulateConditionalMarginalCostPath"),
                           {QStringLiteral("velorinSimulateConditionalMarginalCostPath")})
{
}

velorinSimulateConditionalMarginalCostPathPlugin::~velorinSimulateConditionalMarginalCostPathPlugin() = default;
