/*
 * Checks the curve and histogram wrappers against the Qwt items behind them: state goes in through
 * the wrapper and is read back from the Qwt item, or is put into the Qwt item to see what the
 * wrapper then makes of it. The two helpers give typed, read-only access to the item that
 * plotItem() returns. A QwtPlot appears where attaching, detaching or copying an attached item is
 * the point; the other cases work on unattached items.
 */
#include "velorinPlotCurve.h"
#include "velorinPlotHistogram.h"

#include <gtest/gtest.h>

#include <qwt_column_symbol.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_histogram.h>
#include <qwt_symbol.h>

namespace {

// The downcast is unchecked, so it holds only while a curve's item is a QwtPlotCurve. A test that
// writes to the item casts the const away itself.
const QwtPlotCurve *qwtCurve(const velorinPlotCurve &curve)
{
    return static_cast<const QwtPlotCurve *>(curve.plotItem());
}

const QwtPlotHistogram *qwtHistogram(const velorinPlotHistogram &histogram)
{
    return static_cast<const QwtPlotHistogram *>(histogram.plotItem());
}

} // namespace

TEST(PlotCurve, NewCurve)
{
    velorinPlotCurve curve("prices");
    EXPECT_EQ(curve.title(), "prices");
    EXPECT_EQ(curve.color().name(), "#0000ff");
    EXPECT_EQ(curve.dataSize(), 0);
    // 0 to -1 is Qwt's invalid interval, with the maximum below the minimum: a curve without data
    // claims no range.
    EXPECT_EQ(curve.intervalAxisX().minValue(), 0.0);
    EXPECT_EQ(curve.intervalAxisX().maxValue(), -1.0);
    EXPECT_FALSE(curve.intervalAxisY().isValid());
    EXPECT_EQ(qwtCurve(curve)->pen().widthF(), 0.0);
    EXPECT_TRUE(qwtCurve(curve)->testRenderHint(QwtPlotItem::RenderAntialiased));
    EXPECT_TRUE(qwtCurve(curve)->testLegendAttribute(QwtPlotCurve::LegendShowLine));
}

TEST(PlotCurve, SamplesIntervalsAndTitle)
{
    velorinPlotCurve curve("c");
    curve.setData({QPointF(1, 2), QPointF(3, -4)});
    ASSERT_EQ(curve.dataSize(), 2);
    EXPECT_EQ(curve.sampleX(1), 3.0);
    EXPECT_EQ(curve.sampleY(1), -4.0);

    curve.setInterval(2, 1, 0, 0); // stored unchanged
    EXPECT_EQ(curve.intervalAxisX().minValue(), 2.0);
    EXPECT_EQ(curve.intervalAxisX().maxValue(), 1.0);

    // A bold 12 point courier font goes straight into the Qwt item. setTitle() then swaps the text
    // and keeps the 12 points, but sets the family back to verdana and drops the bold.
    QwtText title = curve.plotItem()->title();
    QFont font("courier", 12);
    font.setBold(true);
    title.setFont(font);
    curve.plotItem()->setTitle(title);
    curve.setTitle("renamed");
    const QFont result = curve.plotItem()->title().font();
    EXPECT_EQ(curve.title(), "renamed");
    EXPECT_EQ(result.pointSize(), 12);
    EXPECT_EQ(result.family(), "verdana");
    EXPECT_FALSE(result.bold());
}

// The samples handed out stay as they were once the curve takes others: a
// reader on another thread never sees them change or go.
TEST(PlotCurve, SamplesHandedOutOutliveTheCurvesNextData)
{
    velorinPlotCurve curve("c");
    EXPECT_EQ(curve.samples().size(), 0);
    curve.setData({QPointF(1, 2), QPointF(3, -4)});
    const velorinPlotCurveSamples taken = curve.samples();
    curve.setData({QPointF(5, 6)});
    EXPECT_EQ(taken.samples(), QVector<QPointF>({QPointF(1, 2), QPointF(3, -4)}));
    EXPECT_EQ(curve.samples().samples(), QVector<QPointF>({QPointF(5, 6)}));
}

