/*
 * Paints the chart from the stored pieces on each paint event. computeCoords() first measures the
 * title and places the chart square x0, y0, w, h and the legend; title, chart and legend are then
 * drawn from those fields, so the order in paintEvent() matters. Pies sweep counter-clockwise, 3.6
 * degrees to a percent, and advance startAngle as they go; drawLegendLabels() walks back from
 * where it ends. The field depth is shared as well: it is the height of a depth pie's side wall,
 * while drawBars() sets it to the bar width.
 */
#include "velorinChartViewPrivate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {
const double pi = 3.141592653589793;
// Used both to measure the title in computeCoords() and to draw it in drawTitle(); different flags
// could wrap the text differently from the rectangle reserved for it.
const int titleFlags = Qt::AlignCenter | Qt::TextWordWrap;
const double titleTop = 5;
// Full height of a depth pie's side wall; computePieCoords() lowers it to a quarter of the
// diameter for pies narrower than 200.
const double depthOfPie = 50;
const double barGap = 15;
// Pies with a legend list.
const double titleGap = 10;
const double margin = 5;
// Has to match the 5 that drawPie() and drawDepthPie() add to the shadow's top, because
// computePieCoords() reserves this much height for it.
const double shadowDrop = 5;
// Legend list entries.
const double swatchGap = 5;
const double columnGap = 10;
const double largestGap = 20;
const double smallestGap = 4;
// fitLegend() stops shrinking the font here, or at legendSize if that is smaller still.
const double smallestLegendSize = 8;

// Pie operations take angles in sixteenths of a degree.
int sixteenths(double degrees)
{
    // The cast cuts toward zero: 119.88 degrees give 1918.08 and so 1918.
    return int(16 * degrees);
}

// Width of legend columns side by side.
double columnsWidth(const QVector<double> &widths)
{
    double total = 0;
    for (double width : widths)
        total += width;
    return widths.isEmpty() ? 0 : total + columnGap * (widths.size() - 1);
}

bool inUpperHalf(int quadrant)
{
    return quadrant == 1 || quadrant == 2;
}

bool inLowerHalf(int quadrant)
{
    return quadrant == 3 || quadrant == 4;
}
} // namespace

velorinChartViewPrivate::velorinChartViewPrivate() : QWidget(nullptr)
{
    font.setFamily("verdana");
}

// Only the family and the bold flag come from the font set by the caller. The size is the
// argument, cut to whole pixels, and the rest is inherited from the painter.
QFont velorinChartViewPrivate::sizedFont(const QPainter *painter, double pixelSize) const
{
    QFont result = painter->font();
    result.setFamily(font.family());
    result.setPixelSize(int(pixelSize));
    result.setBold(font.bold());
    return result;
}

double velorinChartViewPrivate::totalSpan() const
{
    double total = 0;
    for (const velorinChartPiece &piece : pieces)
        total += 3.6 * piece.percentage;
    return total;
}

double velorinChartViewPrivate::angleModulo(double angle, int modulo)
{
    const double whole = std::trunc(angle);
    return std::fmod(whole, double(modulo)) + (angle - whole);
}

// Quadrants count counter-clockwise from three o'clock, so 1 and 2 form the back half of a depth
// pie and 3 and 4 the front half. A boundary belongs to the quadrant it opens: 90 is in 2.
int velorinChartViewPrivate::angleQuadrant(double angle)
{
    const double r = angleModulo(angle, 360);
    if (r >= 0 && r < 90)
        return 1;
    if (r >= 90 && r < 180)
        return 2;
    if (r >= 180 && r < 270)
        return 3;
    return 4;
}

// Zero for both sizes stands for the chart's own ellipse; other sizes give an ellipse around the
// same centre. The sine is subtracted because y grows downward, so 90 degrees is the top point (x0
// + w / 2, y0).
QPointF velorinChartViewPrivate::pointOnEllipse(double angle, double width, double height) const
{
    if (width == 0 && height == 0) {
        width = w;
        height = h;
    }
    const double theta = angle * pi / 180;
    return QPointF(x0 + w / 2 + std::cos(theta) * width / 2, y0 + h / 2 - std::sin(theta) * height / 2);
}

