/*
 * Declares the Qt plugin object for the BiCGSTAB solver, which Qt's plugin loader creates through
 * the metadata macro.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinSparseSystemSolverSparskitBGSTABPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinSparseSystemSolverSparskitBGSTABPlugin(QObject *parent = nullptr);
    ~velorinSparseSystemSolverSparskitBGSTABPlugin() override;
};
