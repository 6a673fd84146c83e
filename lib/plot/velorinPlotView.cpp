#include "velorinPlotView.h"

#include "velorinColorMap.h"
#include "velorinPlotHistogram.h"
#include "velorinPlotLegend.h"
#include "velorinExporter.h"
#include "velorinPlotRenderer.h"
#include "velorinPlotScaleDraw.h"
#include "velorinTimeScaleDraw.h"
#include "velorinTimeScaleEngine.h"

#include <jnxAbstractViewFactory.h>
#include <jnxLogger.h>
#include <jnxNumberText.h>
#include <jnxOrderedPieces.h>

#include <qwt_color_map.h>
#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QImageWriter>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <cmath>

class velorinPlotViewPrivate : public QwtPlot
{
public:
    explicit velorinPlotViewPrivate(QWidget *parent, QWidget *holder)
        : QwtPlot(parent), zoomer(nullptr), legend(nullptr), legendSize(10), grid(nullptr), alpha(0),
          background(Qt::white), foreground(Qt::black), holder(holder)
    {
    }

    // Curves and histograms belong to their owners: they are taken off the
    // plot, never deleted with it. The grid is deleted even when detached.
    ~velorinPlotViewPrivate() override
    {
        delete grid;
        detachItems(QwtPlotItem::Rtti_PlotItem, false);
        if (holder != parentWidget())
            delete holder;
    }

    QwtPlotZoomer *zoomer;
    // Null as soon as the plot deletes it: the layout it then updates asks
    // for the plot's room, which counts the legend.
    QPointer<velorinPlotLegend> legend;
    int legendSize;
    QwtPlotGrid *grid;
    int alpha;
    QColor background;
    QColor foreground;
    QList<velorinPlotCurve *> curves;
    // The view's draw count once each curve was attached.
    QHash<const velorinPlotCurve *, quint64> drawnAt;
    // The hidden widget made to parent a plot created without parent.
    QWidget *holder;
    // The y axis always takes in 0.
    bool yFromZero = false;
    // Curves of one title share a colour and one legend entry.
    bool titlesAlike = false;
    // The look of the plot without items, which clearToEmpty() brings back: the
    // axis titles and axis ranges last set while no item was attached.
    QString emptyAxisTitles[QwtPlot::axisCnt];
    QwtInterval emptyRanges[QwtPlot::axisCnt];

    bool hasItems() const
    {
        return !itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty() || !itemList(QwtPlotItem::Rtti_PlotHistogram).isEmpty();
    }

    // The horizontal axes fit their labels into any length (thinned out by
    // velorinPlotScaleDraw, slanted by velorinTimeScaleDraw): the plot needs
    // the width of its vertical axes, of a legend beside the canvas and of a
    // small canvas, not the room of every label side by side that Qwt asks
    // for, which would widen the grid that holds the plot beyond its page.
    QSize minimumWidthHint() const
    {
        QSize hint = QwtPlot::minimumSizeHint();
        const int spacing = plotLayout()->spacing();
        const QMargins margins = contentsMargins();
        int width = margins.left() + margins.right() + 2 * frameWidth() + minimumCanvasWidth;
        for (int axis : {QwtPlot::yLeft, QwtPlot::yRight})
            if (axisEnabled(axis))
                width += axisWidget(axis)->minimumSizeHint().width() + spacing;
        const QwtPlot::LegendPosition place = plotLayout()->legendPosition();
        if (legend && (place == QwtPlot::LeftLegend || place == QwtPlot::RightLegend))
            width += legend->sizeHint().width() + spacing;
        hint.setWidth(std::min(hint.width(), width));
        return hint;
    }

    // The height the plot needs at least: its title (the lines it takes at
    // the width the layout gives it, one line before any layout), the bottom
    // axis, a legend over or under the canvas (its entries broken to that
    // width) and a small canvas. A grid of plots then fits a low page, and a
    // title that wraps is never covered by the axis below it, nor the canvas
    // squeezed away by the legend.
    QSize minimumSizeHint() const override;
    // The title's height at the width the last layout gave it.
    int titleHeight() const;
    // The height of a legend over or under the canvas, its entries as last
    // fitted to the plot's width; 0 for none or one beside the canvas.
    int legendHeight() const;
    // The minimum height when the plot last asked its parent for room.
    int hintedHeight = -1;

    // No taller than the minimum: rows of plots in a grid share its height
    // alike, whatever their plots show.
    QSize sizeHint() const override
    {
        return QSize(QwtPlot::sizeHint().width(), minimumSizeHint().height());
    }

