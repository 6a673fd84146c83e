/*
 * Paints one centred, word-wrapped text and keeps the widget just tall enough for it. Each paint
 * first lays the text out in computeCoords, which stores a rectangle in the private object, and
 * drawTitle then draws into that rectangle, so the two must run in this order and with the same
 * font. The text and size setters only store their value, while the colour setters also rebuild
 * the style sheet.
 */
#include "velorinMultipleViewsTitle.h"

#include <QFont>
#include <QPainter>
#include <QPen>

class velorinMultipleViewsTitlePrivate
{
public:
    QString text;
    QColor backgroundColor = Qt::white;
    QColor foregroundColor = Qt::black;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double textSize = 0;
    QFont font;

    // The painter's font with the family, boldness and pixel size of the title.
    QFont titleFont(const QPainter *painter) const
    {
        QFont result = painter->font();
        result.setFamily(font.family());
        // Qt rejects a pixel size of zero or less, so the painter's own size stays until
        // setTextSize has given a positive one.
        result.setPixelSize(int(textSize));
        result.setBold(font.bold());
        return result;
    }
};

static const int alignment = Qt::AlignCenter | Qt::TextWordWrap;
static const int topMargin = 5;

velorinMultipleViewsTitle::velorinMultipleViewsTitle(QWidget *parent)
    : QWidget(parent), d(new velorinMultipleViewsTitlePrivate)
{
    d->font.setFamily("verdana");
    updateColors();
}

velorinMultipleViewsTitle::~velorinMultipleViewsTitle()
{
    delete d;
}

void velorinMultipleViewsTitle::setText(const QString &text)
{
    d->text = text;
}

QString velorinMultipleViewsTitle::text() const
{
    return d->text;
}

void velorinMultipleViewsTitle::setTextSize(const int &size)
{
    d->textSize = size;
}

int velorinMultipleViewsTitle::textSize() const
{
    return int(d->textSize);
}

void velorinMultipleViewsTitle::setBackgroundColor(const QColor &color)
{
    d->backgroundColor = color;
    updateColors();
}

void velorinMultipleViewsTitle::setForegroundColor(const QColor &color)
{
    d->foregroundColor = color;
    updateColors();
}

QColor velorinMultipleViewsTitle::backgroundColor() const
{
    return d->backgroundColor;
}

QColor velorinMultipleViewsTitle::foregroundColor() const
{
    return d->foregroundColor;
}

void velorinMultipleViewsTitle::updateColors()
{
    setStyleSheet("background: " + d->backgroundColor.name() + "; color: " + d->foregroundColor.name() + ";");
}

void velorinMultipleViewsTitle::computeCoords(QPainter *painter)
{
    const int w = width();
    painter->setFont(d->titleFont(painter));
    // Only the width and height of the result are used; wrapped lines can make it taller than the
    // text size passed in.
    const QRect r = painter->fontMetrics().boundingRect(QRect(0, topMargin, w, int(d->textSize)), alignment, d->text);
    d->x = (w - r.width()) / 2.0;
    d->y = topMargin;
    d->width = r.width();
    d->height = r.height();
    // Fixing the height inside a paint can resize the widget and cause another paint. With the
    // same text, font and width the height comes out equal, so this settles.
    setFixedHeight(int(topMargin + d->height));
}

void velorinMultipleViewsTitle::drawTitle(QPainter *painter)
{
    painter->setFont(d->titleFont(painter));
    painter->setPen(QPen(d->foregroundColor, 1, Qt::SolidLine));
    painter->drawText(QRect(int(d->x), int(d->y), int(d->width), int(d->height)), alignment, d->text);
}

void velorinMultipleViewsTitle::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    computeCoords(&painter);
    drawTitle(&painter);
}
