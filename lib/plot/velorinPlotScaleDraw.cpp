#include "velorinPlotScaleDraw.h"

#include <qwt_scale_map.h>

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

velorinPlotScaleDraw::velorinPlotScaleDraw() = default;

velorinPlotScaleDraw::~velorinPlotScaleDraw() = default;

QList<double> velorinPlotScaleDraw::labelledTicks(const QFont &font) const
{
    QList<double> ticks;
    for (double value : scaleDiv().ticks(QwtScaleDiv::MajorTick))
        if (scaleDiv().contains(value))
            ticks << value;
    if (orientation() != Qt::Horizontal || ticks.size() < 2)
        return ticks;

    // Labels are centred on their ticks: two clear each other when their
    // distance exceeds the mean of their widths plus a gap of one character.
    const double gap = QFontMetricsF(font).averageCharWidth();
    QList<double> positions, widths;
    for (double value : ticks) {
        positions << scaleMap().transform(value);
        widths << labelSize(font, value).width();
    }
    int stride = 1;
    for (; stride < ticks.size(); ++stride) {
        bool clear = true;
        for (int i = 0; clear && i + stride < ticks.size(); i += stride)
            clear = std::abs(positions[i + stride] - positions[i]) >= (widths[i] + widths[i + stride]) / 2 + gap;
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
    labelled = labelledTicks(painter->font());
    QwtScaleDraw::draw(painter, palette);
}

void velorinPlotScaleDraw::drawLabel(QPainter *painter, double value) const
{
    if (labelled.contains(value))
        QwtScaleDraw::drawLabel(painter, value);
}
