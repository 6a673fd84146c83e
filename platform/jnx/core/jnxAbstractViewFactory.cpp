#include "jnxAbstractViewFactory.h"

#include "jnxAbstractView.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

class jnxAbstractViewFactoryPrivate
{
public:
    struct Entry
    {
        jnxAbstractViewFactory::jnxViewCreator creator = nullptr;
        QString type;
    };
    mutable QMutex mutex;
    QMap<QString, Entry> types;
    QMap<QString, QPointer<jnxAbstractView>> views;
};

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
    jnxViewCreator creator = nullptr;
    {
        QMutexLocker lock(&d->mutex);
        creator = d->types.value(identifier).creator;
    }
    if (!creator)
        return nullptr;
    jnxAbstractView *view = creator();
    if (!view)
        return nullptr;
    view->setObjectName(name);
    if (!name.isEmpty()) {
        QMutexLocker lock(&d->mutex);
        d->views.insert(name, view);
    }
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
    d->views.remove(name);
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