void velorinChartViewPrivate::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    computeCoords(&painter);
    drawTitle(&painter);
    drawChart(&painter);
    drawLegend(&painter);
}

void velorinChartViewPrivate::computeCoords(QPainter *painter)
{
    const double width = this->width();

    painter->setFont(sizedFont(painter, titleSize));
    // The result may be taller than the rectangle passed in when the title wraps, and both layouts
    // place the chart below that measured height.
    const QRect r = painter->fontMetrics().boundingRect(QRect(0, int(titleTop), int(width), int(titleSize)),
                                                        titleFlags, title);
    titleX = (width - r.width()) / 2;
    titleY = titleTop;
    titleWidth = r.width();
    titleHeight = r.height();

    legendFontSize = legendSize;
    // Never zero, because legendEntryRect() divides by it. fitLegend() replaces it when a legend
    // list is laid out.
    legendRows = std::max(1, int(pieces.size()));
    depth = type == velorinChartView::DepthPieChart ? depthOfPie : 0;
    const bool pie = type == velorinChartView::PieChart || type == velorinChartView::DepthPieChart;
    if (pie && legendType == velorinChartView::LegendList)
        computePieCoords(painter);
    else
        computeMarginCoords(painter);
}

void velorinChartViewPrivate::computeMarginCoords(QPainter *painter)
{
    const double width = this->width();
    const double height = this->height();
    const double side = std::min(width, height);
    x0 = 15;
    y0 = titleTop + titleHeight + 35;
    w = side - y0 - 40;
    lx = x0 + w + 5;
    ly = y0;

    // Move the chart left, then shrink it down to a quarter of the side, until
    // the legend fits beside it; names still too long are then shortened.
    double overflow = 0;
    if (legendType == velorinChartView::LegendList) {
        // The legend is fitted to the width left once the chart has shrunk to its smallest, a
        // quarter of the side; the loop below then shrinks the chart only as far as needed.
        fitLegend(painter, width - side / 4 - 10, height - ly - 10);
        overflow = lx + 5 + legendWidth - width;
        // With width 400, side 300, w 200 and a legend of 200, the overflow starts at 25. Three
        // steps bring x0 from 15 to 0, two more bring w to 190, and the overflow is then 0.
        while (overflow > 0 && lx >= 0 && w > side / 4) {
            if (x0 > 0)
                x0 -= 5;
            else
                w -= 5;
            lx = x0 + w + 5;
            overflow = lx + 5 + legendWidth - width;
        }
    }
    h = w;

    // Room left beside the legend is shared out on both sides of the chart.
    if (overflow < 0)
        lx -= overflow / 2;
    // Centres the chart between the left edge and lx, which replaces the x0 used while fitting.
    x0 = std::max(0.0, (lx - w) / 2);
    placeLegend(lx + 5, ly + 5);
}

void velorinChartViewPrivate::computePieCoords(QPainter *painter)
{
    const double width = this->width();
    const double height = this->height();
    const double top = title.isEmpty() ? titleTop : titleTop + titleHeight + titleGap;
    const double drop = shadows ? shadowDrop : 0;
    const double room = std::max(0.0, height - margin - top - drop);

    // The diameter the height allows; a depth pie's side wall takes a quarter
    // of its diameter up to its full depth.
    double tallest = room;
    // Diameter and wall together must fill the room: 1.25 times the diameter while the wall is a
    // quarter of it, diameter plus 50 beyond. Both forms give 200 at a room of 250, and a room of
    // 200 gives 160 plus a wall of 40.
    if (type == velorinChartView::DepthPieChart)
        tallest = room >= 5 * depthOfPie ? room - depthOfPie : room / 1.25;

    // The legend may leave the pie as little as half the smaller side.
    const double least = std::min(tallest, std::min(width, height) / 2);
    fitLegend(painter, width - 3 * margin - least, height - margin - top);
    // The pie takes the width the legend leaves, but no less than least and no more than the
    // height allows. With width 400, least 150, tallest 290 and a legend of 120, it gets 400 - 15
    // - 120 = 265.
    w = std::max(0.0, std::min(tallest, std::max(least, width - 3 * margin - legendWidth)));
    h = w;
    if (type == velorinChartView::DepthPieChart)
        depth = std::min(depthOfPie, w / 4);

    // Pie and legend side by side in the middle of the room they leave.
    const double spare = std::max(0.0, width - 3 * margin - w - legendWidth);
    // The three margins lie left of the pie, between pie and legend, and right of the legend; what
    // is left over is split evenly between the two sides.
    x0 = margin + spare / 2;
    y0 = top + std::max(0.0, room - w - depth) / 2;
    lx = x0 + w + margin;
    ly = top + std::max(0.0, height - margin - top - legendHeight) / 2;
    placeLegend(lx, ly);
}

