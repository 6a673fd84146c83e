/*
 * Passes data and looks on to the drawing widget d, which the view creates and deletes. Setters
 * only store; update() then turns values, names and colours into the pieces that the widget
 * paints. New data therefore shows only after update(), whereas the foreground and background
 * setters reach it through updateColors().
 */
#include "velorinChartView.h"

#include "velorinChartViewPrivate.h"
#include "velorinColorMap.h"
#include "velorinExporter.h"

#include "jnxAbstractViewFactory.h"
#include "jnxNumberText.h"

#include <cmath>

velorinChartView::velorinChartView() : jnxAbstractView(nullptr), d(new velorinChartViewPrivate)
{
    updateColors();
}

velorinChartView::~velorinChartView()
{
    delete d;
}

jnxAbstractView *createChartView()
{
    return new velorinChartView;
}

bool velorinChartView::registered()
{
    return jnxAbstractViewFactory::instance()->registerViewType("velorinChartView", createChartView,
                                                                "velorinChartView");
}

QString velorinChartView::identifier() const
{
    return "velorinChartView";
}

QWidget *velorinChartView::widget()
{
    return d;
}

void velorinChartView::clear() {}

void velorinChartView::setData(const QVector<double> &values)
{
    d->values = values;
    noteDrawn();
}

void velorinChartView::setData(const QStringList &values)
{
    d->values.clear();
    for (const QString &value : values)
        d->values << value.toDouble();
    noteDrawn();
}

QVector<double> velorinChartView::data() const
{
    return d->values;
}

QStringList velorinChartView::dataStringList() const
{
    QStringList result;
    // qAsConst keeps the range loop from detaching, and so copying, the shared vector.
    for (double value : qAsConst(d->values))
        result << QString::fromLatin1(jnxNumberText::text(value));
    return result;
}

void velorinChartView::setNames(const QStringList &names)
{
    d->names = names;
}

QStringList velorinChartView::names() const
{
    return d->names;
}

void velorinChartView::setColors(const QStringList &colors)
{
    d->colors = colors;
}

QStringList velorinChartView::colors() const
{
    return d->colors;
}

void velorinChartView::setTitle(const QString &title)
{
    d->title = title;
}

const QString &velorinChartView::title() const
{
    return d->title;
}

// Appends to what is there already; the next update() that finds values clears the list and
// rebuilds it.
void velorinChartView::addPiece(QString name, QColor color, double percentage, double value)
{
    d->pieces << velorinChartPiece(name, color, percentage, value);
}

void velorinChartView::setTitleSize(const int &size)
{
    d->titleSize = size;
}

int velorinChartView::titleSize() const
{
    return int(d->titleSize);
}

void velorinChartView::setLegendSize(const int &size)
{
    d->legendSize = size;
}

int velorinChartView::legendSize() const
{
    return int(d->legendSize);
}

void velorinChartView::setForegroundColor(const QColor &color)
{
    d->foregroundColor = color;
    updateColors();
}

void velorinChartView::setBackgroundColor(const QColor &color)
{
    d->backgroundColor = color;
    updateColors();
}

const QColor &velorinChartView::foregroundColor() const
{
    return d->foregroundColor;
}

const QColor &velorinChartView::backgroundColor() const
{
    return d->backgroundColor;
}

void velorinChartView::updateColors()
{
    d->setStyleSheet("background: " + d->backgroundColor.name() + "; color: " + d->foregroundColor.name() + ";");
    update();
}

void velorinChartView::setType(Type type)
{
    d->type = type;
}

void velorinChartView::setLegendType(LegendType type)
{
    d->legendType = type;
}

void velorinChartView::setShadows(bool shadows)
{
    d->shadows = shadows;
}

void velorinChartView::setFont(const QFont &font)
{
    d->font = font;
}

namespace {
// Rounds to the nearest multiple of 1/scale, halves away from zero; small
// values keep more decimals.
double roundedValue(double value)
{
    // 0.00123456 takes the scale 100000, becomes 123.456, rounds to 123 and gives 0.00123.
    double scale = 100;
    if (value < 0.00001)
        scale = 100000000;
    else if (value < 0.01)
        scale = 100000;
    return std::round(value * scale) / scale;
}
} // namespace

void velorinChartView::update()
{
    const int n = d->values.size();
    // Without values the existing pieces are kept and no repaint is requested here.
    if (n < 1)
        return;

    // Missing names and colours are filled in: Data1, Data2, ... and the colour panel.
    const QStringList automaticColors = velorinColorMap::randomColors(n, false);
    double total = 0;
    for (double value : qAsConst(d->values))
        total += value;
    // Values that sum to zero would otherwise divide by zero below.
    if (total == 0)
        total = 1;

    d->pieces.clear();
    for (int i = 0; i < n; ++i) {
        const double value = d->values.at(i);
        // Names and colours may be shorter than the values; each gap is filled by index, so the
        // third value without a name becomes Data3.
        const QString name = i < d->names.size() ? d->names.at(i) : "Data" + QString::number(i + 1);
        const QString color = i < d->colors.size() ? d->colors.at(i) : automaticColors.at(i);
        // Rounded to a tenth of a percent, so the shares need not add up to 100: three equal
        // values give 33.3 each, 99.9 together, and a pie of 359.64 degrees.
        const double percentage = std::round(1000 * value / total) / 10;
        // The share comes from the unrounded value; only the number shown is rounded.
        addPiece(name, QColor(color), percentage, roundedValue(value));
    }
    // Qualified to reach the widget's own update(), which schedules a paint event instead of
    // painting at once.
    d->QWidget::update();
}

void velorinChartView::onExport()
{
    // A hidden widget is not exported, and the user gets no dialog.
    if (!d->isVisible())
        return;
    velorinExporter::exportWidgetAsImagWithDialog(d);
}
