/*
 * Creates the view of the chosen implementation on demand and remembers which name it was made
 * for. Setting a new name does nothing by itself; the next view() call notices the difference and
 * asks the factory for another view.
 */
#include "jnxComposerNodeLeafView.h"

#include "jnxAbstractView.h"
#include "jnxAbstractViewFactory.h"

#include <QPointer>

class jnxComposerNodeLeafViewPrivate
{
public:
    QString implementation;
    QString created;
    bool hasCreated = false;
    // Becomes null by itself when the view is destroyed elsewhere; view() then returns null until
    // the choice changes.
    QPointer<jnxAbstractView> view;
};

jnxComposerNodeLeafView::jnxComposerNodeLeafView() : d(new jnxComposerNodeLeafViewPrivate) {}

jnxComposerNodeLeafView::~jnxComposerNodeLeafView()
{
    delete d;
}

bool jnxComposerNodeLeafView::isAbstractView() const
{
    return true;
}

QString jnxComposerNodeLeafView::abstractViewType() const
{
    return type();
}

bool jnxComposerNodeLeafView::queuesRun() const
{
    return true;
}

QString jnxComposerNodeLeafView::implementation() const
{
    return d->implementation;
}

void jnxComposerNodeLeafView::setImplementation(const QString &implementation)
{
    d->implementation = implementation;
}

bool jnxComposerNodeLeafView::implementationHasChanged() const
{
    return !d->hasCreated || d->created != d->implementation;
}

jnxAbstractView *jnxComposerNodeLeafView::view()
{
    if (implementationHasChanged()) {
        // The former view is only let go, not deleted, because the factory owns it.
        d->view = d->implementation.isEmpty()
            ? nullptr : jnxAbstractViewFactory::instance()->createUnique(d->implementation);
        d->created = d->implementation;
        d->hasCreated = true;
    }
    return d->view.data();
}
