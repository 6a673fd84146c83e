#include "velorinScrollArea.h"

#include "velorinColumnLayout.h"

#include <QResizeEvent>
#include <QScrollBar>

velorinScrollArea::velorinScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(0, 0, 0, 0);
    setWidgetResizable(true);
}

velorinScrollArea::~velorinScrollArea() = default;

QSize velorinScrollArea::sizeHint() const
{
    int preferred = widget() ? widget()->sizeHint().width() : 0;
    // Columns fill the height the area has.
    if (auto *columns = qobject_cast<velorinColumnLayout *>(widget() ? widget()->layout() : nullptr))
        preferred = columns->widthForHeight(viewport()->height());
    return QSize(widthFor(preferred), QScrollArea::sizeHint().height());
}

QSize velorinScrollArea::minimumSizeHint() const
{
    return QSize(widthFor(widget() ? widget()->minimumSizeHint().width() : 0),
                 QScrollArea::minimumSizeHint().height());
}

int velorinScrollArea::widthFor(int widgetWidth) const
{
    const bool scrollBar = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    return widgetWidth + (scrollBar ? verticalScrollBar()->sizeHint().width() : 0) + 2 * frameWidth();
}

bool velorinScrollArea::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::viewportEvent(event);
}

void velorinScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (event->size().height() != event->oldSize().height())
        updateGeometry();
}
