/*
 * Declares the Qt plugin object for the conjugate gradient solver, adding only construction and
 * destruction to its base.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinSparseSystemSolverSparskitCGPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinSparseSystemSolverSparskitCGPlugin(QObject *parent = nullptr);
    ~velorinSparseSystemSolverSparskitCGPlugin() override;
};
