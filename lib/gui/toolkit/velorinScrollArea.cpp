#include "velorinScrollArea.h"

#include "velorinColumnLayout.h"

#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

class velorinScrollAreaPrivate
{
public:
    QLabel *moreBelow = nullptr;
};

velorinScrollArea::velorinScrollArea(QWidget *parent) : QScrollArea(parent), d(new velorinScrollAreaPrivate)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(0, 0, 0, 0);
    setWidgetResizable(true);

    d->moreBelow = new QLabel(this);
    d->moreBelow->setObjectName(QStringLiteral("moreBelow"));
    d->moreBelow->setAutoFillBackground(true);
    d->moreBelow->setWordWrap(true);
    d->moreBelow->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &velorinScrollArea::updateMoreBelow);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &velorinScrollArea::updateMoreBelow);
}

velorinScrollArea::~velorinScrollArea()
{
    delete d;
}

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
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // Once the widget has its new layout.
        QTimer::singleShot(0, this, &velorinScrollArea::updateMoreBelow);
    }
    return QScrollArea::viewportEvent(event);
}

void velorinScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (event->size().height() != event->oldSize().height())
        updateGeometry();
    updateMoreBelow();
}

void velorinScrollArea::updateMoreBelow()
{
    // The boxes in the order they stand, top to bottom, then left to right.
    QMap<QPair<int, int>, QString> below;
    if (widget() && verticalScrollBar()->isVisible()) {
        const int bottom = viewport()->height();
        for (const QGroupBox *box : widget()->findChildren<QGroupBox *>()) {
            const QPoint top = box->mapTo(viewport(), QPoint(0, 0));
            if (box->isVisibleTo(widget()) && !box->title().isEmpty() && top.y() + box->height() > bottom)
                below.insert({top.y(), top.x()}, box->title());
        }
    }
    QStringList titles;
    for (const QString &title : qAsConst(below))
        if (!titles.contains(title))
            titles << title;
    if (titles.isEmpty()) {
        d->moreBelow->hide();
        return;
    }
    d->moreBelow->setText(tr("More below: %1").arg(titles.join(QStringLiteral(", "))));
    const int width = viewport()->width();
    const int height = d->moreBelow->heightForWidth(width);
    d->moreBelow->setGeometry(viewport()->x(), viewport()->geometry().bottom() + 1 - height, width, height);
    d->moreBelow->show();
    d->moreBelow->raise();
}
