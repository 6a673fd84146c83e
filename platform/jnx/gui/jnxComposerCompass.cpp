/*
 * Shows the scene of another view, scaled to fit, and outlines the part that view has in sight.
 * Scroll bar signals of the followed view trigger a repaint, and drawForeground() then works out
 * the outline afresh from visibleRect(). Mouse presses and drags go the other way: they centre the
 * followed view, whose scroll bars in turn move the outline.
 */
#include "jnxComposerCompass.h"

#include "jnxComposerView.h"

#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

class jnxComposerCompassPrivate
{
public:
    // Becomes null when the view is deleted, so each use tests it first.
    QPointer<jnxComposerView> view;
    QList<QMetaObject::Connection> connections;
};

jnxComposerCompass::jnxComposerCompass(QWidget *parent) : QGraphicsView(parent), d(new jnxComposerCompassPrivate)
{
    // Mouse events do not reach the scene's items from here; a press only moves the view.
    setInteractive(false);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(60, 60);
}

jnxComposerCompass::~jnxComposerCompass()
{
    delete d;
}

void jnxComposerCompass::setView(jnxComposerView *view)
{
    // The slots are lambdas, which can be disconnected one by one only through the stored handles.
    for (const QMetaObject::Connection &connection : qAsConst(d->connections))
        disconnect(connection);
    d->connections.clear();
    d->view = view;
    // The scene is read here alone: a view given another scene later has to be set again.
    setScene(view ? view->scene() : nullptr);
    if (view) {
        auto outline = [this] { viewport()->update(); };
        for (QScrollBar *bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
            d->connections << connect(bar, &QScrollBar::valueChanged, this, outline);
            d->connections << connect(bar, &QScrollBar::rangeChanged, this, outline);
        }
        d->connections << connect(view->scene(), &QGraphicsScene::sceneRectChanged, this,
                                  [this](const QRectF &rect) { fitInView(rect, Qt::KeepAspectRatio); });
        fitInView(sceneRect(), Qt::KeepAspectRatio);
    }
    viewport()->update();
}

jnxComposerView *jnxComposerCompass::view() const
{
    return d->view;
}

QRectF jnxComposerCompass::visibleRect() const
{
    if (!d->view)
        return QRectF();
    // The mapped viewport is a polygon, as a view may be rotated; its bounding rectangle is what
    // gets outlined.
    return d->view->mapToScene(d->view->viewport()->rect()).boundingRect();
}

void jnxComposerCompass::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    const QRectF visible = visibleRect();
    if (visible.isEmpty())
        return;
    painter->save();
    // A pen of width 0 is cosmetic: one pixel wide however far the drawing is scaled down.
    painter->setPen(QPen(QColor(214, 60, 20), 0));
    painter->setBrush(QColor(214, 60, 20, 30));
    painter->drawRect(visible);
    painter->restore();
}

void jnxComposerCompass::mousePressEvent(QMouseEvent *event)
{
    if (d->view && event->button() == Qt::LeftButton)
        d->view->centerOn(mapToScene(event->pos()));
    QGraphicsView::mousePressEvent(event);
}

void jnxComposerCompass::mouseMoveEvent(QMouseEvent *event)
{
    if (d->view && (event->buttons() & Qt::LeftButton))
        d->view->centerOn(mapToScene(event->pos()));
    QGraphicsView::mouseMoveEvent(event);
}

void jnxComposerCompass::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}
