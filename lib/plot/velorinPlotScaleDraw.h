#pragma once

#include <qwt_scale_draw.h>

#include <QList>

class QFont;

// Scale draw of a 2-D plot axis whose labels read: every label is written in
// the one number format of the axis (velorinAxisNumberFormat, chosen from all
// the major ticks), and labels never overlap: when the major ticks stand
// closer than their labels are long (wide on a horizontal axis, high on a
// vertical one), only every k-th label is drawn, from the first, k the
// smallest stride at which the labels clear each other. Every tick is still
// drawn.
class velorinPlotScaleDraw : public QwtScaleDraw
{
public:
    velorinPlotScaleDraw();
    ~velorinPlotScaleDraw() override;

    // The major ticks inside the scale whose labels are drawn in that font.
    QList<double> labelledTicks(const QFont &font) const;

    QwtText label(double value) const override;
    void draw(QPainter *painter, const QPalette &palette) const override;

protected:
    void drawLabel(QPainter *painter, double value) const override;

private:
    // The labelled ticks of the draw under way.
    mutable QList<double> labelled;
};
