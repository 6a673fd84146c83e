/*
 * Keeps the widgets of a plot legend in two hashes that updateLegend() changes together: entries
 * leads from a plot item to its widgets, owners from a widget back to the item info its signals
 * pass on. updateWidget() stores the unbroken title as a property before fit() breaks it to the
 * width there is. Because fit() starts from that property, it can run again whenever breaking is
 * switched or the plot, watched through the filter that event() installs, is resized.
 */
#include "velorinPlotLegend.h"

#include <qwt_dyngrid_layout.h>
#include <qwt_legend_data.h>
#include <qwt_legend_label.h>
#include <qwt_painter.h>
#include <qwt_plot_item.h>
#include <qwt_text.h>

#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The label property that keeps an entry's title unbroken.
const char *const titleProperty = "velorinTitle";

// The widest line of text in those metrics.
int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// A checked entry is drawn pressed in: its lower and right edges take the
// light colours of its own palette, which must not vanish on a white plot.
void drawEdges(QwtLegendLabel *label)
{
    QPalette palette = label->palette();
    if (palette.color(QPalette::Light) == Qt::gray && palette.color(QPalette::Midlight) == Qt::lightGray)
        return;
    palette.setColor(QPalette::Light, Qt::gray);
    palette.setColor(QPalette::Midlight, Qt::lightGray);
    label->setPalette(palette);
}

// Null for item info that holds no plot item, and so too for the invalid QVariant that owners
// gives for an unknown widget.
const QwtPlotItem *plotItem(const QVariant &itemInfo)
{
    return itemInfo.canConvert<QwtPlotItem *>() ? itemInfo.value<QwtPlotItem *>() : nullptr;
}

} // namespace

velorinPlotLegend::velorinPlotLegend(QWidget *parent) : QwtLegend(parent) {}

velorinPlotLegend::~velorinPlotLegend() = default;

void velorinPlotLegend::setEntriesBroken(bool on)
{
    // Set first, as fit() reads it; switching it off puts the whole titles back.
    broken = on;
    fitAll();
}

QWidget *velorinPlotLegend::entryWidget(const QwtPlotItem *item) const
{
    return entries.value(item).value(0);
}

void velorinPlotLegend::showEdges() const
{
    for (QwtLegendLabel *label : contentsWidget()->findChildren<QwtLegendLabel *>())
        drawEdges(label);
}

// Matches the number of widgets to the pieces of data, then updates them all: with three widgets
// and one piece, the last two go and the first is reused.
void velorinPlotLegend::updateLegend(const QVariant &itemInfo, const QList<QwtLegendData> &data)
{
    const QwtPlotItem *item = plotItem(itemInfo);
    if (!item) {
        QwtLegend::updateLegend(itemInfo, data);
        return;
    }
    QList<QWidget *> widgets = entries.value(item);
    QLayout *layout = contentsWidget()->layout();
    while (widgets.size() > data.size()) {
        QWidget *widget = widgets.takeLast();
        // Forgotten before it is deleted: a signal it still sends finds no item info and is not
        // passed on.
        owners.remove(widget);
        // Taken out at its index: the look-up stops at the widget, where the
        // layout's own removal goes through every entry each time.
        if (const int index = layout ? layout->indexOf(widget) : -1; index >= 0) {
            // takeAt() gives up the layout item, which has to be deleted here; the widget is not
            // deleted with it.
            delete layout->takeAt(index);
            layout->invalidate();
        }
        // The change may come from the widget's own signal: deleted later.
        widget->hide();
        widget->deleteLater();
    }
    for (int i = widgets.size(); i < data.size(); ++i) {
        QWidget *widget = createWidget(data.at(i));
        if (auto *label = qobject_cast<QwtLegendLabel *>(widget)) {
            connect(label, &QwtLegendLabel::clicked, this, &velorinPlotLegend::entryClicked);
            connect(label, &QwtLegendLabel::checked, this, &velorinPlotLegend::entryChecked);
        }
        if (layout) {
            layout->addWidget(widget);
            if (layout->count() > 1)
                QWidget::setTabOrder(layout->itemAt(layout->count() - 2)->widget(), widget);
        }
        // Shown at once: a layout shows it later, when a replot has sized the legend already.
        if (isVisible())
            widget->setVisible(true);
        owners.insert(widget, itemInfo);
        widgets << widget;
    }
    // An item without widgets leaves the index, since isEmpty() goes by its keys alone.
    if (widgets.isEmpty())
        entries.remove(item);
    else
        entries.insert(item, widgets);
    for (int i = 0; i < data.size(); ++i)
        updateWidget(widgets.at(i), data.at(i));
}

bool velorinPlotLegend::isEmpty() const
{
    return entries.isEmpty();
}

