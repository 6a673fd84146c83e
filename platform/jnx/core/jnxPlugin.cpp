/*
 * Supplies what a plug-in inherits when it overrides nothing: its identifier as name, version
 * 1.0.0, empty texts and lists, and an initialize() and uninitialize() that do nothing and report
 * success; jnxPluginManager calls both without looking at their results.
 */
#include "jnxPlugin.h"

jnxPlugin::jnxPlugin(QObject *parent) : jnxAbstractObject(parent) {}

jnxPlugin::~jnxPlugin() = default;

QString jnxPlugin::name() const
{
    return identifier();
}

QString jnxPlugin::description() const
{
    return QString();
}

bool jnxPlugin::initialize()
{
    return true;
}

bool jnxPlugin::uninitialize()
{
    return true;
}

QStringList jnxPlugin::tags() const
{
    return QStringList();
}

QStringList jnxPlugin::types() const
{
    return QStringList();
}

QString jnxPlugin::contact() const
{
    return QString();
}

QString jnxPlugin::version() const
{
    return QStringLiteral("1.0.0");
}

QStringList jnxPlugin::authors() const
{
    return QStringList();
}

QStringList jnxPlugin::contributors() const
{
    return QStringList();
}

QStringList jnxPlugin::dependencies() const
{
    return QStringList();
}
