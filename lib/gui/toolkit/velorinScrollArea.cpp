#include "velorinScrollArea.h"

#include "velorinColumnLayout.h"

#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

const char *const velorinScrollArea::partProperty = "moreBelowPart";

class velorinScrollAreaPrivate
{
public:
    QLabel *moreBelow = nullptr;
    // Set while the line is placed.
    bool placing = false;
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

QStringList velorinScrollArea::titlesBelow(int bottom) const
{
    if (!widget())
        return {};
    // The boxes in the order they stand, top to bottom, then left to right.
    // A box inside one named already is part of it.
    QMap<QPair<int, int>, const QGroupBox *> below;
    for (const QGroupBox *box : widget()->findChildren<QGroupBox *>()) {
        const QPoint top = box->mapTo(viewport(), QPoint(0, 0));
        if (box->isVisibleTo(widget()) && !box->title().isEmpty() && top.y() + box->height() > bottom)
            below.insert({top.y(), top.x()}, box);
    }
    QStringList titles;
    for (const QGroupBox *box : qAsConst(below)) {
        bool inner = false;
        for (const QGroupBox *outer : qAsConst(below))
            inner = inner || (outer != box && outer->isAncestorOf(box));
        const QString part = box->property(partProperty).toString();
        const QString title = part.isEmpty() ? box->title() : part;
        if (!inner && !titles.contains(title))
            titles << title;
    }
    return titles;
}

void velorinScrollArea::updateMoreBelow()
{
    // Placing the line changes the viewport, whose signals come back here.
    if (d->placing)
        return;
    const QScopedValueRollback<bool> placing(d->placing, true);
    // Whether a box ends below is judged on the whole room, the line's
    // included, lest the line's own room keep it shown. The line then takes
    // its room from the viewport, which may hide more boxes: named again
    // until the line holds what it leaves visible.
    QStringList titles = titlesBelow(viewport()->height() + viewportMargins().bottom());
    for (int pass = 0; pass < 3 && !titles.isEmpty(); ++pass) {
        d->moreBelow->setText(tr("More below: %1").arg(titles.join(QStringLiteral(", "))));
        setViewportMargins(0, 0, 0, d->moreBelow->heightForWidth(contentsRect().width()));
        const QStringList now = titlesBelow(viewport()->height());
        if (now == titles)
            break;
        titles = now;
    }
    if (titles.isEmpty()) {
        setViewportMargins(0, 0, 0, 0);
        d->moreBelow->hide();
        return;
    }
    const QRect room = contentsRect();
    const int height = d->moreBelow->heightForWidth(room.width());
    d->moreBelow->setGeometry(room.x(), room.bottom() + 1 - height, room.width(), height);
    d->moreBelow->show();
    d->moreBelow->raise();
}