    // Lays out again while an axis asks for other room beyond its end ticks
    // than it was given, then fits the title to the canvas laid out: the
    // title's size follows the present width alone, whatever sizes the plot
    // had before.
    void updateLayout() override;

    // The title in the largest size up to its nominal one at which it takes
    // one line over the canvas, at least smallestTitle points (where it may
    // take two lines).
    void fitTitle();

    static const int minimumCanvasWidth = 100;
    static const int minimumCanvasHeight = 60;
    static const int smallestTitle = 11;
    int titlePoints = 17;

    // A curve destroyed by its owner leaves the list and the drawing; true
    // when it was listed.
    bool forgetCurve(QObject *curve)
    {
        const auto gone = std::remove_if(curves.begin(), curves.end(),
                                         [curve](velorinPlotCurve *listed) { return listed == curve; });
        if (gone == curves.end())
            return false;
        curves.erase(gone, curves.end());
        drawnAt.remove(static_cast<velorinPlotCurve *>(curve));
        replot();
        return true;
    }

protected:
    // Axes changed while the plot was hidden keep the extents of their old
    // labels until laid out again.
    void showEvent(QShowEvent *event) override
    {
        QwtPlot::showEvent(event);
        updateLayout();
    }
};

QSize velorinPlotViewPrivate::minimumSizeHint() const
{
    QSize hint = minimumWidthHint();
    const QMargins margins = contentsMargins();
    int height = margins.top() + margins.bottom() + 2 * frameWidth() + minimumCanvasHeight;
    if (!title().isEmpty())
        height += titleHeight() + plotLayout()->spacing();
    for (int axis : {QwtPlot::xBottom, QwtPlot::xTop})
        if (axisEnabled(axis))
            height += axisWidget(axis)->minimumSizeHint().height() + plotLayout()->spacing();
    hint.setHeight(height + legendHeight());
    return hint;
}

int velorinPlotViewPrivate::legendHeight() const
{
    const QwtPlot::LegendPosition place = plotLayout()->legendPosition();
    if (!legend || legend->isEmpty() || (place != QwtPlot::TopLegend && place != QwtPlot::BottomLegend))
        return 0;
    return legend->sizeHint().height() + plotLayout()->spacing();
}

int velorinPlotViewPrivate::titleHeight() const
{
    const int width = plotLayout()->titleRect().toRect().width();
    if (width <= 0)
        return QFontMetrics(title().font()).lineSpacing();
    return int(std::ceil(title().heightForWidth(width)));
}

void velorinPlotViewPrivate::updateLayout()
{
    // Qwt sets the room an axis leaves beyond its end ticks for their labels
    // when it updates the axes, measured at the axis length of that moment;
    // an axis the layout then shortened (a smaller panel, wider labels on the
    // other axis) would cut its end labels. The room is measured again at the
    // new lengths until it settles.
    for (int pass = 0; pass < 4; ++pass) {
        QwtPlot::updateLayout();
        bool settled = true;
        for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
            QwtScaleWidget *scale = axisWidget(axis);
            if (!axisEnabled(axis))
                continue;
            int start = 0;
            int end = 0;
            scale->getBorderDistHint(start, end);
            if (start != scale->startBorderDist() || end != scale->endBorderDist()) {
                scale->setBorderDist(start, end);
                settled = false;
            }
        }
        if (settled)
            break;
    }
    fitTitle();
    // A title or legend that now takes more or fewer lines asks for other room.
    const int heightNow = minimumSizeHint().height();
    if (heightNow != hintedHeight) {
        hintedHeight = heightNow;
        updateGeometry();
    }
}

void velorinPlotViewPrivate::fitTitle()
{
    QwtText text = title();
    // The title stands over the canvas.
    const int width = canvas()->width() > 0 ? canvas()->width() : contentsRect().width();
    if (text.isEmpty() || width <= 0)
        return;
    QFont font = text.font();
    int points = titlePoints;
    for (; points > smallestTitle; --points) {
        font.setPointSize(points);
        if (QFontMetrics(font).horizontalAdvance(text.text()) < width)
            break;
    }
    if (text.font().pointSize() == points)
        return;
    font.setPointSize(points);
    text.setFont(font);
    setTitle(text);
}

namespace {

// The colour answered when the plot no longer exists.
const QColor &noColor()
{
    static const QColor none;
    return none;
}

QFont verdana(int pointSize)
{
    QFont font(QStringLiteral("verdana"));
    font.setPointSize(pointSize);
    font.setBold(false);
    return font;
}

} // namespace