QStringList velorinChartViewPrivate::legendLines(const velorinChartPiece &piece)
{
    return {piece.name + " - " + QString::number(piece.percentage, 'g', 6) + "%", "(" + piece.valueText() + ")"};
}

void velorinChartViewPrivate::fitLegend(QPainter *painter, double maxWidth, double maxHeight)
{
    const int n = pieces.size();
    // Entries spread down a column with up to largestGap between them; those
    // that do not fit start another column; then the font shrinks.
    for (legendFontSize = legendSize;; --legendFontSize) {
        painter->setFont(sizedFont(painter, legendFontSize));
        // Fractional advances are rounded up below, so the whole-pixel room that drawLegendList()
        // passes to elidedText() is not smaller than the widest line of an unshortened column.
        const QFontMetricsF exact(painter->font(), painter->device());
        legendLineHeight = painter->fontMetrics().height();
        const double entry = 2 * legendLineHeight;
        // n entries need only n - 1 gaps, hence the smallest gap added to the height. At height
        // 200 and line height 15 an entry takes 30, so 204 / 34 allows 6 rows.
        legendRows = std::max(1, std::min(n, int((maxHeight + smallestGap) / (entry + smallestGap))));
        // Shares the unused height among the gaps, then clamps it: 4 rows of 30 in 200 would leave
        // 26.7 each and get 20. A single row has no gap to divide by.
        legendGap = legendRows > 1 ? (maxHeight - legendRows * entry) / (legendRows - 1) : 0;
        legendGap = std::max(smallestGap, std::min(largestGap, legendGap));

        // Each column as wide as its widest entry.
        legendColumnWidths.clear();
        for (int i = 0; i < n; ++i) {
            // Entries fill a column from top to bottom, so each multiple of legendRows opens a new
            // one. legendEntryRect() relies on the same order.
            if (i % legendRows == 0)
                legendColumnWidths << 0;
            for (const QString &line : legendLines(pieces.at(i)))
                legendColumnWidths.last() = std::max(legendColumnWidths.last(),
                                                     legendLineHeight + swatchGap + std::ceil(exact.horizontalAdvance(line)));
        }
        legendWidth = columnsWidth(legendColumnWidths);
        legendHeight = n > 0 ? legendRows * entry + (legendRows - 1) * legendGap : 0;
        const bool fits = legendWidth <= maxWidth && legendHeight <= maxHeight;
        // At the smallest size the legend is accepted even if it does not fit; placeLegend() then
        // narrows columns that are too wide.
        if (fits || legendFontSize <= std::min(legendSize, smallestLegendSize))
            break;
    }
}

void velorinChartViewPrivate::placeLegend(double x, double y)
{
    legendX = x;
    legendY = y;
    const double room = width() - x;
    if (legendWidth <= room)
        return;
    // The widest columns give up the excess alike, keeping their swatches.
    QVector<double> sorted = legendColumnWidths;
    std::sort(sorted.begin(), sorted.end());
    // Goes from the narrowest column up, and columns below an equal share of what remains keep
    // their width. For widths 50, 150 and 200 in a room of 300, 280 remain after the gaps; 50 is
    // kept, and the other two are capped at 230 / 2 = 115.
    double left = room - columnGap * (sorted.size() - 1);
    double cap = sorted.last();
    for (int k = 0; k < sorted.size(); ++k) {
        const double share = left / (sorted.size() - k);
        if (sorted.at(k) > share) {
            // Not below the line height, which is the width of the swatch; the columns may then
            // still exceed the room.
            cap = std::max(legendLineHeight, share);
            break;
        }
        left -= sorted.at(k);
    }
    for (double &columnWidth : legendColumnWidths)
        columnWidth = std::min(columnWidth, cap);
    legendWidth = columnsWidth(legendColumnWidths);
}

