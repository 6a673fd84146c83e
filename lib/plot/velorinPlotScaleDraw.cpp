/*
 * Thins out the labels of a crowded plot axis and leaves its ticks alone. draw() works out the
 * labelled ticks for the painter's font, then has Qwt draw the scale, whose calls of drawLabel()
 * let through just the values in that list.
 */
#include "velorinPlotScaleDraw.h"

#include "velorinAxisNumberFormat.h"

#include <qwt_scale_map.h>
#include <qwt_text.h>

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

velorinPlotScaleDraw::velorinPlotScaleDraw() = default;

velorinPlotScaleDraw::~velorinPlotScaleDraw() = default;

QwtText velorinPlotScaleDraw::label(double value) const
{
    return QwtText(velorinAxisNumberFormat(scaleDiv().ticks(QwtScaleDiv::MajorTick).toVector()).text(value));
}

QList<double> velorinPlotScaleDraw::labelledTicks(const QFont &font) const
{
    QList<double> ticks;
    for (double value : scaleDiv().ticks(QwtScaleDiv::MajorTick))
        if (scaleDiv().contains(value))
            ticks << value;
    if (ticks.size() < 2)
        return ticks;

    // Labels are centred on their ticks: two clear each other when their
    // distance exceeds the mean of their lengths along the axis plus a gap
    // of one character (half a line on a vertical axis).
    const bool horizontal = orientation() == Qt::Horizontal;
    const QFontMetricsF metrics(font);
    const double gap = horizontal ? metrics.averageCharWidth() : metrics.height() / 2;
    QList<double> positions, lengths;
    for (double value : ticks) {
        positions << scaleMap().transform(value);
        const QSizeF size = labelSize(font, value);
        lengths << (horizontal ? size.width() : size.height());
    }
    int stride = 1;
    // With labels 30 long, a gap of 5 and ticks 20 apart, stride 1 falls short of 35 but stride 2
    // gives 40, so every second label stays. If no stride clears, it ends at the tick count and
    // the first label alone is left.
    for (; stride < ticks.size(); ++stride) {
        bool clear = true;
        for (int i = 0; clear && i + stride < ticks.size(); i += stride)
            clear = std::abs(positions[i + stride] - positions[i]) >= (lengths[i] + lengths[i + stride]) / 2 + gap;
        if (clear)
            break;
    }
    QList<double> shown;
    for (int i = 0; i < ticks.size(); i += stride)
        shown << ticks[i];
    return shown;
}

void velorinPlotScaleDraw::draw(QPainter *painter, const QPalette &palette) const
{
    // Set before the base class draws, since drawLabel() reads it during that call.
    labelled = labelledTicks(painter->font());
    QwtScaleDraw::draw(painter, palette);
}

void velorinPlotScaleDraw::drawLabel(QPainter *painter, double value) const
{
    // An exact comparison will do: the list was filled from the same major ticks that are being
    // drawn.
    if (labelled.contains(value))
        QwtScaleDraw::drawLabel(painter, value);
}
