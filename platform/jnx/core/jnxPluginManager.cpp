/*
 * Turns the shared libraries of one directory into live jnxPlugin objects and keeps a list of
 * them, each entry holding the library's canonical path, its loader and its instance. initialize()
 * scans the directory in name order and adds what the list lacks; uninitialize() walks the list
 * backwards and empties it.
 */
#include "jnxPluginManager.h"

#include "jnxLogger.h"
#include "jnxPlugin.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>

class jnxPluginManagerPrivate
{
public:
    struct Loaded
    {
        QString file;
        QPluginLoader *loader;
        jnxPlugin *plugin;
    };
    QString path;
    QList<Loaded> loaded;

    bool isLoaded(const QString &file) const
    {
        for (const Loaded &entry : loaded)
            if (entry.file == file)
                return true;
        return false;
    }
};

jnxPluginManager::jnxPluginManager() : d(new jnxPluginManagerPrivate) {}

jnxPluginManager::~jnxPluginManager()
{
    delete d;
}

jnxPluginManager *jnxPluginManager::instance()
{
    static jnxPluginManager manager;
    return &manager;
}

void jnxPluginManager::setPath(const QString &directory)
{
    d->path = directory;
}

QString jnxPluginManager::path() const
{
    return d->path;
}

void jnxPluginManager::initialize()
{
    if (d->path.isEmpty())
        return;
    const QDir dir(d->path);
    if (!dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        // Links are resolved, so a library reachable under two names is loaded once.
        const QString file = info.canonicalFilePath();
        if (!QLibrary::isLibrary(file) || d->isLoaded(file))
            continue;
        auto *loader = new QPluginLoader(file);
        QObject *instance = loader->instance();
        // The cast of a null instance is null, so one test covers a failed load and a foreign
        // class.
        jnxPlugin *plugin = qobject_cast<jnxPlugin *>(instance);
        if (!plugin) {
            jnxLog(17, QStringLiteral("Unable to load plugin %1: %2")
                           .arg(file, instance ? QStringLiteral("not a jnxPlugin") : loader->errorString()));
            loader->unload();
            delete loader;
            continue;
        }
        // Listed before its initialize() runs, so plugins() already includes it by then.
        d->loaded.append({file, loader, plugin});
        plugin->initialize();
    }
}

void jnxPluginManager::uninitialize()
{
    // The last loaded goes first, while those loaded before it are still initialised.
    for (int i = d->loaded.count() - 1; i >= 0; --i) {
        jnxPluginManagerPrivate::Loaded &entry = d->loaded[i];
        entry.plugin->uninitialize();
        // Process types stay registered while their code is needed: the
        // library stays mapped until the program ends.
        delete entry.loader;
    }
    // With the list empty, a later initialize() takes the same libraries as new.
    d->loaded.clear();
}

QList<jnxPlugin *> jnxPluginManager::plugins() const
{
    QList<jnxPlugin *> result;
    for (const jnxPluginManagerPrivate::Loaded &entry : d->loaded)
        result << entry.plugin;
    return result;
}
