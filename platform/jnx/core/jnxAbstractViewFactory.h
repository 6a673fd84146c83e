#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class jnxAbstractView;

// The one view factory. View types are registered by identifier; create()
// makes a view of a type and files it under a name (its object name), view()
// finds it again. A destroyed view leaves the filing by itself. Creating a
// view under a name already in use files the new view under it (the older
// view lives on, unfiled). Views made by create() belong to the caller;
// views made by createUnique() belong to the factory, which releases one
// (deleteLater) when its name is removed or filed anew. Thread-safe.
class jnxAbstractViewFactory
{
public:
    typedef jnxAbstractView *(*jnxViewCreator)();

    static jnxAbstractViewFactory *instance();

    // False when the identifier is already registered or the function is null.
    bool registerViewType(const QString &identifier, jnxViewCreator creator, const QString &type);

    // A new view of the registered identifier, named and filed under name;
    // null for an unknown identifier. The caller owns the view.
    jnxAbstractView *create(const QString &identifier, const QString &name = QString());
    // A new view of the registered identifier, filed under a name no filed
    // view carries (the identifier, a blank and a number); null for an
    // unknown identifier. The factory owns the view.
    jnxAbstractView *createUnique(const QString &identifier);
    // The view filed under name, or null.
    jnxAbstractView *view(const QString &name) const;
    // Unfiles the view of that name; the factory releases it when it owns it,
    // otherwise the view itself is left alone.
    void remove(const QString &name);

    QStringList viewTypes() const;
    // Names of the filed views, sorted.
    QStringList viewNames() const;
    QList<jnxAbstractView *> views() const;

private:
    jnxAbstractViewFactory();
    ~jnxAbstractViewFactory();
    class jnxAbstractViewFactoryPrivate *d;
};
