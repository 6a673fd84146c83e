/*
 * Declares the Qt plugin class of the Neumann scheme, which adds only a constructor and destructor
 * to velorinProcessPlugin.
 */
#pragma once

#include <velorinProcessPlugin.h>

class velorinHJB2DDiscreteSchemePosBoundaryNeumannPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinHJB2DDiscreteSchemePosBoundaryNeumannPlugin(QObject *parent = nullptr);
    ~velorinHJB2DDiscreteSchemePosBoundaryNeumannPlugin() override;
};