void velorinPlotLegend::renderLegend(QPainter *painter, const QRectF &rect, bool fillBackground) const
{
    if (entries.isEmpty())
        return;
    if (fillBackground && (autoFillBackground() || testAttribute(Qt::WA_StyledBackground)))
        QwtPainter::drawBackgound(painter, rect, this);
    const auto *layout = qobject_cast<const QwtDynGridLayout *>(contentsWidget()->layout());
    if (!layout)
        return;
    const QMargins margins = contentsMargins();
    const QRect inside(QPoint(int(std::ceil(rect.left())) + margins.left(), int(std::ceil(rect.top())) + margins.top()),
                       QPoint(int(std::floor(rect.right())) - margins.right(),
                              int(std::floor(rect.bottom())) - margins.bottom()));
    const QList<QRect> places = layout->layoutItems(inside, layout->columnsForWidth(inside.width()));
    int place = 0;
    for (int i = 0; i < layout->count() && place < places.size(); ++i) {
        const QWidget *widget = layout->itemAt(i)->widget();
        if (!widget)
            continue;
        // Each clip is intersected with the one in force, so it has to be undone, or the second
        // entry would be cut to the first one's place.
        painter->save();
        painter->setClipRect(places.at(place), Qt::IntersectClip);
        renderItem(painter, widget, places.at(place), fillBackground);
        painter->restore();
        ++place;
    }
}

// Works through sender(), so it has to be called by a label's signal. The index emitted is the
// widget's place among those of its item: 1 for the second.
void velorinPlotLegend::entryClicked()
{
    auto *widget = qobject_cast<QWidget *>(sender());
    const QVariant itemInfo = owners.value(widget);
    if (const QwtPlotItem *item = plotItem(itemInfo))
        emit clicked(itemInfo, entries.value(item).indexOf(widget));
}

void velorinPlotLegend::entryChecked(bool on)
{
    auto *widget = qobject_cast<QWidget *>(sender());
    const QVariant itemInfo = owners.value(widget);
    if (const QwtPlotItem *item = plotItem(itemInfo))
        emit checked(itemInfo, on, entries.value(item).indexOf(widget));
}

bool velorinPlotLegend::eventFilter(QObject *watched, QEvent *event)
{
    // The plot has its new size already but has not handled the event yet, so the entries are
    // fitted before it lays out.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitAll();
    return QwtLegend::eventFilter(watched, event);
}

void velorinPlotLegend::updateWidget(QWidget *widget, const QwtLegendData &data)
{
    // The base class puts the whole title into the label, so the fit has to follow; fit() in turn
    // reads the property, which is set first.
    QwtLegend::updateWidget(widget, data);
    if (auto *label = qobject_cast<QwtLegendLabel *>(widget)) {
        label->setProperty(titleProperty, data.title().text());
        fit(label);
        drawEdges(label);
    }
}

bool velorinPlotLegend::event(QEvent *event)
{
    // The old parent is still in place at the first event and the new one at the second, so the
    // filter moves along with the legend.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    return QwtLegend::event(event);
}

void velorinPlotLegend::fitAll() const
{
    bool changed = false;
    // fit() stands before the || so that it runs for every label; behind it, it would be skipped
    // once one had changed.
    for (QwtLegendLabel *label : contentsWidget()->findChildren<QwtLegendLabel *>())
        changed = fit(label) || changed;
    if (changed && parentWidget())
        parentWidget()->updateGeometry();
}

bool velorinPlotLegend::fit(QwtLegendLabel *label) const
{
    const QString title = label->property(titleProperty).toString();
    QwtText text = label->text();
    const QFontMetrics metrics(text.usedFont(label->font()));
    // The room of the text: the plot's width (a legend wider than the canvas
    // spans the plot; one narrower only the canvas, which would keep broken an
    // entry that fits the plot) but the legend's margins and the entry's own
    // (its icon, spacing and margins).
    const QWidget *plot = parentWidget() ? parentWidget() : this;
    const QMargins margins = contentsWidget()->layout() ? contentsWidget()->layout()->contentsMargins() : QMargins();
    // What the label takes beside its text: a size hint of 130 with a widest line of 100 leaves
    // 30. A plot 300 wide, with margins of 5 and 5 and no frame, then has a room of 260.
    const int own = label->sizeHint().width() - widestLine(metrics, text.text());
    const int room = plot->contentsRect().width() - margins.left() - margins.right() - 2 * frameWidth() - own;
    QString lines = title;
    if (broken && room > 0 && metrics.horizontalAdvance(title) > room) {
        QStringList broke;
        QString line;
        for (const QString &word : title.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // Words fill a line while they fit: in a room of 100, words of 40 with blanks of 5 go
            // two to a line (85), as a third would need 130. A word wider than the room is not
            // split but gets a line of its own.
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
                broke << line;
                line = word;
            } else {
                line = longer;
            }
        }
        broke << line;
        lines = broke.join(QLatin1Char('\n'));
    }
    // Setting a text asks for a new layout, so an unchanged one is left alone.
    if (lines == text.text())
        return false;
    text.setText(lines);
    label->setText(text);
    return true;
}
