/*
 * Declares the Qt plugin class for the optimal HJB path process, adding only a constructor and a
 * destructor.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinSimulateOptimalHJBPathPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinSimulateOptimalHJBPathPlugin(QObject *parent = nullptr);
    ~velorinSimulateOptimalHJBPathPlugin() override;
};