velorinPlotView::velorinPlotView(QWidget *parent) : jnxAbstractView(nullptr)
{
    QWidget *holder = parent ? nullptr : new QWidget;
    d = new velorinPlotViewPrivate(parent ? parent : holder, holder);

    // The plot shrinks to its minimum size hint, not its size hint: a grid of
    // plots then fits a small window, or scrolls by no more than it must.
    d->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (QFrame *frame = qobject_cast<QFrame *>(d->canvas()))
        frame->setFrameStyle(QFrame::NoFrame);
    d->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);

    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        d->setAxisScaleDraw(axis, new velorinPlotScaleDraw);

    d->zoomer = new QwtPlotZoomer(QwtPlot::xBottom, QwtPlot::yLeft, d->canvas(), true);
    d->zoomer->setMousePattern(QwtEventPattern::MouseSelect2, Qt::RightButton, Qt::ControlModifier);
    d->zoomer->setMousePattern(QwtEventPattern::MouseSelect3, Qt::RightButton);

    setLegendVisible(false);

    d->grid = new QwtPlotGrid;
    d->grid->setPen(QPen(Qt::black, 0.0, Qt::DotLine));
    d->grid->setMajorPen(QPen(Qt::gray, 0.0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    d->grid->attach(d);
    setGridVisible(false);

    setTitle(QString());
    setTitleSize(17);
    setAxisTitleSizeX(15);
    setAxisTitleSizeY(15);

    setAxisScaleX(0, 0);
    setAxisScaleY(0, 0);

    updateColors();
}

velorinPlotView::~velorinPlotView()
{
    emit detach();
    if (d) {
        QWidget *holder = d->parentWidget() == d->holder ? d->holder : nullptr;
        delete d;
        delete holder;
    }
}

jnxAbstractView *createPlotView()
{
    return new velorinPlotView(nullptr);
}

bool velorinPlotView::registered()
{
    return jnxAbstractViewFactory::instance()->registerViewType(QStringLiteral("velorinPlotView"), createPlotView,
                                                                QStringLiteral("velorinPlotView"));
}

QString velorinPlotView::identifier() const
{
    return QStringLiteral("velorinPlotView");
}

QWidget *velorinPlotView::widget()
{
    return d;
}

bool velorinPlotView::plotExists() const
{
    if (d)
        return true;
    const QString name = objectName().isEmpty() ? identifier() : identifier() + QLatin1Char(' ') + objectName();
    jnxLog(17, name + QStringLiteral(": the plot widget was destroyed"));
    return false;
}

QString velorinPlotView::content() const
{
    return writtenContent();
}

namespace {

// The samples a curve shows, shared with it; copied when the curve holds
// them in another series than its own.
velorinPlotCurveSamples shownSamples(const velorinPlotCurve *curve)
{
    velorinPlotCurveSamples samples = curve->samples();
    const int size = curve->dataSize();
    if (samples.size() == size)
        return samples;
    QVector<QPointF> copied(size);
    for (int i = 0; i < size; ++i)
        copied[i] = QPointF(curve->sampleX(i), curve->sampleY(i));
    return velorinPlotCurveSamples(copied);
}

// The samples each of curves shows (see shownSamples()), in their order.
QVector<velorinPlotCurveSamples> shownCurves(const QList<velorinPlotCurve *> &curves)
{
    QVector<velorinPlotCurveSamples> shown;
    shown.reserve(curves.size());
    for (const velorinPlotCurve *curve : curves)
        shown << shownSamples(curve);
    return shown;
}

// Per curve: the sample count, then "x y" per sample, each number in the
// shortest form that reads back to it (jnxNumberText); every line ends with
// a line feed. Slices of the samples are formatted side by side and handed
// on in order.
bool writeCurves(const QVector<velorinPlotCurveSamples> &curves, const std::function<bool(const QByteArray &)> &write)
{
    // Pieces of about a hundred kilobytes: work enough for a thread, little
    // memory for those made ahead.
    constexpr int samplesPerPiece = 1 << 12;
    jnxOrderedPieces pieces(write);
    for (const velorinPlotCurveSamples &curve : curves) {
        const int size = curve.size();
        for (int from = 0; from == 0 || from < size; from += samplesPerPiece) {
            const bool going = pieces.add([curve, size, from] {
                const int to = std::min(size, from + samplesPerPiece);
                const QVector<QPointF> &samples = curve.samples();
                QByteArray text;
                text.reserve((to - from + 1) * (2 * jnxNumberText::maximumLength + 2));
                if (from == 0) {
                    jnxNumberText::append(text, static_cast<long long>(size));
                    text += '\n';
                }
                for (int i = from; i < to; ++i) {
                    jnxNumberText::append(text, samples.at(i).x());
                    text += ' ';
                    jnxNumberText::append(text, samples.at(i).y());
                    text += '\n';
                }
                return text;
            });
            if (!going)
                return false;
        }
    }
    return pieces.finish();
}

qint64 curvesSizeHint(const QVector<velorinPlotCurveSamples> &curves)
{
    qint64 bytes = 0;
    for (const velorinPlotCurveSamples &curve : curves) {
        const QVector<QPointF> &samples = curve.samples();
        const int size = curve.size();
        bytes += QByteArray::number(size).size() + 1 + 2 * qint64(size)
            + jnxNumberText::estimatedLength(size, [&samples](qint64 i) { return samples.at(int(i)).x(); })
            + jnxNumberText::estimatedLength(size, [&samples](qint64 i) { return samples.at(int(i)).y(); });
    }
    return bytes;
}

} // namespace

bool velorinPlotView::writeContent(const std::function<bool(const QByteArray &)> &write) const
{
    if (!plotExists())
        return true;
    return writeCurves(shownCurves(d->curves), write);
}

qint64 velorinPlotView::contentSizeHint() const
{
    if (!d)
        return 0;
    return curvesSizeHint(shownCurves(d->curves));
}

jnxAbstractView::Drawing velorinPlotView::drawnSince(quint64 mark) const
{
    if (!d || drawCount() <= mark)
        return {};
    QVector<velorinPlotCurveSamples> curves;
    for (const velorinPlotCurve *curve : qAsConst(d->curves))
        if (d->drawnAt.value(curve) > mark)
            curves << shownSamples(curve);
    if (curves.isEmpty())
        return {};
    return {[curves](const std::function<bool(const QByteArray &)> &write) { return writeCurves(curves, write); },
            curvesSizeHint(curves)};
}

void velorinPlotView::clear()
{
    if (!d)
        return;
    d->curves.clear();
    d->drawnAt.clear();
    d->detachItems(QwtPlotItem::Rtti_PlotItem, false);
    d->replot();
    noteDrawn();
}

void velorinPlotView::clearToEmpty()
{
    if (!d)
        return;
    clear();
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) {
        setAxisTitle(d->emptyAxisTitles[axis], axis);
        setAxisRange(axis, d->emptyRanges[axis].minValue(), d->emptyRanges[axis].maxValue());
    }
    updateZoom();
    d->replot();
}

