#include "velorinChartViewPrivate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {
const double pi = 3.141592653589793;
const int titleFlags = Qt::AlignCenter | Qt::TextWordWrap;
const double titleTop = 5;
const double depthOfPie = 50;
const double barGap = 15;

// Pie operations take angles in sixteenths of a degree.
int sixteenths(double degrees)
{
    return int(16 * degrees);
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
    const double height = this->height();
    const double side = std::min(width, height);

    painter->setFont(sizedFont(painter, titleSize));
    const QRect r = painter->fontMetrics().boundingRect(QRect(0, int(titleTop), int(width), int(titleSize)),
                                                        titleFlags, title);
    titleX = (width - r.width()) / 2;
    titleY = titleTop;
    titleWidth = r.width();
    titleHeight = r.height();

    x0 = 15;
    y0 = titleTop + r.height() + 35;
    w = side - y0 - 40;
    lx = x0 + w + 5;
    ly = y0;

    // Trial drawings of the legend: move the chart left, then shrink it
    // down to a quarter of the side, until the legend fits beside it; names
    // still too long are then shortened in the middle.
    double overflow = drawLegend(painter);
    while (overflow > 0 && lx >= 0 && w > side / 4) {
        overflow = drawLegend(painter);
        if (x0 > 0)
            x0 -= 5;
        else
            w -= 5;
        lx = x0 + w + 5;
    }
    h = w;
    painter->eraseRect(0, 0, int(width), int(height));

    // Room left beside the legend is shared out on both sides of the chart.
    if (overflow < 0)
        lx -= overflow / 2;
    x0 = std::max(0.0, (lx - w) / 2);
}

void velorinChartViewPrivate::drawTitle(QPainter *painter)
{
    painter->setFont(sizedFont(painter, titleSize));
    painter->setPen(QPen(foregroundColor, 1, Qt::SolidLine));
    painter->drawText(QRect(int(titleX), int(titleY), int(titleWidth), int(titleHeight)), titleFlags, title);
}

void velorinChartViewPrivate::drawChart(QPainter *painter)
{
    if (pieces.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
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
    depth = 0;
    const double total = totalSpan();

    QLinearGradient gradient(x0 + 0.5 * w, y0, x0 + 0.5 * w, y0 + 2.5 * h);
    gradient.setColorAt(1.0, Qt::black);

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
    depth = depthOfPie;
    const double total = totalSpan();
    const QPointF centre(x0 + w / 2, y0 + h / 2);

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
        const QPointF e = pointOnEllipse(angle, 0, 0);
        sideGradient.setColorAt(1.0, color);
        painter->setBrush(sideGradient);
        const QPolygonF face({e, QPointF(e.x(), e.y() + depth), QPointF(centre.x(), centre.y() + depth), centre});
        painter->drawPolygon(face, Qt::OddEvenFill);
    };
    const int endQuadrant = angleQuadrant(startAngle + total);
    if (endQuadrant == 2 || endQuadrant == 3)
        drawCutFace(startAngle + total, pieces.last().color);
    const int startQuadrant = angleQuadrant(startAngle);
    if (startQuadrant == 1 || startQuadrant == 4)
        drawCutFace(startAngle, pieces.first().color);

    const QRectF top(x0, y0, w, h);
    const QRectF bottom(x0, y0 + depth, w, h);
    const QPointF left(x0, y0 + h / 2);
    const QPointF right(x0 + w, y0 + h / 2 + depth);

    for (const velorinChartPiece &piece : qAsConst(pieces)) {
        const double span = 3.6 * piece.percentage;
        topGradient.setColorAt(0.5, piece.color);
        painter->setBrush(topGradient);
        painter->drawPie(int(x0), int(y0), int(w), int(h), sixteenths(startAngle), sixteenths(span));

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
            wall.moveTo(left);
            wall.arcTo(top, 180, a1 - 180);
            wall.lineTo(e.x(), e.y() + depth);
            wall.arcTo(bottom, a1, 180 - a1);
            wall.lineTo(left);
        } else if (inUpperHalf(q1) && inLowerHalf(q0) && a0 > a1) {
            wall.moveTo(b);
            wall.arcTo(top, a - span, 360 - b0);
            wall.lineTo(right);
            wall.arcTo(bottom, 0, b0 - 360);
        } else if (inUpperHalf(q0) && inUpperHalf(q1) && a1 < a0) {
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
    const double barWidth = (w - barGap * n) / n;
    depth = barWidth;

    QLinearGradient gradient(x0 + w / 2, y0, x0 + w / 2, y0 + h);
    gradient.setColorAt(0.0, Qt::black);
    QPen pen;
    pen.setWidth(3);
    painter->setPen(pen);

    for (int i = 0; i < n; ++i) {
        const velorinChartPiece &piece = pieces.at(i);
        const double x = x0 + barGap + (barWidth + barGap) * i;
        const double barHeight = h * piece.percentage / 100;

        if (shadows) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QBrush(Qt::darkGray, Qt::SolidPattern));
            painter->drawRect(QRect(int(x - 7.5), int(y0 + h - 1), int(barWidth), int(-barHeight + 7.5 - 5)));
        }

        gradient.setColorAt(1.0, piece.color);
        painter->setBrush(gradient);
        pen.setColor(piece.color);
        painter->setPen(pen);
        painter->drawRect(QRect(int(x), int(y0 + h), int(barWidth), int(-barHeight - 5)));

        const QString label = QString::number(piece.percentage, 'g', 6) + "%" + "("
                              + QString::number(piece.value, 'g', 6) + " MW)";
        painter->setPen(Qt::SolidLine);
        const QFontMetrics metrics = painter->fontMetrics();
        painter->drawText(QPoint(int(x + barWidth / 2 - metrics.horizontalAdvance(label) / 2),
                                 int(y0 + h - barHeight - metrics.height() / 2)),
                          label);
    }

    painter->setPen(Qt::SolidLine);
    for (int k = 1; k <= 9; ++k) {
        const int y = int(y0 + k * h / 10);
        painter->drawLine(int(x0 - 3), y, int(x0 + 3), y);
    }
    painter->drawLine(int(x0), int(y0 + h), int(x0), int(y0));
    painter->drawLine(int(x0), int(y0), int(x0 + 4), int(y0 + 10));
    painter->drawLine(int(x0), int(y0), int(x0 - 4), int(y0 + 10));
    painter->drawLine(int(x0), int(y0 + h), int(x0 + w), int(y0 + h));
}

