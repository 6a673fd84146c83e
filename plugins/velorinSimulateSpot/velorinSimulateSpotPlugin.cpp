/*
 * Passes the spot simulation's static registered() to the plugin base, with the process name and a
 * matching one-entry list.
 */
#include "velorinSimulateSpotPlugin.h"

#include "velorinSimulateSpot.h"

velorinSimulateSpotPlugin::velorinSimulateSpotPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinSimulateSpot::registered, QStringLiteral("velorinSimulateSpot"),
                           {QStringLiteral("velorinSimulateSpot")})
{
}

velorinSimulateSpotPlugin::~velorinSimulateSpotPlugin() = default;
