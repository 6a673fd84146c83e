/*
 * Declares the Qt plugin class of the interior-point scheme, built on velorinProcessPlugin and
 * exported as a jnxPlugin.
 */
#pragma once

#include <velorinProcessPlugin.h>

class velorinHJB2DDiscreteSchemePosCenterPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinHJB2DDiscreteSchemePosCenterPlugin(QObject *parent = nullptr);
    ~velorinHJB2DDiscreteSchemePosCenterPlugin() override;
};
