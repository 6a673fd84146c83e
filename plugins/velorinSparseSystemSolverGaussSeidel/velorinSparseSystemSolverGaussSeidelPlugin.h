/*
 * Declares the Qt plugin object for the Gauss-Seidel solver, with the metadata Qt's plugin loader
 * needs to create it.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinSparseSystemSolverGaussSeidelPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinSparseSystemSolverGaussSeidelPlugin(QObject *parent = nullptr);
    ~velorinSparseSystemSolverGaussSeidelPlugin() override;
};