void velorinPlotView::forgetCurve(QObject *curve)
{
    if (d && d->forgetCurve(curve))
        noteDrawn();
}

velorinPlotView &velorinPlotView::operator<<(velorinPlotCurve *curve)
{
    addCurves({curve});
    return *this;
}

int velorinPlotView::addCurves(const QList<velorinPlotCurve *> &curves, OtherColors others)
{
    if (!d)
        return 0;
    // The colours in use and the first curve of each title are taken once
    // and kept as the curves come: a curve costs the panel's length, never
    // the count of curves before it.
    const auto rgb = [](const QColor &color) { return color.rgb() & RGB_MASK; };
    const QStringList panelNames = velorinColorMap::colorsPanel();
    QVector<QRgb> panel;
    for (const QString &name : panelNames)
        panel << rgb(QColor(name));
    QHash<QRgb, int> uses;
    QHash<QString, velorinPlotCurve *> firstOfTitle;
    const auto take = [&](velorinPlotCurve *curve) {
        ++uses[rgb(curve->color())];
        if (d->titlesAlike && !firstOfTitle.contains(curve->title()))
            firstOfTitle.insert(curve->title(), curve);
    };
    for (velorinPlotCurve *other : qAsConst(d->curves))
        take(other);
    int taken = 0;
    // The curves attached now are drawn with the count this call raises.
    const quint64 draw = drawCount() + 1;
    bool attached = false;
    for (velorinPlotCurve *curve : curves) {
        if (curve && d->curves.size() >= maximumCurves)
            break;
        ++taken;
        if (!curve)
            continue;
        velorinPlotCurve *sameTitle = d->titlesAlike ? firstOfTitle.value(curve->title()) : nullptr;
        curve->plotItem()->setItemAttribute(QwtPlotItem::Legend, !sameTitle);
        curve->plotItem()->attach(d);
        const bool ownColor = others == KeepOtherColors && !panel.contains(rgb(curve->color()));
        if (sameTitle) {
            if (!ownColor)
                curve->setColor(sameTitle->color());
            curve->plotItem()->setVisible(sameTitle->plotItem()->isVisible());
        } else if (!ownColor && (!panel.contains(rgb(curve->color())) || uses.value(rgb(curve->color())) > 0)) {
            // The first panel colour no curve uses; once the panel is used
            // up, colours repeat in panel order.
            const auto free = std::find_if(panel.cbegin(), panel.cend(), [&](QRgb c) { return uses.value(c) == 0; });
            curve->setColor(QColor(free != panel.cend() ? panelNames.at(int(free - panel.cbegin()))
                                                        : panelNames.at(d->curves.size() % panel.size())));
        }
        d->curves.append(curve);
        d->drawnAt.insert(curve, draw);
        attached = true;
        take(curve);
        connect(this, &velorinPlotView::detach, curve, &velorinPlotCurve::detach, Qt::UniqueConnection);
        connect(curve, &QObject::destroyed, this, &velorinPlotView::forgetCurve, Qt::UniqueConnection);
    }
    if (attached)
        noteDrawn();
    return taken;
}

