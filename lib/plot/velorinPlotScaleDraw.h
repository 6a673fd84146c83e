#pragma once

#include <qwt_scale_draw.h>

#include <QList>

class QFont;

// Scale draw of a horizontal axis whose labels never overlap: when the major
// ticks stand closer than their labels are wide, only every k-th label is
// drawn, from the first, k the smallest stride at which the labels clear each
// other. Every tick is still drawn. Vertical axes draw every label.
class velorinPlotScaleDraw : public QwtScaleDraw
{
public:
    velorinPlotScaleDraw();
    ~velorinPlotScaleDraw() override;

    // The major ticks inside the scale whose labels are drawn in that font.
    QList<double> labelledTicks(const QFont &font) const;

    void draw(QPainter *painter, const QPalette &palette) const override;

protected:
    void drawLabel(QPainter *painter, double value) const override;

private:
    // The labelled ticks of the draw under way.
    mutable QList<double> labelled;
};
