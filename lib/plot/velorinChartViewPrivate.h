#pragma once

#include "velorinChartPiece.h"
#include "velorinChartView.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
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
    void drawLegend(QPainter *painter);

    // The box of the legend list's entry i, its swatch and its two lines of text.
    QRectF legendEntryRect(int i) const;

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
    // The legend list: entries of two lines run down columns of legendRows
    // entries, from (legendX, legendY).
    double legendX = 0;
    double legendY = 0;
    double legendFontSize = 12;
    double legendLineHeight = 0;
    double legendGap = 0; // between the entries of a column
    int legendRows = 1;
    QVector<double> legendColumnWidths; // swatch and text
    double legendWidth = 0;
    double legendHeight = 0;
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
    // The two lines of the piece's legend entry.
    static QStringList legendLines(const velorinChartPiece &piece);

    // Bars and labelled pies: fixed room under the title and at the bottom.
    void computeMarginCoords(QPainter *painter);
    // Pies with a legend list: the largest pie beside the legend, both within the widget.
    void computePieCoords(QPainter *painter);
    // Font size, spacing and columns of the legend list: its entries fit in
    // maxHeight and, down to the smallest font, in maxWidth.
    void fitLegend(QPainter *painter, double maxWidth, double maxHeight);
    // Puts the legend list at (x, y); names that would pass the right edge are shortened.
    void placeLegend(double x, double y);

    void drawPie(QPainter *painter);
    void drawDepthPie(QPainter *painter);
    void drawBars(QPainter *painter);
    void drawLegendList(QPainter *painter);
    void drawLegendLabels(QPainter *painter);
};
