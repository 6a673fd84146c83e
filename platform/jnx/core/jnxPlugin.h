#pragma once

#include "jnxAbstractObject.h"

#include <QStringList>
#include <QtPlugin>

#define jnxPlugin_iid "org.velorin.jnxPlugin/1.0"

// Base of a plug-in object. A plug-in class derives from it, declares
// Q_PLUGIN_METADATA(IID jnxPlugin_iid) and Q_INTERFACES(jnxPlugin), and
// registers its process types in initialize().
class jnxPlugin : public jnxAbstractObject
{
    Q_OBJECT

public:
    explicit jnxPlugin(QObject *parent = nullptr);
    ~jnxPlugin() override;

    virtual QString name() const;
    QString description() const override;
    virtual bool initialize();
    virtual bool uninitialize();
    virtual QStringList tags() const;
    virtual QStringList types() const;
    virtual QString contact() const;
    virtual QString version() const;
    virtual QStringList authors() const;
    virtual QStringList contributors() const;
    virtual QStringList dependencies() const;
};

Q_DECLARE_INTERFACE(jnxPlugin, jnxPlugin_iid)
