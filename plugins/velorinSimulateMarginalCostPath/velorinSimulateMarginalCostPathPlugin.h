/*
 * Declares the Qt plugin class for the marginal-cost path process, with no members beyond
 * construction and destruction.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinSimulateMarginalCostPathPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinSimulateMarginalCostPathPlugin(QObject *parent = nullptr);
    ~velorinSimulateMarginalCostPathPlugin() override;
};
