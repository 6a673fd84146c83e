/*
 * Declares the Qt plugin class for the spot simulation process, adding only construction and
 * destruction.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinSimulateSpotPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinSimulateSpotPlugin(QObject *parent = nullptr);
    ~velorinSimulateSpotPlugin() override;
};