QRectF velorinChartViewPrivate::legendEntryRect(int i) const
{
    // Column by column: with 3 rows, entry 7 is in column 2, row 1.
    const int column = i / legendRows;
    const int row = i % legendRows;
    const double entry = 2 * legendLineHeight;
    // columnsWidth() counts only the gaps between the columns before this one, so the gap leading
    // to this column is added.
    const double x = legendX + columnsWidth(legendColumnWidths.mid(0, column)) + (column > 0 ? columnGap : 0);
    return QRectF(x, legendY + row * (entry + legendGap), legendColumnWidths.value(column), entry);
}

void velorinChartViewPrivate::drawTitle(QPainter *painter)
{
    painter->setFont(sizedFont(painter, titleSize));
    painter->setPen(QPen(foregroundColor, 1, Qt::SolidLine));
    painter->drawText(QRect(int(titleX), int(titleY), int(titleWidth), int(titleHeight)), titleFlags, title);
}

void velorinChartViewPrivate::drawChart(QPainter *painter)
{
    // The drawing methods depend on this: drawBars() divides by the number of pieces, and
    // drawDepthPie() takes the first and the last one.
    if (pieces.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    // drawDepthPie() sets no pen of its own, so its tops, walls and cut faces are filled without
    // outlines.
    painter->setPen(Qt::NoPen);
    switch (type) {
    case velorinChartView::PieChart:
        drawPie(painter);
        break;
    case velorinChartView::DepthPieChart:
        drawDepthPie(painter);
        break;
    case velorinChartView::BarChart:
        drawBars(painter);
        break;
    }
}

void velorinChartViewPrivate::drawPie(QPainter *painter)
{
    // Whole turns change nothing on screen; dropping them keeps 16 x angle within int.
    startAngle = angleModulo(startAngle, 360);
    const double total = totalSpan();

    // Black lies 2.5 heights down, so at the lower edge of the pie a colour has gone only 40
    // percent of the way to it.
    QLinearGradient gradient(x0 + 0.5 * w, y0, x0 + 0.5 * w, y0 + 2.5 * h);
    gradient.setColorAt(1.0, Qt::black);

    // Drawn before the pieces, which cover all but the strip that shows below them.
    if (shadows) {
        painter->setBrush(QBrush(Qt::darkGray, Qt::SolidPattern));
        painter->drawPie(int(x0), int(y0 + depth + 5), int(w), int(h), sixteenths(startAngle), sixteenths(total));
    }

    QPen pen;
    pen.setWidth(2);
    painter->setPen(pen);
    for (const velorinChartPiece &piece : qAsConst(pieces)) {
        const double span = 3.6 * piece.percentage;
        gradient.setColorAt(0.0, piece.color);
        painter->setBrush(gradient);
        pen.setColor(piece.color);
        painter->setPen(pen);
        painter->drawPie(int(x0), int(y0), int(w), int(h), sixteenths(startAngle), sixteenths(span));
        startAngle += span;
    }
}

void velorinChartViewPrivate::drawDepthPie(QPainter *painter)
{
    startAngle = angleModulo(startAngle, 360);
    const double total = totalSpan();
    const QPointF centre(x0 + w / 2, y0 + h / 2);

    // The gradient is twice as wide as the pie and centred on it, so the piece colour sits in the
    // middle and the rims get only halfway to black on the left and to white on the right.
    QLinearGradient topGradient(x0 - 0.5 * w, y0 + h / 2, x0 + 1.5 * w, y0 + h / 2);
    topGradient.setColorAt(0.0, Qt::black);
    topGradient.setColorAt(1.0, Qt::white);
    QLinearGradient sideGradient(x0, y0 + h, x0 + w, y0 + h);
    sideGradient.setColorAt(0.0, Qt::black);

    if (shadows) {
        painter->setBrush(QBrush(Qt::darkGray, Qt::SolidPattern));
        painter->drawPie(int(x0), int(y0 + depth + 5), int(w), int(h), sixteenths(startAngle), sixteenths(total));
    }

    // The cut faces of the pie where it does not close, seen from the front.
    auto drawCutFace = [&](double angle, const QColor &color) {
        // The face runs from the rim point down by depth, across to the lowered centre and back up
        // to the centre.
        const QPointF e = pointOnEllipse(angle, 0, 0);
        sideGradient.setColorAt(1.0, color);
        painter->setBrush(sideGradient);
        const QPolygonF face({e, QPointF(e.x(), e.y() + depth), QPointF(centre.x(), centre.y() + depth), centre});
        painter->drawPolygon(face, Qt::OddEvenFill);
    };
    // The opening of the pie follows its end counter-clockwise. In the left half that direction
    // leads downward, so the opening lies in front of the end face and lets it be seen.
    const int endQuadrant = angleQuadrant(startAngle + total);
    if (endQuadrant == 2 || endQuadrant == 3)
        drawCutFace(startAngle + total, pieces.last().color);
    // The opening lies clockwise of the start, which is in front of the start face only in the
    // right half.
    const int startQuadrant = angleQuadrant(startAngle);
    if (startQuadrant == 1 || startQuadrant == 4)
        drawCutFace(startAngle, pieces.first().color);

    const QRectF top(x0, y0, w, h);
    const QRectF bottom(x0, y0 + depth, w, h);
    // left lies on the upper rim and right on the lower one, because the wall paths run along the
    // top from left to right and return along the bottom.
    const QPointF left(x0, y0 + h / 2);
    const QPointF right(x0 + w, y0 + h / 2 + depth);

    for (const velorinChartPiece &piece : qAsConst(pieces)) {
        const double span = 3.6 * piece.percentage;
        topGradient.setColorAt(0.5, piece.color);
        painter->setBrush(topGradient);
        painter->drawPie(int(x0), int(y0), int(w), int(h), sixteenths(startAngle), sixteenths(span));

        // The branches below compare where the piece starts and ends within one turn. Only the arc
        // between 180 and 360 degrees has a visible wall, so a piece reaching into the back half
        // is clipped at left or right.
        const double a0 = angleModulo(startAngle, 360);
        const int q0 = angleQuadrant(startAngle);
        startAngle += span;
        const double a = startAngle;
        const double a1 = angleModulo(a, 360);
        const int q1 = angleQuadrant(a);
        const QPointF e = pointOnEllipse(a, 0, 0);
        const QPointF b = pointOnEllipse(a - span, 0, 0);
        const double b0 = angleModulo(a - span, 360);

        // The visible part of the piece's side wall: the front half of the pie.
        QPainterPath wall;
        if (inLowerHalf(q0) && inLowerHalf(q1) && a0 < a1) {
            // Along the upper rim, down by depth and back along the lower rim; filling closes the
            // path. Starting one unit further left overlaps the wall of the piece before it.
            wall.moveTo(b.x() - 1, b.y());
            wall.arcTo(top, a - span, span);
            wall.lineTo(e.x(), e.y() + depth);
            wall.arcTo(bottom, a, -span);
        } else if (inLowerHalf(q0) && inLowerHalf(q1)) {
            wall.moveTo(left);
            wall.arcTo(top, 180, a1 - 180);
            wall.lineTo(e.x(), e.y() + depth);
            wall.arcTo(bottom, a1, 180 - a1);
            wall.lineTo(left);
            wall.moveTo(e);
            wall.arcTo(top, a - span, 360 - b0);
            wall.lineTo(right);
            wall.arcTo(bottom, 0, b0 - 360);
        } else if (inLowerHalf(q1) && inUpperHalf(q0) && a1 > a0) {
            // Starts behind and ends in front: a piece from 100 to 220 degrees shows its wall from
            // 180 to 220 only.
            wall.moveTo(left);
            wall.arcTo(top, 180, a1 - 180);
            wall.lineTo(e.x(), e.y() + depth);
            wall.arcTo(bottom, a1, 180 - a1);
            wall.lineTo(left);
        } else if (inUpperHalf(q1) && inLowerHalf(q0) && a0 > a1) {
            // Starts in front and ends behind: from 250 over 150 degrees the piece ends at 40, and
            // its wall sweeps 360 - 250 = 110 degrees up to the right end.
            wall.moveTo(b);
            wall.arcTo(top, a - span, 360 - b0);
            wall.lineTo(right);
            wall.arcTo(bottom, 0, b0 - 360);
        } else if (inUpperHalf(q0) && inUpperHalf(q1) && a1 < a0) {
            // Both ends lie behind and the piece passes the whole front, as from 150 over 270
            // degrees to 60, so the wall covers the full half turn.
            wall.moveTo(left);
            wall.arcTo(top, 180, 180);
            wall.lineTo(right);
            wall.arcTo(bottom, 0, -180);
            wall.lineTo(left);
        }
        if (!wall.isEmpty()) {
            sideGradient.setColorAt(1.0, piece.color);
            painter->setBrush(sideGradient);
            painter->drawPath(wall);
        }
    }
}

void velorinChartViewPrivate::drawBars(QPainter *painter)
{
    const int n = pieces.size();
    // Each bar has one gap before it and none follows the last: w 200 and 4 bars give a width of
    // 35, and the last one ends at 15 + 150 + 35 = 200.
    const double barWidth = (w - barGap * n) / n;
    depth = barWidth;

    // One gradient spans the full chart height for the bars, so a bar gets darker the higher it
    // reaches.
    QLinearGradient gradient(x0 + w / 2, y0, x0 + w / 2, y0 + h);
    gradient.setColorAt(0.0, Qt::black);
    QPen pen;
    pen.setWidth(3);
    painter->setPen(pen);

    for (int i = 0; i < n; ++i) {
        const velorinChartPiece &piece = pieces.at(i);
        const double x = x0 + barGap + (barWidth + barGap) * i;
        const double barHeight = h * piece.percentage / 100;

        // Shifted left by 7.5 and drawn before its own bar, so that a strip stays visible beside
        // it.
        if (shadows) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QBrush(Qt::darkGray, Qt::SolidPattern));
            painter->drawRect(QRect(int(x - 7.5), int(y0 + h - 1), int(barWidth), int(-barHeight + 7.5 - 5)));
        }

        gradient.setColorAt(1.0, piece.color);
        painter->setBrush(gradient);
        pen.setColor(piece.color);
        painter->setPen(pen);
        // The negative height makes the bar grow upward from the base line. The extra 5 leaves a
        // low bar even at 0 percent.
        painter->drawRect(QRect(int(x), int(y0 + h), int(barWidth), int(-barHeight - 5)));

        const QString label = QString::number(piece.percentage, 'g', 6) + "%" + "("
                              + QString::number(piece.value, 'g', 6) + " MW)";
        // Resets the pen to black and width 1, so the label does not take the bar's colour.
        painter->setPen(Qt::SolidLine);
        const QFontMetrics metrics = painter->fontMetrics();
        painter->drawText(QPoint(int(x + barWidth / 2 - metrics.horizontalAdvance(label) / 2),
                                 int(y0 + h - barHeight - metrics.height() / 2)),
                          label);
    }

    painter->setPen(Qt::SolidLine);
    // Nine marks at tenths of the axis; as a bar's height is h times its share, neighbouring marks
    // are 10 percent apart.
    for (int k = 1; k <= 9; ++k) {
        const int y = int(y0 + k * h / 10);
        painter->drawLine(int(x0 - 3), y, int(x0 + 3), y);
    }
    painter->drawLine(int(x0), int(y0 + h), int(x0), int(y0));
    painter->drawLine(int(x0), int(y0), int(x0 + 4), int(y0 + 10));
    painter->drawLine(int(x0), int(y0), int(x0 - 4), int(y0 + 10));
    painter->drawLine(int(x0), int(y0 + h), int(x0 + w), int(y0 + h));
}