velorinPlotView &velorinPlotView::operator<<(velorinPlotHistogram *histogram)
{
    if (!histogram || !d)
        return *this;
    histogram->plotItem()->attach(d);
    noteDrawn();
    setAxisFromZeroY(true);
    connect(this, &velorinPlotView::detach, histogram, &velorinPlotHistogram::detach, Qt::UniqueConnection);
    return *this;
}

QList<velorinPlotCurve *> velorinPlotView::plotCurveList() const
{
    if (!plotExists())
        return QList<velorinPlotCurve *>();
    return d->curves;
}

velorinPlotCurve *velorinPlotView::plotCurve(const QString &title) const
{
    if (!plotExists() || d->curves.isEmpty())
        return nullptr;
    if (title.isEmpty())
        return d->curves.first();
    for (velorinPlotCurve *curve : qAsConst(d->curves)) {
        if (curve->title() == title)
            return curve;
    }
    return nullptr;
}

void velorinPlotView::setCurveStyle(velorinPlotCurve::Style style)
{
    if (!d)
        return;
    for (velorinPlotCurve *curve : qAsConst(d->curves))
        curve->setStyle(style);
}

void velorinPlotView::setAlphaCurveAreaColor(int alpha)
{
    if (!d)
        return;
    d->alpha = qBound(0, alpha, 255);
    fillCurveArea();
}

double velorinPlotView::alphaCurveAreaColor() const
{
    if (!plotExists())
        return 0.0;
    return d->alpha;
}

void velorinPlotView::fillCurveArea()
{
    if (!d)
        return;
    for (velorinPlotCurve *curve : qAsConst(d->curves)) {
        QColor color = curve->color();
        color.setAlphaF(d->alpha / 255.0);
        curve->setColorArea(color);
    }
}

void velorinPlotView::setAxisFromZeroY(bool on)
{
    if (!d)
        return;
    d->yFromZero = on;
    const QwtScaleDiv &y = d->axisScaleDiv(QwtPlot::yLeft);
    setAxisRange(QwtPlot::yLeft, y.lowerBound(), y.upperBound());
}

void velorinPlotView::setCurvesOfATitleAlike(bool on)
{
    if (d)
        d->titlesAlike = on;
}

bool velorinPlotView::isAxisFromZeroY() const
{
    return plotExists() && d->yFromZero;
}

void velorinPlotView::setAxisRange(int axis, double min, double max)
{
    if (!d)
        return;
    if (axis == QwtPlot::yLeft && d->yFromZero && !dynamic_cast<QwtLogScaleEngine *>(d->axisScaleEngine(axis))) {
        min = std::min(min, 0.0);
        max = std::max(max, 0.0);
    }
    if (!d->hasItems())
        d->emptyRanges[axis] = QwtInterval(min, max);
    if (min >= max)
        d->setAxisScale(axis, max - 0.5, max + 0.5);
    else
        d->setAxisScale(axis, min, max);
}

void velorinPlotView::setAxisScaleX(const double &min, const double &max)
{
    setAxisRange(QwtPlot::xBottom, min, max);
}

void velorinPlotView::setAxisScaleY(const double &min, const double &max)
{
    setAxisRange(QwtPlot::yLeft, min, max);
}

void velorinPlotView::setAxisScaleX(const QwtInterval &interval)
{
    setAxisRange(QwtPlot::xBottom, interval.minValue(), interval.maxValue());
}

