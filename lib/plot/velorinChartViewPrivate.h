#pragma once

#include "velorinChartPiece.h"
#include "velorinChartView.h"

#include <QFont>
#include <QPointF>
#include <QWidget>

class QPainter;

// The widget of a chart view: holds the chart's data and settings and paints
// title, chart and legend itself. Angles are in degrees, 0 at three o'clock,
// counter-clockwise positive.
class velorinChartViewPrivate : public QWidget
{
public:
    velorinChartViewPrivate();

    // Layout of title, chart rectangle and legend for the current size.
    void computeCoords(QPainter *painter);
    void drawTitle(QPainter *painter);
    void drawChart(QPainter *painter);
    // Draws the legend; returns how far its text reaches beyond the right edge.
    double drawLegend(QPainter *painter);

    // The point at that angle on the ellipse of size width x height centred on
    // the chart; a size of 0 x 0 means the chart's own ellipse.
    QPointF pointOnEllipse(double angle, double width, double height) const;
    // The angle reduced by whole turns of modulo, keeping its sign.
    static double angleModulo(double angle, int modulo);
    // 1 to 4; angles whose remainder is negative count as 4.
    static int angleQuadrant(double angle);

    QString title;
    QStringList names;
    QStringList colors;
    QVector<double> values;
    QColor backgroundColor = Qt::white;
    QColor foregroundColor = Qt::black;

    // Painting state, recomputed by every paint except the start angle.
    double x0 = 0;
    double y0 = 0;
    double w = 0;
    double h = 0;
    double depth = 0; // side wall height of the depth pie; bar width of bars
    double lx = 0;
    double ly = 0;
    double titleX = 0;
    double titleY = 0;
    double titleWidth = 0;
    double titleHeight = 0;
    double startAngle = 0;

    bool shadows = true;
    double titleSize = 24;
    double legendSize = 12;
    QVector<velorinChartPiece> pieces;
    velorinChartView::Type type = velorinChartView::PieChart;
    velorinChartView::LegendType legendType = velorinChartView::LegendList;
    QFont font;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The painter's font with the family and boldness of the chart font and that pixel size.
    QFont sizedFont(const QPainter *painter, double pixelSize) const;
    // Sum of the spans of all pieces, in degrees.
    double totalSpan() const;

    void drawPie(QPainter *painter);
    void drawDepthPie(QPainter *painter);
    void drawBars(QPainter *painter);
    double drawLegendList(QPainter *painter);
    void drawLegendLabels(QPainter *painter);
};
