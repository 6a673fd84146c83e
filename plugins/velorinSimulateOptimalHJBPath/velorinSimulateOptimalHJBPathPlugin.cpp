/*
 * Gives the plugin base the static registered() of the HJB path process as a function pointer,
 * with the process name and a one-entry list repeating it.
 */
#include "velorinSimulateOptimalHJBPathPlugin.h"

#include "velorinSimulateOptimalHJBPath.h"

velorinSimulateOptimalHJBPathPlugin::velorinSimulateOptimalHJBPathPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinSimulateOptimalHJBPath::registered,
                           QStringLiteral("velorinSimulateOptimalHJBPath"),
                           {QStringLiteral("velorinSimulateOptimalHJBPath")})
{
}

velorinSimulateOptimalHJBPathPlugin::~velorinSimulateOptimalHJBPathPlugin() = default;