void velorinPlotView::setAxisScaleY(const QwtInterval &interval)
{
    setAxisRange(QwtPlot::yLeft, interval.minValue(), interval.maxValue());
}

namespace {

// A linear axis of dates divides on calendar units.
QwtScaleEngine *scaleEngine(velorinPlotView::Scale scale, bool dates = false)
{
    switch (scale) {
    case velorinPlotView::LinearScale:
        if (dates)
            return new velorinTimeScaleEngine;
        return new QwtLinearScaleEngine;
    case velorinPlotView::LogScale:
        return new QwtLogScaleEngine(10);
    }
    return nullptr;
}

} // namespace

void velorinPlotView::setAxisScaleX(Scale scale)
{
    if (!d)
        return;
    const bool dates = dynamic_cast<const velorinTimeScaleDraw *>(d->axisScaleDraw(QwtPlot::xBottom));
    if (QwtScaleEngine *engine = scaleEngine(scale, dates))
        d->setAxisScaleEngine(QwtPlot::xBottom, engine);
    updateAxes();
    update();
}

void velorinPlotView::setAxisScaleY(Scale scale)
{
    if (!d)
        return;
    if (QwtScaleEngine *engine = scaleEngine(scale))
        d->setAxisScaleEngine(QwtPlot::yLeft, engine);
    updateAxes();
    update();
}

void velorinPlotView::setAxisScaleDrawDateX()
{
    if (!d)
        return;
    d->setAxisScaleDraw(QwtPlot::xBottom, new velorinTimeScaleDraw);
    if (!dynamic_cast<QwtLogScaleEngine *>(d->axisScaleEngine(QwtPlot::xBottom)))
        d->setAxisScaleEngine(QwtPlot::xBottom, new velorinTimeScaleEngine);
    updateAxes();
}

void velorinPlotView::updateAxes()
{
    if (!d)
        return;
    QwtInterval x;
    QwtInterval y;
    for (const velorinPlotCurve *curve : qAsConst(d->curves)) {
        if (curve->plotItem()->isVisible()) {
            x |= curve->intervalAxisX();
            y |= curve->intervalAxisY();
        }
    }
    if (x.maxValue() > x.minValue()) {
        setAxisScaleX(x);
        setAxisScaleY(y);
    }
    d->updateAxes();
    updateZoom();
}

void velorinPlotView::updateZoom()
{
    if (!d)
        return;
    d->updateAxes();
    const QwtScaleDiv &x = d->axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv &y = d->axisScaleDiv(QwtPlot::yLeft);
    d->zoomer->setZoomBase(QRectF(x.lowerBound(), y.lowerBound(), x.range(), y.range()));
}

void velorinPlotView::setAxisMaxMajor(const int &n, const int &axis)
{
    if (!d)
        return;
    d->setAxisMaxMajor(axis, n);
}

void velorinPlotView::setAxisMaxMajorX(const int &n)
{
    setAxisMaxMajor(n, QwtPlot::xBottom);
}

void velorinPlotView::setAxisMaxMajorY(const int &n)
{
    setAxisMaxMajor(n, QwtPlot::yLeft);
}

void velorinPlotView::setAxisMaxMinor(const int &n, const int &axis)
{
    if (!d)
        return;
    d->setAxisMaxMinor(axis, n);
}

void velorinPlotView::setAxisMaxMinorX(const int &n)
{
    setAxisMaxMinor(n, QwtPlot::xBottom);
}

void velorinPlotView::setAxisMaxMinorY(const int &n)
{
    setAxisMaxMinor(n, QwtPlot::yLeft);
}

void velorinPlotView::enableAxisYright(bool on)
{
    if (!d)
        return;
    d->enableAxis(QwtPlot::yRight, on);
}

void velorinPlotView::setAxisColorBarEnabled(const bool &on, const int &axis)
{
    if (!d)
        return;
    if (QwtScaleWidget *scale = d->axisWidget(axis))
        scale->setColorBarEnabled(on);
}

void velorinPlotView::setAxisColorMap(const QwtInterval &interval, QwtColorMap *map, const int &axis)
{
    QwtScaleWidget *scale = d ? d->axisWidget(axis) : nullptr;
    if (!scale) {
        delete map;
        return;
    }
    scale->setColorMap(interval, map);
    d->setAxisScale(axis, interval.minValue(), interval.maxValue());
}

void velorinPlotView::setTitle(const QString &title)
{
    if (!d)
        return;
    QwtText text = d->title();
    text.setText(title);
    text.setFont(verdana(d->titlePoints));
    d->setTitle(text);
    d->fitTitle();
}

