#include "velorinPlotLegend.h"

#include <qwt_legend_data.h>
#include <qwt_legend_label.h>
#include <qwt_text.h>

#include <QFontMetrics>
#include <QLayout>
#include <QResizeEvent>
#include <QStringList>

#include <algorithm>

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

} // namespace

velorinPlotLegend::velorinPlotLegend(QWidget *parent) : QwtLegend(parent) {}

velorinPlotLegend::~velorinPlotLegend() = default;

void velorinPlotLegend::setEntriesBroken(bool on)
{
    broken = on;
    for (QwtLegendLabel *label : contentsWidget()->findChildren<QwtLegendLabel *>())
        fit(label);
}

void velorinPlotLegend::updateWidget(QWidget *widget, const QwtLegendData &data)
{
    QwtLegend::updateWidget(widget, data);
    if (auto *label = qobject_cast<QwtLegendLabel *>(widget)) {
        label->setProperty(titleProperty, data.title().text());
        fit(label);
    }
}

void velorinPlotLegend::resizeEvent(QResizeEvent *event)
{
    QwtLegend::resizeEvent(event);
    if (broken && event->size().width() != event->oldSize().width())
        for (QwtLegendLabel *label : contentsWidget()->findChildren<QwtLegendLabel *>())
            fit(label);
}

void velorinPlotLegend::fit(QwtLegendLabel *label) const
{
    const QString title = label->property(titleProperty).toString();
    QwtText text = label->text();
    const QFontMetrics metrics(text.usedFont(label->font()));
    // The room of the text: the legend's width but its margins and the
    // entry's own (its icon, spacing and margins).
    const QMargins margins = contentsWidget()->layout() ? contentsWidget()->layout()->contentsMargins() : QMargins();
    const int own = label->sizeHint().width() - widestLine(metrics, text.text());
    const int room = contentsRect().width() - margins.left() - margins.right() - 2 * frameWidth() - own;
    QString lines = title;
    if (broken && room > 0 && metrics.horizontalAdvance(title) > room) {
        QStringList broke;
        QString line;
        for (const QString &word : title.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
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
    if (lines == text.text())
        return;
    text.setText(lines);
    label->setText(text);
}
