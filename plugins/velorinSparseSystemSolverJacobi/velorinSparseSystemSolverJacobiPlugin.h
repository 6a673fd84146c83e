/*
 * Declares the Qt plugin object for the Jacobi solver; its constructor supplies what the plugin
 * base needs.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinSparseSystemSolverJacobiPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinSparseSystemSolverJacobiPlugin(QObject *parent = nullptr);
    ~velorinSparseSystemSolverJacobiPlugin() override;
};
