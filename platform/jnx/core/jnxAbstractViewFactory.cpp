/*
 * Makes views from registered create functions and files them by name, with one mutex guarding
 * types, filed views and ownership. Both ways of creating a view go through make() and then
 * file(), which first releases whatever held the name. Create functions run with the mutex free,
 * while file() and release() rely on their caller holding it.
 */
#include "jnxAbstractViewFactory.h"

#include "jnxAbstractView.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>

class jnxAbstractViewFactoryPrivate
{
public:
    struct Entry
    {
        jnxAbstractViewFactory::jnxViewCreator creator = nullptr;
        QString type;
    };
    // Files view under name; releases the owned view filed there before.
    void file(const QString &name, jnxAbstractView *view, bool owned);
    void release(const QString &name);
    jnxAbstractView *make(const QString &identifier) const;

    mutable QMutex mutex;
    QMap<QString, Entry> types;
    // A QPointer turns null when its view is destroyed, but the entry stays, so readers have to
    // skip null values.
    QMap<QString, QPointer<jnxAbstractView>> views;
    // Names, not views: a name is listed here while the factory owns the view filed under it.
    QSet<QString> owned;
    unsigned long long next = 0;
};

void jnxAbstractViewFactoryPrivate::file(const QString &name, jnxAbstractView *view, bool isOwned)
{
    // Must come before the insert: it needs the old view to delete it if owned, and clears the
    // ownership mark, so a caller's view filed under the same name is not taken for an owned one.
    release(name);
    views.insert(name, view);
    if (isOwned)
        owned.insert(name);
}

void jnxAbstractViewFactoryPrivate::release(const QString &name)
{
    // remove() is true only if the name was marked as owned. The view may already be gone, hence
    // the null check; deleteLater() leaves the deletion to the event loop of the view's thread.
    if (owned.remove(name))
        if (jnxAbstractView *view = views.value(name).data())
            view->deleteLater();
    views.remove(name);
}

// Locks the mutex itself, so it must be called without it held. An unknown identifier yields a
// default Entry, whose null creator leads to a null result.
jnxAbstractView *jnxAbstractViewFactoryPrivate::make(const QString &identifier) const
{
    jnxAbstractViewFactory::jnxViewCreator creator = nullptr;
    {
        QMutexLocker lock(&mutex);
        creator = types.value(identifier).creator;
    }
    return creator ? creator() : nullptr;
}

jnxAbstractViewFactory::jnxAbstractViewFactory() : d(new jnxAbstractViewFactoryPrivate) {}

jnxAbstractViewFactory::~jnxAbstractViewFactory()
{
    delete d;
}

jnxAbstractViewFactory *jnxAbstractViewFactory::instance()
{
    static jnxAbstractViewFactory factory;
    return &factory;
}

bool jnxAbstractViewFactory::registerViewType(const QString &identifier, jnxViewCreator creator, const QString &type)
{
    QMutexLocker lock(&d->mutex);
    if (!creator || identifier.isEmpty() || d->types.contains(identifier))
        return false;
    d->types.insert(identifier, {creator, type});
    return true;
}

jnxAbstractView *jnxAbstractViewFactory::create(const QString &identifier, const QString &name)
{
    jnxAbstractView *view = d->make(identifier);
    if (!view)
        return nullptr;
    view->setObjectName(name);
    // A view with an empty name is handed out without being filed, so view() cannot find it.
    if (!name.isEmpty()) {
        QMutexLocker lock(&d->mutex);
        d->file(name, view, false);
    }
    return view;
}

jnxAbstractView *jnxAbstractViewFactory::createUnique(const QString &identifier)
{
    jnxAbstractView *view = d->make(identifier);
    if (!view)
        return nullptr;
    QMutexLocker lock(&d->mutex);
    QString name;
    // For the identifier "plot" and next at 0 this tries "plot 1", then "plot 2" if a live view
    // holds the first. A name whose view was destroyed counts as free. The lock is held through
    // file(), so no other thread can take the name in between.
    do
        name = QStringLiteral("%1 %2").arg(identifier, QString::number(++d->next));
    while (d->views.value(name));
    view->setObjectName(name);
    d->file(name, view, true);
    return view;
}

jnxAbstractView *jnxAbstractViewFactory::view(const QString &name) const
{
    QMutexLocker lock(&d->mutex);
    return d->views.value(name).data();
}

void jnxAbstractViewFactory::remove(const QString &name)
{
    QMutexLocker lock(&d->mutex);
    d->release(name);
}

QStringList jnxAbstractViewFactory::viewTypes() const
{
    QMutexLocker lock(&d->mutex);
    return d->types.keys();
}

QStringList jnxAbstractViewFactory::viewNames() const
{
    QMutexLocker lock(&d->mutex);
    QStringList names;
    for (auto it = d->views.constBegin(); it != d->views.constEnd(); ++it)
        if (it.value())
            names << it.key();
    return names;
}

QList<jnxAbstractView *> jnxAbstractViewFactory::views() const
{
    QMutexLocker lock(&d->mutex);
    QList<jnxAbstractView *> result;
    for (const QPointer<jnxAbstractView> &view : d->views)
        if (view)
            result << view.data();
    return result;
}
