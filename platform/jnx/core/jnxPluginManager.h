#pragma once

#include <QList>
#include <QString>

class jnxPlugin;

// Loads the plug-ins of one directory. Before setPath() the path is empty and
// initialize() loads nothing. initialize() may be called again (after a new
// setPath() for instance): a library already loaded is neither loaded nor
// initialised twice. Libraries that are not plug-ins of the framework are
// unloaded with a level-17 message. GUI thread only.
class jnxPluginManager
{
public:
    static jnxPluginManager *instance();

    void setPath(const QString &directory);
    QString path() const;

    void initialize();
    void uninitialize();

    // The loaded plug-ins, in loading order; empty when none.
    QList<jnxPlugin *> plugins() const;

private:
    jnxPluginManager();
    ~jnxPluginManager();
    class jnxPluginManagerPrivate *d;
};