TEST(PlotCurve, StylesAndPens)
{
    velorinPlotCurve curve("c");
    auto *item = const_cast<QwtPlotCurve *>(qwtCurve(curve));
    // With a red dashed pen 7 wide in place, the checks show that setColor() resets width and
    // style too, and not just the colour.
    item->setPen(QPen(Qt::red, 7.0, Qt::DashLine));
    curve.setColor(Qt::green);
    EXPECT_EQ(item->pen().widthF(), 0.0);
    EXPECT_EQ(item->pen().style(), Qt::SolidLine);
    EXPECT_EQ(curve.color(), QColor(Qt::green));

    curve.setStyle(velorinPlotCurve::CurveDots);
    EXPECT_EQ(item->style(), QwtPlotCurve::Dots);
    EXPECT_EQ(item->symbol(), nullptr);

    // Crosses come from the symbol alone, so the curve style becomes NoCurve; the symbol takes the
    // curve's colour of this moment, green.
    curve.setStyle(velorinPlotCurve::CurveCrosses);
    EXPECT_EQ(item->style(), QwtPlotCurve::NoCurve);
    ASSERT_NE(item->symbol(), nullptr);
    EXPECT_EQ(item->symbol()->style(), QwtSymbol::XCross);
    EXPECT_EQ(item->symbol()->size(), QSize(5, 5));
    EXPECT_EQ(item->symbol()->pen().color(), QColor(Qt::green));
    EXPECT_EQ(item->symbol()->brush().style(), Qt::NoBrush);

    curve.setStyle(velorinPlotCurve::CurveLines); // lines with the crosses kept
    EXPECT_EQ(item->style(), QwtPlotCurve::Lines);
    EXPECT_NE(item->symbol(), nullptr);
    curve.setStyle(static_cast<velorinPlotCurve::Style>(7));
    EXPECT_EQ(item->style(), QwtPlotCurve::Lines);
    // setColor() leaves an existing symbol as it is: the curve turns red and its crosses stay
    // green.
    curve.setColor(Qt::red);
    EXPECT_EQ(item->symbol()->pen().color(), QColor(Qt::green));

    curve.setColorArea(QColor(1, 2, 3, 40));
    EXPECT_EQ(item->brush(), QBrush(QColor(1, 2, 3, 40)));
}

TEST(PlotCurve, DetachTakesItOffThePlot)
{
    QwtPlot plot;
    velorinPlotCurve curve("c");
    curve.plotItem()->attach(&plot);
    curve.detach();
    EXPECT_EQ(curve.plotItem()->plot(), nullptr);
    EXPECT_TRUE(plot.itemList().isEmpty());
}

TEST(PlotHistogram, ColoursAreRaisedBoxesWithAlpha)
{
    velorinPlotHistogram histogram("h");
    const QwtPlotHistogram *item = qwtHistogram(histogram);
    // The first case has an invalid colour, so setColor() is skipped and the constructor's gray is
    // read. The fill gets alpha 180 in both: opaque red comes back as 255, 0, 0, 180.
    const struct {
        QColor given;
        QColor fill;
    } cases[] = {{QColor(), QColor(160, 160, 164, 180)} /* Qt::gray */, {QColor(Qt::red), QColor(255, 0, 0, 180)}};
    for (const auto &c : cases) {
        if (c.given.isValid())
            histogram.setColor(c.given);
        EXPECT_EQ(item->style(), QwtPlotHistogram::Columns);
        EXPECT_EQ(item->brush().color(), c.fill);
        EXPECT_EQ(item->pen().color(), QColor(Qt::black));
        ASSERT_NE(item->symbol(), nullptr);
        EXPECT_EQ(item->symbol()->style(), QwtColumnSymbol::Box);
        EXPECT_EQ(item->symbol()->frameStyle(), QwtColumnSymbol::Raised);
        EXPECT_EQ(item->symbol()->lineWidth(), 2);
        // Qwt paints a raised box from the symbol's palette, so the fill has to be there as well
        // as in the brush.
        EXPECT_EQ(item->symbol()->palette().color(QPalette::Window), c.fill);
    }
}

TEST(PlotHistogram, CopyOwnsItsOwnHistogram)
{
    velorinPlotHistogram histogram("h");
    histogram.setData({QwtIntervalSample(3.0, 0.0, 1.0), QwtIntervalSample(5.0, 1.0, 2.0)});
    histogram.setInterval(0, 2, 0, 5);
    histogram.setColor(Qt::blue);
    QwtPlot plot;
    histogram.plotItem()->attach(&plot);
    {
        // The copy dies at the end of this block. If it shared the Qwt item, the original would
        // lose its data or its plot in the checks that follow.
        const velorinPlotHistogram copy(histogram);
        EXPECT_NE(copy.plotItem(), histogram.plotItem());
        EXPECT_EQ(copy.plotItem()->plot(), nullptr);
        EXPECT_EQ(copy.dataSize(), 2);
        EXPECT_EQ(copy.plotItem()->title().text(), "h");
        EXPECT_EQ(copy.intervalAxisY().maxValue(), 5.0);
        EXPECT_EQ(qwtHistogram(copy)->brush().color(), QColor(0, 0, 255, 180));
    }
    EXPECT_EQ(histogram.dataSize(), 2);
    EXPECT_EQ(histogram.plotItem()->plot(), &plot);
    // The plot is declared last and so is destroyed first, and a QwtPlot by default deletes the
    // items still attached to it; the histogram's item must be off by then.
    histogram.detach();
}