QString velorinPlotView::title() const
{
    if (!plotExists())
        return QString();
    return d->title().text();
}

void velorinPlotView::setTitleSize(const int &size)
{
    if (!d)
        return;
    d->titlePoints = size;
    QwtText text = d->title();
    text.setFont(verdana(size));
    d->setTitle(text);
    d->fitTitle();
}

int velorinPlotView::titleSize() const
{
    if (!plotExists())
        return 0;
    return d->titlePoints;
}

void velorinPlotView::setAxisTitleX(const QString &title)
{
    setAxisTitle(title, QwtPlot::xBottom);
}

void velorinPlotView::setAxisTitleY(const QString &title)
{
    setAxisTitle(title, QwtPlot::yLeft);
}

void velorinPlotView::setAxisTitle(const QString &title, const int &axis)
{
    if (!d)
        return;
    QwtText text = d->axisTitle(axis);
    text.setText(title);
    d->setAxisTitle(axis, text);
    if (!d->hasItems() && axis >= 0 && axis < QwtPlot::axisCnt)
        d->emptyAxisTitles[axis] = title;
}

QString velorinPlotView::axisTitleX() const
{
    if (!plotExists())
        return QString();
    return d->axisTitle(QwtPlot::xBottom).text();
}

QString velorinPlotView::axisTitleY() const
{
    if (!plotExists())
        return QString();
    return d->axisTitle(QwtPlot::yLeft).text();
}

void velorinPlotView::setAxisTitleSizeX(const int &size)
{
    setAxisTitleSize(size, QwtPlot::xBottom);
}

void velorinPlotView::setAxisTitleSizeY(const int &size)
{
    setAxisTitleSize(size, QwtPlot::yLeft);
}

void velorinPlotView::setAxisTitleSize(const int &size, const int &axis)
{
    if (!d)
        return;
    QwtText text = d->axisTitle(axis);
    QFont font = d->title().font();
    font.setPointSize(size);
    text.setFont(font);
    d->setAxisTitle(axis, text);
}

int velorinPlotView::axisTitleSize(const int &axis) const
{
    if (!plotExists())
        return 0;
    return d->axisTitle(axis).font().pointSize();
}

void velorinPlotView::setLegendVisible(bool visible)
{
    if (!d)
        return;
    if (d->legend) {
        d->insertLegend(nullptr); // deletes the legend and updates the layout
        d->legend = nullptr;
    }
    if (visible)
        insertLegend(LegendRight);
}

bool velorinPlotView::isLegendVisible() const
{
    if (!plotExists())
        return false;
    return d->legend != nullptr;
}

void velorinPlotView::insertLegend(LegendPosition position)
{
    if (!d)
        return;
    d->legend = new velorinPlotLegend;
    d->legend->setDefaultItemMode(QwtLegendData::Checkable);
    d->insertLegend(d->legend, QwtPlot::RightLegend, -1);
    setLegendPosition(position);
    setLegendSize(d->legendSize);

    connect(d->legend, &QwtLegend::checked, this,
            [this](const QVariant &itemInfo, bool on, int) { showItem(d->infoToItem(itemInfo), on); });

    for (QwtPlotItem *item : d->itemList()) {
        if (!item->testItemAttribute(QwtPlotItem::Legend) || !item->isVisible())
            continue;
        if (auto *label = qobject_cast<QwtLegendLabel *>(d->legend->entryWidget(item)))
            label->setChecked(true);
    }
}

void velorinPlotView::setLegendPosition(LegendPosition position)
{
    if (!d || !d->legend)
        return;
    QwtPlot::LegendPosition place = QwtPlot::RightLegend;
    switch (position) {
    case LegendLeft:
        place = QwtPlot::LeftLegend;
        break;
    case LegendTop:
        place = QwtPlot::TopLegend;
        break;
    case LegendBottom:
        place = QwtPlot::BottomLegend;
        break;
    default:
        break;
    }
    // A legend over or under the canvas may take half the plot's height, as
    // one beside it takes half its width: room for a few rows of entries.
    d->plotLayout()->setLegendPosition(place, 0.5);
    d->legend->setEntriesBroken(place == QwtPlot::BottomLegend || place == QwtPlot::TopLegend);
}

velorinPlotView::LegendPosition velorinPlotView::legendPosition() const
{
    if (!plotExists() || !d->legend)
        return LegendRight;
    switch (d->plotLayout()->legendPosition()) {
    case QwtPlot::BottomLegend:
        return LegendBottom;
    case QwtPlot::TopLegend:
        return LegendTop;
    case QwtPlot::LeftLegend:
        return LegendLeft;
    default:
        return LegendRight;
    }
}