void velorinChartViewPrivate::drawLegend(QPainter *painter)
{
    // The chart methods leave different pens behind, and the depth pie none at all, so the legend
    // sets its own.
    QPen pen(Qt::SolidLine);
    pen.setColor(foregroundColor);
    painter->setPen(pen);
    switch (legendType) {
    case velorinChartView::LegendList:
        painter->setFont(sizedFont(painter, legendFontSize));
        drawLegendList(painter);
        break;
    case velorinChartView::LegendLabels:
        painter->setFont(sizedFont(painter, legendSize));
        drawLegendLabels(painter);
        break;
    }
}

void velorinChartViewPrivate::drawLegendList(QPainter *painter)
{
    const QFontMetrics metrics = painter->fontMetrics();
    const int fh = int(legendLineHeight);
    for (int i = 0; i < pieces.size(); ++i) {
        const velorinChartPiece &piece = pieces.at(i);
        const QRectF entry = legendEntryRect(i);
        painter->setBrush(QBrush(piece.color, Qt::SolidPattern));
        painter->drawRect(int(entry.left()), int(entry.top()), fh, 2 * fh);

        const double textX = entry.left() + fh + swatchGap;
        // placeLegend() may have capped the column, so the space for text is taken from the
        // entry's rectangle and longer lines are shortened in the middle.
        const int room = std::max(0, qRound(entry.right() - textX));
        const QStringList lines = legendLines(piece);
        for (int line = 0; line < lines.size(); ++line)
            painter->drawText(QPoint(int(textX), int(entry.top()) + line * fh + metrics.ascent()),
                              metrics.elidedText(lines.at(line), Qt::ElideMiddle, room));
    }
}

