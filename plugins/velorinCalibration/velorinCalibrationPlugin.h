/*
 * Qt plugin class, exported through the jnxPlugin interface, that leaves its behaviour to
 * velorinProcessPlugin.
 */
#pragma once

#include "velorinProcessPlugin.h"

class velorinCalibrationPlugin : public velorinProcessPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit velorinCalibrationPlugin(QObject *parent = nullptr);
    ~velorinCalibrationPlugin() override;
};
