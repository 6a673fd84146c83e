/*
 * Shows several views as one: a title bar above a grid in which each added view has a frame
 * holding its widget. The list of views and the grid must keep the same order, because an index in
 * one is used in the other. The views are not deleted here; their widgets are taken out of the
 * frames before the frames go, and a view destroyed elsewhere is dropped through its destroyed
 * signal. Colour changes go through updateColors(), which also updates the contained views.
 */
#include "velorinMultipleViews.h"

#include "velorinExporter.h"
#include "velorinMultipleViewsTitle.h"
#include "velorinPlotGrid.h"

#include "jnxAbstractViewFactory.h"

#include <QFrame>
#include <QVBoxLayout>

class velorinMultipleViewsPrivate : public QWidget
{
public:
    // Runs before the QWidget base destructor deletes the child widgets, so the grid still exists
    // and the views' widgets escape that deletion.
    ~velorinMultipleViewsPrivate() override { releaseViewWidgets(); }

    // Takes the hosted view widget out of a frame, so that deleting the frame
    // never deletes a view's widget.
    static void releaseViewWidget(QWidget *frame)
    {
        // Direct children only: a view's widget must leave the frame whole, with its own inner
        // widgets still inside it.
        const auto hosted = frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *viewWidget : hosted)
            viewWidget->setParent(nullptr);
    }

    void releaseViewWidgets()
    {
        for (int i = 0; i < grid->numberOfWidgets(); ++i)
            releaseViewWidget(grid->widget(i));
    }

    // A contained view that is destroyed leaves the list, and its frame the grid.
    void forgetView(QObject *view)
    {
        // The view is already being destroyed, so the pointer is only compared and must not be
        // dereferenced.
        const int index = views.indexOf(static_cast<jnxAbstractView *>(view));
        if (index < 0)
            return;
        views.removeAt(index);
        // The index found in the list still fits the grid, because the frame has not been removed
        // yet.
        QWidget *frame = grid->widget(index);
        releaseViewWidget(frame);
        grid->removeWidget(frame);
    }

    velorinPlotGrid *grid = nullptr;
    velorinMultipleViewsTitle *titleBar = nullptr;
    QColor backgroundColor;
    QColor foregroundColor;
    QColor borderColor;
    QList<jnxAbstractView *> views;
};

velorinMultipleViews::velorinMultipleViews() : jnxAbstractView(nullptr), d(new velorinMultipleViewsPrivate)
{
    d->titleBar = new velorinMultipleViewsTitle(d);
    d->titleBar->setFixedHeight(100);
    // Made without a parent; adding it to the layout below hands it to d, which then deletes it.
    d->grid = new velorinPlotGrid(1, nullptr);
    d->backgroundColor = Qt::white;
    d->foregroundColor = Qt::black;
    d->borderColor = Qt::lightGray;

    auto *layout = new QVBoxLayout(d);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->titleBar);
    layout->addWidget(d->grid);

    setTitle(QString());
    setTitleSize(24);
    updateColors();
}

velorinMultipleViews::~velorinMultipleViews()
{
    // d is also the context of the destroyed connections, so they end here and a view that
    // outlives this object no longer calls into it.
    delete d;
}

jnxAbstractView *createMultipleViews()
{
    return new velorinMultipleViews;
}

bool velorinMultipleViews::registered()
{
    // The type name is the string that identifier() returns; keep the two equal.
    return jnxAbstractViewFactory::instance()->registerViewType("velorinMultipleViews", createMultipleViews,
                                                                "velorinMultipleViews");
}

QString velorinMultipleViews::identifier() const
{
    return "velorinMultipleViews";
}

QWidget *velorinMultipleViews::widget()
{
    return d;
}

void velorinMultipleViews::addView(jnxAbstractView *view)
{
    if (!view)
        return;
    d->views << view;
    // clear() disconnects by this same receiver, d, so the context argument must stay as it is.
    connect(view, &QObject::destroyed, d, [this](QObject *destroyed) { d->forgetView(destroyed); });

    auto *frame = new QFrame;
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A view without a widget still gets its empty frame, otherwise the positions of list and grid
    // would no longer agree.
    if (view->widget())
        layout->addWidget(view->widget());

    d->grid->addWidget(frame);
    // The second view brings borders for the first frame too, so the styles of all frames are set
    // again.
    updateColors();
    noteDrawn();
}

QList<jnxAbstractView *> &velorinMultipleViews::views()
{
    // Meant for access to the views; entries added or removed through this reference get or lose
    // no frame, which addView() and clear() take care of.
    return d->views;
}

QList<jnxAbstractView *> velorinMultipleViews::views() const
{
    return d->views;
}

void velorinMultipleViews::setNumberOfColumnsOfViews(int columns)
{
    d->grid->setNumberOfColumns(columns);
}

void velorinMultipleViews::setTitle(const QString &title)
{
    d->titleBar->setText(title);
}

QString velorinMultipleViews::title() const
{
    return d->titleBar->text();
}

void velorinMultipleViews::setTitleSize(const int &size)
{
    d->titleBar->setTextSize(size);
}

int velorinMultipleViews::titleSize() const
{
    return d->titleBar->textSize();
}

void velorinMultipleViews::setBackgroundColor(const QColor &color)
{
    d->backgroundColor = color;
    // The title bar keeps colours of its own and has to be told separately.
    d->titleBar->setBackgroundColor(color);
    updateColors();
}

void velorinMultipleViews::setForegroundColor(const QColor &color)
{
    d->foregroundColor = color;
    d->titleBar->setForegroundColor(color);
    updateColors();
}

void velorinMultipleViews::setBorderColor(const QColor &color)
{
    d->borderColor = color;
    updateColors();
}

const QColor &velorinMultipleViews::backgroundColor() const
{
    return d->backgroundColor;
}

const QColor &velorinMultipleViews::foregroundColor() const
{
    return d->foregroundColor;
}

const QColor &velorinMultipleViews::borderColor() const
{
    return d->borderColor;
}

void velorinMultipleViews::updateColors()
{
    d->setStyleSheet("background: " + d->backgroundColor.name() + "; color: " + d->foregroundColor.name() + ";");
    // Borders separate neighbours, so they are set only from two views on.
    if (d->views.size() >= 2) {
        const QString frameStyle = "border: 2px solid " + d->borderColor.name() + "; border-radius: 4px; padding: 0px;";
        for (int i = 0; i < d->views.size(); ++i) {
            if (QWidget *frame = d->grid->widget(i))
                frame->setStyleSheet(frameStyle);
        }
    }
    // This is the class's own update(), which passes the call on to the contained views.
    update();
}

void velorinMultipleViews::setStyleSheet(const QString &styleSheet)
{
    // Replaces the sheet written by updateColors(), and is itself replaced by the next colour
    // change or added view.
    d->setStyleSheet(styleSheet);
}

void velorinMultipleViews::clear()
{
    // The views live on after this. Without the disconnect, a view added again later would be
    // connected twice.
    for (jnxAbstractView *view : qAsConst(d->views))
        disconnect(view, &QObject::destroyed, d, nullptr);
    // Must precede the removal of the frames, which would otherwise still hold the views' widgets.
    d->releaseViewWidgets();
    d->grid->removeAllWidgets();
    d->views.clear();
    noteDrawn();
}

void velorinMultipleViews::update()
{
    for (jnxAbstractView *view : qAsConst(d->views))
        view->update();
}

void velorinMultipleViews::onExport()
{
    if (!d->isVisible())
        return;
    // Passing d puts the title bar and all frames into one picture.
    velorinExporter::exportWidgetAsImagWithDialog(d);
}