void velorinPlotView::setLegendSize(const int &size)
{
    if (!d)
        return;
    d->legendSize = size;
    if (!d->legend)
        return;
    for (QwtPlotItem *item : d->itemList()) {
        if (!item->testItemAttribute(QwtPlotItem::Legend))
            continue;
        QwtText text = item->title();
        text.setFont(verdana(size));
        item->setTitle(text);
    }
}

int velorinPlotView::legendSize() const
{
    if (!plotExists())
        return 0;
    return d->legendSize;
}

void velorinPlotView::setGridVisible(bool visible)
{
    if (!d)
        return;
    d->grid->attach(d);
    d->grid->setVisible(visible);
    update();
}

bool velorinPlotView::isGridVisible() const
{
    if (!plotExists())
        return false;
    return d->grid->isVisible();
}

void velorinPlotView::setBackgroundColor(const QColor &color)
{
    if (!d)
        return;
    d->setCanvasBackground(QBrush(color));
    d->zoomer->setRubberBandPen(QPen(color.value() < 128 ? Qt::white : Qt::black));
    d->background = color;
    updateColors();
}

const QColor &velorinPlotView::backgroundColor() const
{
    if (!plotExists())
        return noColor();
    return d->background;
}

void velorinPlotView::setForegroundColor(const QColor &color)
{
    if (!d)
        return;
    d->foreground = color;
    updateColors();
}

const QColor &velorinPlotView::foregroundColor() const
{
    if (!plotExists())
        return noColor();
    return d->foreground;
}

void velorinPlotView::updateColors()
{
    if (!d)
        return;
    const QString sheet = QStringLiteral("background: ") + d->background.name() + QStringLiteral("; color: ") +
                          d->foreground.name() + QStringLiteral(";");
    if (d->styleSheet() != sheet) {
        d->setStyleSheet(sheet);
        if (d->legend)
            d->legend->showEdges();
    }
    update();
}

void velorinPlotView::setStyleSheet(const QString &styleSheet)
{
    if (!d)
        return;
    d->setStyleSheet(styleSheet);
    if (d->legend)
        d->legend->showEdges();
}

void velorinPlotView::update()
{
    if (!d)
        return;
    d->replot();
}

void velorinPlotView::showItem(QwtPlotItem *item, bool on)
{
    if (!d)
        return;
    if (item)
        item->setVisible(on);
    if (item && d->titlesAlike)
        for (velorinPlotCurve *curve : qAsConst(d->curves))
            if (curve->plotItem()->title() == item->title())
                curve->plotItem()->setVisible(on);
    updateAxes();
    update();
}

void velorinPlotView::onExport()
{
    if (!plotExists() || d->isHidden())
        return;

    QStringList filters;
    filters << QStringLiteral("PDF Documents (*.pdf)") << QStringLiteral("SVG Documents (*.svg)")
            << QStringLiteral("Postscript Documents (*.ps)");
    for (const QByteArray &format : QImageWriter::supportedImageFormats()) {
        const QString name = QString::fromLatin1(format);
        filters << name.toUpper() + QStringLiteral(" (*.") + name + QStringLiteral(")");
    }

    QFileDialog dialog(d, title(), QDir::homePath(), filters.join(QStringLiteral(";;")));
    dialog.setStyleSheet(QStringLiteral("background-color: none ; color: none; background: none;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    QString name = dialog.selectedFiles().first();
    const QString filter = dialog.selectedNameFilter();
    if (QFileInfo(name).suffix().isEmpty() && !filter.isEmpty()) {
        static const QRegularExpression suffix(QStringLiteral("(?:^\\*\\.(?!.*\\()|\\(\\*\\.)(\\w+)"));
        const QRegularExpressionMatch match = suffix.match(filter);
        if (match.hasMatch())
            name += QLatin1Char('.') + match.captured(1);
    }
    if (!velorinExporter::acceptChoice(d, QStringLiteral("export file"), name))
        return;
    QString reason;
    if (!onRenderer(name, &reason))
        velorinExporter::showFailure(d, QStringLiteral("Unable to export the view to ") + name, reason);
}

bool velorinPlotView::onRenderer(const QString &path, QString *reason)
{
    velorinPlotRenderer renderer;
    if (plotExists())
        renderer.setView(this);
    renderer.setPath(path);
    renderer.setSize(QSize(300, 200));
    if (renderer.render())
        return true;
    if (reason)
        *reason = renderer.errorString();
    return false;
}