void velorinChartViewPrivate::drawLegendLabels(QPainter *painter)
{
    const QFontMetrics metrics = painter->fontMetrics();
    // Backward from where the pie drawing ended, so each label sits at the middle of its piece.
    double angle = startAngle;
    for (int i = pieces.size() - 1; i >= 0; --i) {
        const velorinChartPiece &piece = pieces.at(i);
        const double span = 3.6 * piece.percentage;
        // Half the span before drawing and half after: a piece ending at 120 with a span of 60 is
        // labelled at 90, and the next one starts from 60.
        angle -= span / 2;

        QPointF p1 = pointOnEllipse(angle, 0, 0);
        QPointF p2 = pointOnEllipse(angle, w + 100, h + 100);
        const int quadrant = angleQuadrant(angle);
        if (quadrant == 3 || quadrant == 4) {
            // In the front half the line starts halfway down the side wall instead of at the upper
            // rim; for a plain pie depth is 0.
            p1.ry() += depth / 2;
            p2.ry() += depth / 2;
        }
        painter->drawLine(int(p1.x()), int(p1.y()), int(p2.x()), int(p2.y()));

        const QString label = piece.name + " - " + QString::number(piece.percentage, 'g', 6) + "%" + "("
                              + piece.valueText() + ")";
        const double tw = metrics.horizontalAdvance(label) + 10;
        const double th = metrics.height() + 10;
        const double theta = angle * pi / 180;
        // Slides the box with the angle: at 0 degrees it begins at the end of the line, at 90 it
        // is centred on it, and at 180 it ends there.
        p2.rx() += -tw / 2 + std::cos(theta) * tw / 2;
        p2.ry() += th / 2 + std::sin(theta) * th / 2;

        painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
        // p2 is the lower left corner, hence the negative height; normalized() turns that into a
        // rectangle with its top edge first.
        const QRectF box = QRectF(int(p2.x()), int(p2.y()), int(tw), -int(th)).normalized();
        painter->drawRoundedRect(box, 25, 25, Qt::RelativeSize);
        painter->drawText(QPoint(int(p2.x() + 5), int(p2.y() - th / 2 + 5)), label);

        angle -= span / 2;
    }
}