double velorinChartViewPrivate::drawLegend(QPainter *painter)
{
    QPen pen(Qt::SolidLine);
    pen.setColor(foregroundColor);
    painter->setPen(pen);
    painter->setFont(sizedFont(painter, legendSize));
    switch (legendType) {
    case velorinChartView::LegendList:
        return drawLegendList(painter);
    case velorinChartView::LegendLabels:
        drawLegendLabels(painter);
        return 0;
    }
    return 0;
}

double velorinChartViewPrivate::drawLegendList(QPainter *painter)
{
    double overflow = 0;
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    const QFontMetrics metrics = painter->fontMetrics();
    const int fh = metrics.height();
    for (int i = pieces.size() - 1; i >= 0; --i) {
        const velorinChartPiece &piece = pieces.at(i);
        painter->setBrush(QBrush(piece.color, Qt::SolidPattern));

        const double boxX = lx + 5;
        const double boxY = ly + 5 + (10 + fh) * 2 * i;
        const double textX = boxX + fh + 5;
        const double y1 = boxY + fh / 2.0 + 5;
        const double y2 = boxY + fh + 15;
        const QString line1 = piece.name + " - " + QString::number(piece.percentage, 'g', 6) + "%";
        const QString line2 = "(" + piece.valueText() + ")";

        const int room = std::max(0, int(width() - textX));
        painter->drawRect(int(boxX), int(boxY), fh, 2 * fh);
        painter->drawText(QPoint(int(textX), int(y1)), metrics.elidedText(line1, Qt::ElideMiddle, room));
        painter->drawText(QPoint(int(textX), int(y2)), metrics.elidedText(line2, Qt::ElideMiddle, room));

        const int textWidth = std::max(metrics.horizontalAdvance(line1), metrics.horizontalAdvance(line2));
        overflow = textX + textWidth - width();
    }
    return overflow;
}

void velorinChartViewPrivate::drawLegendLabels(QPainter *painter)
{
    const QFontMetrics metrics = painter->fontMetrics();
    // Backward from where the pie drawing ended, so each label sits at the middle of its piece.
    double angle = startAngle;
    for (int i = pieces.size() - 1; i >= 0; --i) {
        const velorinChartPiece &piece = pieces.at(i);
        const double span = 3.6 * piece.percentage;
        angle -= span / 2;

        QPointF p1 = pointOnEllipse(angle, 0, 0);
        QPointF p2 = pointOnEllipse(angle, w + 100, h + 100);
        const int quadrant = angleQuadrant(angle);
        if (quadrant == 3 || quadrant == 4) {
            p1.ry() += depth / 2;
            p2.ry() += depth / 2;
        }
        painter->drawLine(int(p1.x()), int(p1.y()), int(p2.x()), int(p2.y()));

        const QString label = piece.name + " - " + QString::number(piece.percentage, 'g', 6) + "%" + "("
                              + piece.valueText() + ")";
        const double tw = metrics.horizontalAdvance(label) + 10;
        const double th = metrics.height() + 10;
        const double theta = angle * pi / 180;
        p2.rx() += -tw / 2 + std::cos(theta) * tw / 2;
        p2.ry() += th / 2 + std::sin(theta) * th / 2;

        painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
        const QRectF box = QRectF(int(p2.x()), int(p2.y()), int(tw), -int(th)).normalized();
        painter->drawRoundedRect(box, 25, 25, Qt::RelativeSize);
        painter->drawText(QPoint(int(p2.x() + 5), int(p2.y() - th / 2 + 5)), label);

        angle -= span / 2;
    }
}
