/*
 * Borrows a view's widget from its place in the window and puts it back later. A drop or a direct
 * call goes through showView(), which looks the view up by name, returns the widget now shown,
 * then takes the new one. borrow() records parent, layout, position and visibility, and giveBack()
 * replays that record and clears it. The record uses guarded pointers, because view, widget and
 * former home can each be destroyed while the widget is on loan.
 */
#include "jnxViewLayout.h"

#include "jnxAbstractView.h"
#include "jnxAbstractViewFactory.h"
#include "jnxViewList.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QMimeData>
#include <QPointer>

namespace {
// The room around the view shown, in pixels.
const int margin = 4;
}

class jnxViewLayoutPrivate
{
public:
    // The view filed under name, when it has a widget that the area can show
    // (not the area itself nor one holding it).
    static jnxAbstractView *showableView(const QString &name, const QWidget *area);
    // The view named by a drag of a view list entry, when the area can show it.
    static jnxAbstractView *droppedView(const QMimeData *data, const QWidget *area);
    // The layout, among layout and the layouts nested in it, that holds widget.
    static QLayout *layoutHolding(QLayout *layout, QWidget *widget);

    void borrow(jnxAbstractView *shown);
    void giveBack();

    QVBoxLayout *box = nullptr;
    QPointer<jnxAbstractView> view;
    QPointer<QWidget> widget;
    // Where the widget came from.
    QPointer<QWidget> home;
    QPointer<QLayout> homeLayout;
    // Position in homeLayout, or -1 without one. The row, column and span fields below have a
    // meaning only when homeLayout is a grid.
    int index = -1;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    bool hidden = true;
};

jnxAbstractView *jnxViewLayoutPrivate::showableView(const QString &name, const QWidget *area)
{
    jnxAbstractView *view = jnxAbstractViewFactory::instance()->view(name);
    // A widget cannot be placed inside itself or its own descendant. isAncestorOf() is false for
    // the widget itself, hence the separate comparison with area.
    if (!view || !view->widget() || view->widget() == area || view->widget()->isAncestorOf(area))
        return nullptr;
    return view;
}

jnxAbstractView *jnxViewLayoutPrivate::droppedView(const QMimeData *data, const QWidget *area)
{
    if (!data || !data->hasFormat(jnxViewList::mimeType()))
        return nullptr;
    return showableView(QString::fromUtf8(data->data(jnxViewList::mimeType())), area);
}

QLayout *jnxViewLayoutPrivate::layoutHolding(QLayout *layout, QWidget *widget)
{
    if (!layout)
        return nullptr;
    // indexOf() sees only the layout's direct items, so nested layouts are searched depth first
    // below. Items that are widgets or spacers give a null layout, which ends the recursion.
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *inner = layoutHolding(layout->itemAt(i)->layout(), widget))
            return inner;
    }
    return nullptr;
}

// Everything about the old place must be read before box->addWidget(), which reparents the widget
// and takes it out of its former layout. Any earlier loan must have been given back, as its record
// is overwritten here.
void jnxViewLayoutPrivate::borrow(jnxAbstractView *shown)
{
    view = shown;
    widget = shown->widget();
    home = widget->parentWidget();
    homeLayout = home ? layoutHolding(home->layout(), widget) : nullptr;
    index = homeLayout ? homeLayout->indexOf(widget) : -1;
    if (auto *grid = qobject_cast<QGridLayout *>(homeLayout.data()))
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    hidden = widget->isHidden();
    box->addWidget(widget);
    widget->show();
}

// Does no more than clear the record when the widget is already gone, so calling it with nothing
// on loan is harmless.
void jnxViewLayoutPrivate::giveBack()
{
    if (widget) {
        box->removeWidget(widget);
        // With home destroyed this is a null parent; homeLayout is then null too if it went with
        // its parent, and no layout branch runs.
        widget->setParent(home);
        if (auto *grid = qobject_cast<QGridLayout *>(homeLayout.data()))
            grid->addWidget(widget, row, column, rowSpan, columnSpan);
        else if (auto *line = qobject_cast<QBoxLayout *>(homeLayout.data()))
            line->insertWidget(qMin(index, line->count()), widget);
        else if (homeLayout)
            homeLayout->addWidget(widget);
        widget->setVisible(!hidden);
    }
    view = nullptr;
    widget = nullptr;
    home = nullptr;
    homeLayout = nullptr;
}

jnxViewLayout::jnxViewLayout(QWidget *parent) : QFrame(parent), d(new jnxViewLayoutPrivate)
{
    d->box = new QVBoxLayout(this);
    // A view shown keeps its legend and edges off the area's border.
    d->box->setContentsMargins(margin, margin, margin, margin);
    d->box->setSpacing(0);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

jnxViewLayout::~jnxViewLayout()
{
    // Must come before the base destructor, which deletes child widgets and would take the
    // borrowed one with them.
    d->giveBack();
    delete d;
}

jnxAbstractView *jnxViewLayout::view() const
{
    return d->view;
}

void jnxViewLayout::dragEnterEvent(QDragEnterEvent *event)
{
    if (jnxViewLayoutPrivate::droppedView(event->mimeData(), this))
        event->acceptProposedAction();
}

// Applies the same test as on entry, so the drag stays accepted only while its view can be shown.
void jnxViewLayout::dragMoveEvent(QDragMoveEvent *event)
{
    if (jnxViewLayoutPrivate::droppedView(event->mimeData(), this))
        event->acceptProposedAction();
}

void jnxViewLayout::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data && data->hasFormat(jnxViewList::mimeType())
        && showView(QString::fromUtf8(data->data(jnxViewList::mimeType()))))
        event->acceptProposedAction();
}

bool jnxViewLayout::showView(const QString &name)
{
    jnxAbstractView *view = jnxViewLayoutPrivate::showableView(name, this);
    if (!view)
        return false;
    if (view == d->view)
        return true;
    // Without this, the later destruction of the previous view would call giveBack() and empty the
    // area of the view shown now.
    if (d->view)
        disconnect(d->view, &QObject::destroyed, this, nullptr);
    d->giveBack();
    d->borrow(view);
    // Returns the widget if it outlives its view; otherwise just clears the record.
    connect(view, &QObject::destroyed, this, [this]() { d->giveBack(); });
    return true;
}
