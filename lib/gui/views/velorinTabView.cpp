/*
 * Builds the common frame of the result tabs: a grid view filling the whole area, and the cells
 * put into it. Derived classes first create views by name, which registers the view types on first
 * use, and then pass them to addViews(). Each view is from then on reachable by object name
 * through views() and, with its settings pane, by place through viewLayout().
 */
#include "velorinTabView.h"

#include "velorinGridView.h"
#include "velorinViewLayout.h"

#include <jnxAbstractViewFactory.h>
#include <velorinChartView.h>
#include <velorinMultipleViews.h>
#include <velorinPlot3DView.h>
#include <velorinPlotView.h>

#include <QVBoxLayout>

class velorinTabViewPrivate
{
public:
    velorinGridView *gridView = nullptr;
    QList<velorinViewLayout *> layouts;
    QMap<QString, jnxAbstractView *> views;
};

velorinTabView::velorinTabView(QWidget *parent) : QFrame(parent), d(new velorinTabViewPrivate)
{
    d->gridView = new velorinGridView(nullptr);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->gridView);

    // The two signals run in opposite directions: the grid reports its state outwards, and the
    // tab's export request goes in, to the grid's overload without arguments.
    connect(d->gridView, &velorinGridView::showAreaData, this, &velorinTabView::showAreaData);
    connect(this, &velorinTabView::exportGraphs, d->gridView, QOverload<>::of(&velorinGridView::exportView));
}

velorinTabView::~velorinTabView()
{
    delete d;
}

const QMap<QString, jnxAbstractView *> &velorinTabView::views() const
{
    return d->views;
}

void velorinTabView::updateViewLayout()
{
    for (velorinViewLayout *layout : qAsConst(d->layouts))
        layout->updateView();
}

void velorinTabView::addViews(const QList<jnxAbstractView *> &views)
{
    QList<velorinViewLayout *> layouts;
    for (jnxAbstractView *view : views) {
        view->setParent(this);
        auto *layout = new velorinViewLayout(nullptr);
        layout->setView(view);
        // The map holds one entry per name: a second view of the same name replaces the first
        // here, though both get a cell.
        d->views.insert(view->objectName(), layout->view());
        layouts << layout;
    }
    for (velorinViewLayout *layout : qAsConst(layouts))
        d->gridView->addViewLayout(layout);
    // Appended, so a second call continues the place numbers of the first.
    d->layouts += layouts;
}

velorinGridView *velorinTabView::gridView() const
{
    return d->gridView;
}

velorinViewLayout *velorinTabView::viewLayout(int place) const
{
    // A place outside the list gives null.
    return d->layouts.value(place);
}

jnxAbstractView *velorinTabView::createViewOfType(const QString &type, const QString &name)
{
    // The initializer of a local static runs on the first call alone, so the types are known to
    // the factory before it creates a view by class name.
    static const bool registered = [] {
        velorinPlotView::registered();
        velorinPlot3DView::registered();
        velorinChartView::registered();
        velorinMultipleViews::registered();
        return true;
    }();
    Q_UNUSED(registered)
    return jnxAbstractViewFactory::instance()->create(type, name);
}
