/*
 * Declares a plug-in with a single process type, carrying the metadata Qt's plug-in loader looks
 * for.
 */
#pragma once

#include "jnxPlugin.h"

class jnxTestPlugin : public jnxPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID jnxPlugin_iid)
    Q_INTERFACES(jnxPlugin)

public:
    explicit jnxTestPlugin(QObject *parent = nullptr);

    QString name() const override;
    bool initialize() override;
    QStringList types() const override;
};
