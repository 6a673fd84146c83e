/*
 * Declares the Qt plugin class whose metadata lets Qt's plugin loader create the time step plugin.
 */
#pragma once

#include <velorinProcessPlugin.h>

class velorinHJB2DTimeStepCalculationPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinHJB2DTimeStepCalculationPlugin(QObject *parent = nullptr);
    ~velorinHJB2DTimeStepCalculationPlugin() override;
};
