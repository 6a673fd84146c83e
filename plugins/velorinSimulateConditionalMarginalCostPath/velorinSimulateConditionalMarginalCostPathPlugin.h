/*
 * Declares the Qt plugin class for the conditional marginal-cost path process, adding only a
 * constructor and a destructor.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinSimulateConditionalMarginalCostPathPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinSimulateConditionalMarginalCostPathPlugin(QObject *parent = nullptr);
    ~velorinSimulateConditionalMarginalCostPathPlugin() override;
};
