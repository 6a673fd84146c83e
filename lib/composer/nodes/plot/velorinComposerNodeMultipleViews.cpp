/*
 * Collects the views on one input port into a container view. The constructor registers the ports
 * and no emitter, so the node passes nothing on; onRun() checks that there are views, obtains the
 * container, sets its title if one is given and adds the views one by one.
 */
#include "velorinComposerNodeMultipleViews.h"
#include "velorinComposerNodeCommon.h"
#include "velorinComposerNodePlotSupport.h"

#include <velorinMultipleViews.h>

class velorinComposerNodeMultipleViewsPrivate
{
public:
    jnxComposerTransmitterReceiver<QString> title;
    jnxComposerTransmitterReceiver<jnxAbstractView> views;
    jnxComposerTransmitterReceiver<QString> viewName;
    velorinMultipleViews *container = nullptr;
};

velorinComposerNodeMultipleViews::velorinComposerNodeMultipleViews() : d(new velorinComposerNodeMultipleViewsPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->title, &d->views, &d->viewName}, {&d->views}, {});
}

velorinComposerNodeMultipleViews::~velorinComposerNodeMultipleViews()
{
    // The container and the views added to it are not deleted here.
    delete d;
}

QString velorinComposerNodeMultipleViews::type() const
{
    return QStringLiteral("velorinMultipleViews");
}

QString velorinComposerNodeMultipleViews::titleHint() const
{
    return QStringLiteral("Multiple views");
}

QString velorinComposerNodeMultipleViews::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Title", "Views", "Object view name"},
                                            jnxComposerNodeLeafView::inputLabelHint(port));
}

bool velorinComposerNodeMultipleViews::isAbstractView() const
{
    return true;
}

QString velorinComposerNodeMultipleViews::abstractViewType() const
{
    return QStringLiteral("velorinMultipleViews");
}

void velorinComposerNodeMultipleViews::onRun()
{
    using C = velorinComposerNodeCommon;
    using S = velorinComposerNodePlotSupport;
    // Checked before the container is looked up, so a run without views does not touch it.
    if (d->views.isEmpty())
        return C::log(C::Warning, "no views specified in MultipleViews node!");
    velorinMultipleViews *container = S::target(this, d->container, d->viewName);
    if (!container)
        return C::log(C::Warning, "no implementation specified in MultipleViews node!");
    if (!d->title.isEmpty())
        container->setTitle(S::text(d->title));
    // Null entries are skipped, and so is the container itself, which must not become its own
    // child: from A, null, the container and B, only A and B are added. Nothing is removed first,
    // so views added by earlier runs are not cleared here.
    for (jnxAbstractView *view : d->views.allData())
        if (view && view != container)
            container->addView(view);
}
