/*
 * Declares the Qt plugin class whose metadata lets Qt's plugin loader create the initial
 * conditions plugin at run time.
 */
#pragma once

#include <velorinProcessPlugin.h>

class velorinHJB2DInitialConditionsExpUtilityPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinHJB2DInitialConditionsExpUtilityPlugin(QObject *parent = nullptr);
    ~velorinHJB2DInitialConditionsExpUtilityPlugin() override;
};
