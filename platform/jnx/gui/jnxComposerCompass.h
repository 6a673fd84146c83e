#pragma once

#include <QGraphicsView>

class jnxComposerCompassPrivate;
class jnxComposerView;

// Overview of a composer view: the view's whole drawing scaled to fit, with
// the part the view shows outlined. Clicking or dragging in the overview
// centres the view on that point.
class jnxComposerCompass : public QGraphicsView
{
    Q_OBJECT

public:
    explicit jnxComposerCompass(QWidget *parent = nullptr);
    ~jnxComposerCompass() override;

    // Follows view (null follows none); the compass does not own it.
    void setView(jnxComposerView *view);
    jnxComposerView *view() const;
    // The part of the drawing the view shows, in drawing coordinates.
    QRectF visibleRect() const;

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    jnxComposerCompassPrivate *d;
};
