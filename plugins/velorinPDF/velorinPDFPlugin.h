/*
 * Declares the plugin class through which Qt's plugin system can load the velorinPDF process.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinPDFPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinPDFPlugin(QObject *parent = nullptr);
    ~velorinPDFPlugin() override;
};
