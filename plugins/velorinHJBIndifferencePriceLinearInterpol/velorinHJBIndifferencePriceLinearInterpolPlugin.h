/*
 * Declares the Qt plugin class that offers the linear-interpolation indifference price process to
 * a host loading plugins by interface.
 */
#pragma once

#include <velorinProcessPlugin.h>

class velorinHJBIndifferencePriceLinearInterpolPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinHJBIndifferencePriceLinearInterpolPlugin(QObject *parent = nullptr);
    ~velorinHJBIndifferencePriceLinearInterpolPlugin() override;
};
