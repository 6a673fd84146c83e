/*
 * Declares the Qt plugin object for the GMRES solver, exposed to Qt's plugin loader under the
 * jnxPlugin interface.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinSparseSystemSolverSparskitGMRESPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinSparseSystemSolverSparskitGMRESPlugin(QObject *parent = nullptr);
    ~velorinSparseSystemSolverSparskitGMRESPlugin() override;
};
