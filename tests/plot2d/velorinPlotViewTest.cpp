/*
 * Drives velorinPlotView through its public calls and checks the outcome on the QwtPlot behind
 * widget(): axis ranges, colours, legend entries, grid, title and layout. Most cases use a fixture
 * that owns a view and its curves; the lifetime cases create and delete views, items and parent
 * widgets by hand in a chosen order. The usual path is to add curves with <<, give them intervals,
 * call updateAxes() and read the scale once the plot has recomputed it. Cases that measure layout
 * or painting show the plot and let events run first. Two cases check tick label texts without a
 * view.
 */
#include "../hjb/MessageCapture.h"
#include "velorinAxisNumberFormat.h"
#include "velorinColorMap.h"
#include "velorinExporter.h"
#include "velorinPlotCurve.h"
#include "velorinPlotHistogram.h"
#include "velorinPlotLegend.h"
#include "velorinPlotRenderer.h"
#include "velorinPlotScaleDraw.h"
#include "velorinPlotView.h"
#include "velorinTimeScaleDraw.h"
#include "velorinTimeZone.h"
#include "velorinWaitUntil.h"

#include <jnxAbstractViewFactory.h>

#include <gtest/gtest.h>

#include <qwt_color_map.h>
#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <functional>
#include <ctime>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// The view hands out its plot as a plain QWidget. The cast is unchecked and gives null once the
// widget is destroyed, so the result may be dereferenced only while the plot lives.
QwtPlot *plotOf(velorinPlotView &view)
{
    return static_cast<QwtPlot *>(view.widget());
}

// The axis range once the plot has recomputed its scales.
QwtInterval axis(velorinPlotView &view, int id)
{
    // Qwt keeps a newly set scale pending until its axes are updated; without this call
    // axisInterval() would still give the previous range. It is the plot's own updateAxes(), which
    // does not refit the axes to the curves as the view's does.
    plotOf(view)->updateAxes();
    return plotOf(view)->axisInterval(id);
}

// Curves owned by the test, added to one view.
class PlotViewTest : public ::testing::Test
{
protected:
    // A valid colour is set before the curve goes into the view, because the view settles the
    // curve's colour while adding it. The default, an invalid colour, leaves the choice to the
    // view. The fixture keeps ownership, so the returned pointer is good until the test ends or
    // the test deletes the curve through the vector.
    velorinPlotCurve *addCurve(const QString &title, const QColor &color = QColor())
    {
        curves.emplace_back(new velorinPlotCurve(title));
        if (color.isValid())
            curves.back()->setColor(color);
        view << curves.back().get();
        return curves.back().get();
    }

    // Declared first: the view goes before the curves it shows.
    std::vector<std::unique_ptr<velorinPlotCurve>> curves;
    velorinPlotView view;
};

} // namespace

TEST_F(PlotViewTest, NewViewHasTheDocumentedDefaults)
{
    QwtPlot *plot = plotOf(view);
    EXPECT_EQ(view.identifier(), "velorinPlotView");
    EXPECT_EQ(view.title(), "");
    EXPECT_EQ(view.titleSize(), 17);
    EXPECT_EQ(plot->title().font().family(), "verdana");
    EXPECT_FALSE(plot->title().font().bold());
    EXPECT_EQ(view.axisTitleSize(QwtPlot::xBottom), 15);
    EXPECT_EQ(view.axisTitleSize(QwtPlot::yLeft), 15);
    // Without curves both axes run from -0.5 to 0.5, which is also what the axis range rule makes
    // of the empty range 0 to 0: half a unit to either side.
    EXPECT_EQ(axis(view, QwtPlot::xBottom), QwtInterval(-0.5, 0.5));
    EXPECT_EQ(axis(view, QwtPlot::yLeft), QwtInterval(-0.5, 0.5));
    EXPECT_FALSE(view.isLegendVisible());
    EXPECT_EQ(plot->legend(), nullptr);
    EXPECT_EQ(view.legendPosition(), velorinPlotView::LegendRight);
    EXPECT_EQ(view.legendSize(), 10);
    EXPECT_FALSE(view.isGridVisible());
    EXPECT_EQ(view.alphaCurveAreaColor(), 0.0);
    EXPECT_EQ(view.backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(view.foregroundColor(), QColor(Qt::black));
    EXPECT_EQ(plot->styleSheet(), "background: #ffffff; color: #000000;");
    EXPECT_EQ(view.content(), "");
    EXPECT_TRUE(view.plotCurveList().isEmpty());
    EXPECT_EQ(view.plotCurve(""), nullptr);
    EXPECT_TRUE(plot->windowFlags() & Qt::Tool);
}

TEST(PlotViewRegistration, FactoryCreatesTheViewByIdentifier)
{
    // The result of this first call is left unchecked, as the type may have been registered before
    // the test began. After it the type is known for certain, so the next call has to be refused.
    velorinPlotView::registered();
    EXPECT_FALSE(velorinPlotView::registered()); // a second registration is refused
    // The caller owns the created view, hence the unique_ptr. The factory also keeps it under the
    // name "prices", by which the lookup below finds the same object.
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("velorinPlotView", "prices"));
    ASSERT_NE(dynamic_cast<velorinPlotView *>(view.get()), nullptr);
    EXPECT_EQ(jnxAbstractViewFactory::instance()->view("prices"), view.get());
    EXPECT_NE(view->widget(), nullptr);
}

TEST_F(PlotViewTest, CurvesGetTheFirstFreePanelColour)
{
    struct Case {
        QColor given;
        const char *expected;
    };
    // The first two curves ask for nothing and get blue and red. Green is free and is kept; the
    // fourth curve asks for green again and gets yellow instead. Magenta is free and is kept, so
    // the sixth curve gets cyan. The last asks for 10, 20, 30, which no curve has, and still gets
    // the panel colour #80c0a0: being unused is not enough to be kept.
    const Case cases[] = {
        {QColor(), "#0000ff"},        {QColor(), "#ff0000"},          {QColor("#00ff00"), "#00ff00"},
        {QColor("#00ff00"), "#ffff00"}, {QColor("#ff00ff"), "#ff00ff"}, {QColor(), "#00ffff"},
        {QColor(10, 20, 30), "#80c0a0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(addCurve("c", c.given)->color().name(), c.expected);
    // The panel is used up after fifteen curves; later curves still get panel colours.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(velorinColorMap::colorsPanel().contains(addCurve("more")->color().name()));
    EXPECT_EQ(view.plotCurveList().size(), 17);
    EXPECT_EQ(view.plotCurveList().first(), curves.front().get());
}

// A batch gives each curve what adding it alone would, in the same order;
// a view takes curves up to its bound and says how many it took.
TEST(PlotViewBatch, GivesTheColoursOfCurvesAddedOneByOneAndStopsAtTheBound)
{
    std::vector<std::unique_ptr<velorinPlotCurve>> owned;
    // Titles run t0 to t6 and start again, so 40 curves hold many that share a title. Every fifth
    // curve brings a colour of its own: k = 0 gets #123456, k = 5 and 10 get red, k = 15 gets
    // #123456 again. The curves live in the vector declared before the views, so the views are
    // destroyed first.
    const auto make = [&owned](int count) {
        QList<velorinPlotCurve *> made;
        for (int k = 0; k < count; ++k) {
            owned.emplace_back(new velorinPlotCurve(QStringLiteral("t%1").arg(k % 7)));
            if (k % 5 == 0)
                owned.back()->setColor(QColor(k % 3 ? "#ff0000" : "#123456"));
            made << owned.back().get();
        }
        return made;
    };
    velorinPlotView alone, batch;
    alone.setCurvesOfATitleAlike(true);
    batch.setCurvesOfATitleAlike(true);
    // Both lists come from the same recipe, so curve k of one matches curve k of the other in
    // title and given colour, and a difference after adding can come only from the way they were
    // added.
    const QList<velorinPlotCurve *> first = make(40), second = make(40);
    for (velorinPlotCurve *curve : first)
        alone << curve;
    // Splitting the batch into 1 and 39 shows that the second call carries on from the colours and
    // titles already in the view and does not start afresh.
    EXPECT_EQ(batch.addCurves(second.mid(0, 1)), 1);
    EXPECT_EQ(batch.addCurves(second.mid(1)), 39);
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(second[k]->color(), first[k]->color());
        EXPECT_EQ(second[k]->plotItem()->testItemAttribute(QwtPlotItem::Legend),
                  first[k]->plotItem()->testItemAttribute(QwtPlotItem::Legend));
    }
    EXPECT_EQ(batch.plotCurveList(), second);

    velorinPlotView full;
    // Ten curves more than the view takes. After the first 10 there is room for maximumCurves -
    // 10, while maximumCurves are offered, so the last ten are left out and the list is the front
    // part of the input in its order. One more curve added with << is dropped too.
    const QList<velorinPlotCurve *> many = make(velorinPlotView::maximumCurves + 10);
    EXPECT_EQ(full.addCurves(many.mid(0, 10)), 10);
    EXPECT_EQ(full.addCurves(many.mid(10)), velorinPlotView::maximumCurves - 10);
    EXPECT_EQ(full.plotCurveList(), many.mid(0, velorinPlotView::maximumCurves));
    full << many.last();
    EXPECT_EQ(full.plotCurveList().size(), velorinPlotView::maximumCurves);
}

// Every sample reads back to the same doubles, bit for bit, whatever the
// locale: tiny, large, subnormal and negative zero ones too.
TEST_F(PlotViewTest, ContentWritesCurvesThatReadBackExactlyInTheCLocale)
{
    // 7 x values times 10 y values give 70 samples, each x paired with each y. They include values
    // that a fixed number of decimals or six significant digits would spoil, such as 1.0 / 3.0 and
    // the smallest subnormal.
    const double xs[] = {0.0, -0.0, 1.0 / 3.0, -2.5e10, 123456.789, 1e-13, std::numeric_limits<double>::denorm_min()};
    const double ys[] = {1.0, 0.5, 1e-7, 123456789.0, -2.0 / 3.0, 1e21, 100000.0, 0.0001234565, 1e-75, -1e300};
    QVector<QPointF> samples;
    for (double x : xs)
        for (double y : ys)
            samples << QPointF(x, y);
    velorinPlotCurve *first = addCurve("first");
    first->setData(samples);
    addCurve("empty");
    velorinPlotHistogram histogram("histogram");
    histogram.setData({QwtIntervalSample(2.0, 0.0, 1.0)});
    view << &histogram;

    const QLocale before;
    // French writes a decimal comma, so text made with the default locale would differ. The
    // earlier default is put back before the first assertion that can leave the test, so later
    // tests are not affected.
    QLocale::setDefault(QLocale(QLocale::French));
    const QStringList lines = view.content().split('\n');
    QLocale::setDefault(before);
    // Three lines beyond the 70 samples: the sample count at the top, the 0 of the empty curve,
    // and the empty string that split() gives after the last newline. The histogram adds no line.
    ASSERT_EQ(lines.size(), samples.size() + 3);
    EXPECT_EQ(lines.first(), QString::number(samples.size()));
    // Compares bytes, since == treats -0.0 and 0.0 as equal and would miss a lost sign.
    const auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int i = 0; i < samples.size(); ++i) {
        const QStringList fields = lines.at(i + 1).split(' ');
        ASSERT_EQ(fields.size(), 2) << lines.at(i + 1).toStdString();
        bool okX = false, okY = false;
        EXPECT_TRUE(sameBits(fields.at(0).toDouble(&okX), samples.at(i).x()) && okX) << lines.at(i + 1).toStdString();
        EXPECT_TRUE(sameBits(fields.at(1).toDouble(&okY), samples.at(i).y()) && okY) << lines.at(i + 1).toStdString();
    }
    EXPECT_EQ(lines.at(samples.size() + 1), "0");
    EXPECT_EQ(lines.last(), "");

    first->setData({QPointF(0, 1), QPointF(2.5, 1e-75)});
    EXPECT_EQ(view.content(), "2\n0 1\n2.5 1e-75\n0\n");
    // The histogram is a local and dies before the fixture's view, so it is taken off the view
    // while both still exist.
    view.clear();
}

TEST_F(PlotViewTest, AxisRangeRule)
{
    struct Case {
        bool xAxis;
        double min, max, low, high;
    };
    // Equal ends are widened by half a unit to either side: 3 to 3 becomes 2.5 to 3.5. Reversed
    // ends keep just the maximum and widen that: 5 to 1 becomes 0.5 to 1.5. A proper range such as
    // 1 to 2 is taken as it is. Both axes go through the same rule, x by two numbers and y by an
    // interval.
    const Case cases[] = {
        {true, 3, 3, 2.5, 3.5}, {true, 5, 1, 0.5, 1.5}, {false, 1, 2, 1, 2}, {false, -4, -4, -4.5, -3.5},
        {true, -1e6, 1e6, -1e6, 1e6},
    };
    for (const Case &c : cases) {
        if (c.xAxis)
            view.setAxisScaleX(c.min, c.max);
        else
            view.setAxisScaleY(QwtInterval(c.min, c.max));
        const QwtInterval range = axis(view, c.xAxis ? QwtPlot::xBottom : QwtPlot::yLeft);
        EXPECT_DOUBLE_EQ(range.minValue(), c.low) << c.min << " " << c.max;
        EXPECT_DOUBLE_EQ(range.maxValue(), c.high) << c.min << " " << c.max;
    }
}

TEST_F(PlotViewTest, UpdateAxesUnitesTheVisibleCurves)
{
    velorinPlotCurve *a = addCurve("a");
    velorinPlotCurve *b = addCurve("b");
    // On x, 0 to 10 and 5 to 20 unite to 0 to 20; on y, -1 to 1 and 0 to 3 unite to -1 to 3. The
    // curves have no samples: the view goes by their stored intervals.
    a->setInterval(0, 10, -1, 1);
    b->setInterval(5, 20, 0, 3);
    view.updateAxes();
    EXPECT_EQ(axis(view, QwtPlot::xBottom), QwtInterval(0, 20));
    EXPECT_EQ(axis(view, QwtPlot::yLeft), QwtInterval(-1, 3));

    b->plotItem()->setVisible(false);
    view.updateAxes();
    EXPECT_EQ(axis(view, QwtPlot::xBottom), QwtInterval(0, 10));

    a->plotItem()->setVisible(false); // nothing visible: ranges stay
    view.updateAxes();
    EXPECT_EQ(axis(view, QwtPlot::xBottom), QwtInterval(0, 10));
    // -1 to 1 is the y range of curve a from the update before, when b was already hidden.
    EXPECT_EQ(axis(view, QwtPlot::yLeft), QwtInterval(-1, 1));

    velorinPlotCurve *noY = addCurve("no y");
    // The one visible curve has a valid x interval and an invalid y interval. Its y, 0 to -1, ends
    // as a reversed range does: half a unit to either side of the maximum, -1.5 to -0.5.
    noY->setInterval(1, 2, 0, -1);
    view.updateAxes();
    EXPECT_EQ(axis(view, QwtPlot::xBottom), QwtInterval(1, 2));
    EXPECT_EQ(axis(view, QwtPlot::yLeft), QwtInterval(-1.5, -0.5));
}

TEST_F(PlotViewTest, AlphaIsClampedAndFillsCurveAreas)
{
    velorinPlotCurve *curve = addCurve("c");
    const QwtPlotCurve *item = static_cast<const QwtPlotCurve *>(curve->plotItem());
    // Values outside 0 to 255 are clamped before they are stored: 300 becomes 255 and -4 becomes
    // 0. The brush takes the curve's colour with stored / 255 as its opacity, so 128 gives about
    // 0.502. At alpha 0 the brush stays solid and is merely transparent.
    const struct {
        int given;
        int stored;
    } cases[] = {{300, 255}, {-4, 0}, {128, 128}, {255, 255}, {0, 0}};
    for (const auto &c : cases) {
        view.setAlphaCurveAreaColor(c.given);
        EXPECT_EQ(view.alphaCurveAreaColor(), c.stored);
        EXPECT_EQ(item->brush().style(), Qt::SolidPattern);
        EXPECT_EQ(item->brush().color().rgb(), curve->color().rgb());
        EXPECT_NEAR(item->brush().color().alphaF(), c.stored / 255.0, 1e-3);
    }
}

TEST_F(PlotViewTest, LegendPositionRule)
{
    view.setLegendPosition(velorinPlotView::LegendTop); // no legend: nothing happens
    EXPECT_EQ(view.legendPosition(), velorinPlotView::LegendRight);
    EXPECT_FALSE(view.isLegendVisible());

    view.setLegendVisible(true);
    EXPECT_TRUE(view.isLegendVisible());
    EXPECT_EQ(view.legendPosition(), velorinPlotView::LegendRight);
    // The numbers are cast to the enum: 3 is top, 2 left, 1 bottom and 0 right. 9 is none of these
    // and ends at the right; the bottom position set just before it makes that visible as a
    // change.
    const struct {
        int given;
        velorinPlotView::LegendPosition read;
    } cases[] = {{3, velorinPlotView::LegendTop},    {2, velorinPlotView::LegendLeft},
                 {1, velorinPlotView::LegendBottom}, {0, velorinPlotView::LegendRight},
                 {1, velorinPlotView::LegendBottom}, {9, velorinPlotView::LegendRight}};
    for (const auto &c : cases) {
        view.setLegendPosition(static_cast<velorinPlotView::LegendPosition>(c.given));
        EXPECT_EQ(view.legendPosition(), c.read) << c.given;
    }
    view.setLegendPosition(velorinPlotView::LegendTop);
    view.setLegendVisible(true); // a shown legend always starts at the right
    EXPECT_EQ(view.legendPosition(), velorinPlotView::LegendRight);
    view.setLegendVisible(false);
    EXPECT_FALSE(view.isLegendVisible());
    EXPECT_EQ(plotOf(view)->legend(), nullptr);
    EXPECT_EQ(view.legendPosition(), velorinPlotView::LegendRight);
}

// A legend entry follows its curve: a change of title or colour updates
// its widget in place, a curve taken off the plot takes its entry away, and
// one attached again comes back with an entry of its own; every entry is
// found by its item, and Tab goes from one entry to the next. A checked
// entry keeps its gray edges through a change of the plot's colours.
TEST_F(PlotViewTest, LegendEntriesFollowTheirCurvesInPlace)
{
    for (int k = 0; k < 5; ++k)
        addCurve(QString("curve %1").arg(k));
    view.setLegendVisible(true);
    QwtPlot *plot = plotOf(view);
    auto *legend = qobject_cast<velorinPlotLegend *>(plot->legend());
    ASSERT_NE(legend, nullptr);
    // Looks the entry up afresh at each call, so an entry that was replaced or taken away shows up
    // as another pointer or null, which a stored pointer would hide.
    const auto entry = [&](int k) { return qobject_cast<QwtLegendLabel *>(legend->entryWidget(curves[k]->plotItem())); };
    QwtLegendLabel *third = entry(2);
    ASSERT_NE(third, nullptr);
    for (int k = 0; k + 1 < 5; ++k)
        EXPECT_EQ(entry(k)->nextInFocusChain(), entry(k + 1)) << k;

    curves[2]->setTitle("renamed");
    curves[2]->setColor(Qt::darkGreen);
    // The same pointer as before the changes: the label was updated and not replaced, so focus and
    // the check state can stay with it.
    EXPECT_EQ(entry(2), third);
    EXPECT_EQ(third->data().title().text(), "renamed");
    EXPECT_EQ(third->text().text(), "renamed");
    // The entry's line is drawn in the curve's new colour.
    const QImage icon = third->data().icon().toImage();
    bool green = false;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            // A pixel counts as green when it is not transparent and its green beats both red and
            // blue by more than 40. Dark green, 0, 128, 0, passes by a wide margin, while gray and
            // the earlier panel colour do not.
            const QColor c = icon.pixelColor(x, y);
            green = green || (c.alpha() > 0 && c.green() > c.red() + 40 && c.green() > c.blue() + 40);
        }
    EXPECT_TRUE(green);

    curves[3]->detach();
    // No event loop runs here, and a widget dropped with deleteLater() stays among the plot's
    // children until its delete event is delivered. Sending those events by hand makes the count
    // of 4 meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(plot->findChildren<QwtLegendLabel *>().size(), 4);
    EXPECT_EQ(entry(3), nullptr);
    view << curves[3].get();
    EXPECT_EQ(plot->findChildren<QwtLegendLabel *>().size(), 5);
    ASSERT_NE(entry(3), nullptr);
    EXPECT_EQ(entry(3)->data().title().text(), "curve 3");

    // The view passes its colours on through a style sheet, which can change the palettes of child
    // widgets. The roles that draw an entry's edges are therefore read after the change.
    view.setBackgroundColor(QColor("#202020"));
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(entry(k), nullptr);
        EXPECT_EQ(entry(k)->palette().color(QPalette::Light), QColor(Qt::gray));
        EXPECT_EQ(entry(k)->palette().color(QPalette::Midlight), QColor(Qt::lightGray));
    }
}

// Entries taken away from the start, the middle and the end leave the
// legend's layout holding the others in their order, and no item of theirs;
// an entry made again comes last.
TEST_F(PlotViewTest, LegendEntriesTakenAwayLeaveTheOthersInOrder)
{
    for (int k = 0; k < 5; ++k)
        addCurve(QString("curve %1").arg(k));
    view.setLegendVisible(true);
    auto *legend = qobject_cast<velorinPlotLegend *>(plotOf(view)->legend());
    ASSERT_NE(legend, nullptr);
    QLayout *layout = legend->contentsWidget()->layout();
    ASSERT_NE(layout, nullptr);
    // Reads the widgets in layout order. A layout item left behind by a removed entry would appear
    // as an extra element and make the comparison fail.
    const auto laidOut = [&] {
        QList<QWidget *> widgets;
        for (int i = 0; i < layout->count(); ++i)
            widgets << layout->itemAt(i)->widget();
        return widgets;
    };
    // Builds the expected order from curve numbers, looking the entries up at the time of the
    // call, so that curve 0 stands for its new entry after it has been added again.
    const auto entries = [&](std::initializer_list<int> ks) {
        QList<QWidget *> widgets;
        for (int k : ks)
            widgets << legend->entryWidget(curves[k]->plotItem());
        return widgets;
    };
    ASSERT_EQ(laidOut(), entries({0, 1, 2, 3, 4}));

    curves[2]->detach();
    EXPECT_EQ(laidOut(), entries({0, 1, 3, 4}));
    curves[0]->detach();
    curves[4]->detach();
    EXPECT_EQ(laidOut(), entries({1, 3}));
    view << curves[0].get();
    EXPECT_EQ(laidOut(), entries({1, 3, 0}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Curves 1, 3 and 0 have entries now; the three widgets removed above must be gone from the
    // plot and not just from the layout.
    EXPECT_EQ(plotOf(view)->findChildren<QwtLegendLabel *>().size(), 3);
}

TEST_F(PlotViewTest, LegendEntriesShowAndHideTheirCurves)
{
    velorinPlotCurve *a = addCurve("a");
    velorinPlotCurve *b = addCurve("b");
    a->setInterval(0, 1, 0, 1);
    b->setInterval(0, 8, 0, 4);
    // The size is set while there is no legend. It has to be remembered and reach the curve
    // titles, from which Qwt takes the entry texts, once the legend is shown.
    view.setLegendSize(13);
    view.setLegendVisible(true);
    EXPECT_EQ(a->plotItem()->title().font().pointSize(), 13);
    EXPECT_EQ(a->plotItem()->title().font().family(), "verdana");

    QwtPlot *plot = plotOf(view);
    auto *legend = qobject_cast<velorinPlotLegend *>(plot->legend());
    ASSERT_NE(legend, nullptr);
    auto *label = qobject_cast<QwtLegendLabel *>(legend->entryWidget(b->plotItem()));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isChecked());

    // One click unchecks the entry, hides b and refits the axes to what is left, so x falls from 0
    // to 8 back to 0 to 1. The test does not call the view's updateAxes() itself; the click has to
    // bring it about. The second click undoes all of this.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(b->plotItem()->isVisible());
    EXPECT_EQ(axis(view, QwtPlot::xBottom), QwtInterval(0, 1));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(b->plotItem()->isVisible());
    EXPECT_EQ(axis(view, QwtPlot::xBottom), QwtInterval(0, 8));
}

TEST_F(PlotViewTest, ClearDetachesEverythingAndTheGridComesBack)
{
    velorinPlotCurve *curve = addCurve("kept");
    velorinPlotHistogram histogram("h");
    view << &histogram;
    view.setGridVisible(true);
    view.setTitle("title");
    view.clear();

    QwtPlot *plot = plotOf(view);
    EXPECT_TRUE(view.plotCurveList().isEmpty());
    // The grid is a plot item like the curves, so clear() takes it off as well. The view still
    // reports the grid as visible, because it remembers the setting apart from the item.
    EXPECT_TRUE(plot->itemList().isEmpty());
    EXPECT_TRUE(view.isGridVisible());
    EXPECT_EQ(view.title(), "title");
    EXPECT_EQ(curve->plotItem()->plot(), nullptr);

    // Asking again for a grid that already counts as visible must still attach one, and exactly
    // one; returning early on an unchanged setting would leave the plot without it.
    view.setGridVisible(true);
    ASSERT_EQ(plot->itemList(QwtPlotItem::Rtti_PlotGrid).size(), 1);
    EXPECT_TRUE(plot->itemList(QwtPlotItem::Rtti_PlotGrid).first()->isVisible());
}

// Axes set on the empty plot come back when it is cleared to empty; those
// set while it showed curves go. A plain clear keeps the axes.
TEST_F(PlotViewTest, ClearToEmptyGivesBackTheAxesOfTheEmptyPlot)
{
    // The x range 10 to 20 and both axis titles are set while no curve is shown, so clearToEmpty()
    // has to bring these back. No y range is set at this stage, which is why y returns to -0.5 to
    // 0.5 and not to the 3 to 4 set later.
    view.setAxisScaleX(10, 20);
    view.setAxisTitleX("x");
    view.setAxisTitleY("y");
    addCurve("c");
    view.setAxisScaleX(0, 5);
    view.setAxisScaleY(3, 4);
    view.setAxisTitleY("run");
    view.clear();
    EXPECT_EQ(axis(view, QwtPlot::xBottom), QwtInterval(0, 5));
    EXPECT_EQ(view.axisTitleY(), "run");
    view.clearToEmpty();
    EXPECT_EQ(axis(view, QwtPlot::xBottom), QwtInterval(10, 20));
    EXPECT_EQ(axis(view, QwtPlot::yLeft), QwtInterval(-0.5, 0.5));
    EXPECT_EQ(view.axisTitleX(), "x");
    EXPECT_EQ(view.axisTitleY(), "y");
}

// A y axis from zero takes in 0 whatever the range asked; a histogram
// makes it so; a log axis is left alone.
TEST_F(PlotViewTest, AxisFromZeroTakesInZero)
{
    EXPECT_FALSE(view.isAxisFromZeroY());
    view.setAxisScaleY(0.008, 0.06);
    EXPECT_EQ(axis(view, QwtPlot::yLeft), QwtInterval(0.008, 0.06));
    // Takes effect at once on the range asked for earlier, without another setAxisScaleY(): 0.008
    // to 0.06 becomes 0 to 0.06. A range below zero is extended at its upper end instead, so -3 to
    // -1 becomes -3 to 0.
    view.setAxisFromZeroY(true);
    EXPECT_EQ(axis(view, QwtPlot::yLeft), QwtInterval(0, 0.06));
    view.setAxisScaleY(-3, -1);
    EXPECT_EQ(axis(view, QwtPlot::yLeft), QwtInterval(-3, 0));

    velorinPlotView bars;
    velorinPlotHistogram histogram("h");
    bars << &histogram;
    EXPECT_TRUE(bars.isAxisFromZeroY());
    // Zero has no place on a logarithmic axis, so 1e-3 to 1 stays as asked although the histogram
    // has turned the zero rule on.
    bars.setAxisScaleY(velorinPlotView::LogScale);
    bars.setAxisScaleY(1e-3, 1);
    EXPECT_EQ(axis(bars, QwtPlot::yLeft), QwtInterval(1e-3, 1));
}

// Pieces of one line under one title: one colour, one legend entry that
// shows and hides them all.
TEST_F(PlotViewTest, CurvesOfATitleAlikeShareColourAndLegendEntry)
{
    view.setCurvesOfATitleAlike(true);
    view.setLegendVisible(true);
    velorinPlotCurve *first = addCurve("level 1");
    velorinPlotCurve *piece = addCurve("level 1");
    velorinPlotCurve *other = addCurve("level 2");
    EXPECT_EQ(piece->color(), first->color());
    EXPECT_NE(other->color(), first->color());
    // Just the first curve of a title carries Qwt's legend attribute, which gives the line a
    // single entry. Hiding the later pieces is then up to the view, since no entry of their own
    // can do it.
    EXPECT_TRUE(first->plotItem()->testItemAttribute(QwtPlotItem::Legend));
    EXPECT_FALSE(piece->plotItem()->testItemAttribute(QwtPlotItem::Legend));
    QwtPlot *plot = plotOf(view);
    auto *legend = qobject_cast<velorinPlotLegend *>(plot->legend());
    ASSERT_TRUE(legend);
    auto *label = qobject_cast<QwtLegendLabel *>(legend->entryWidget(first->plotItem()));
    ASSERT_TRUE(label);
    plot->resize(400, 300);
    plot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot, velorinWaitDeadlineMs));
    // A label added after the legend may start unchecked: at most two clicks hide the line.
    for (int click = 0; click < 2 && first->plotItem()->isVisible(); ++click)
        QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_FALSE(first->plotItem()->isVisible());
    EXPECT_FALSE(piece->plotItem()->isVisible());
    EXPECT_TRUE(other->plotItem()->isVisible());
}

TEST_F(PlotViewTest, PlotCurveFindsByTitle)
{
    velorinPlotCurve *a = addCurve("a");
    velorinPlotCurve *b = addCurve("b");
    addCurve("b");
    // An empty title finds the first curve added. Of the two curves called b the earlier one is
    // found, so a shared title hides the later curve from this lookup.
    EXPECT_EQ(view.plotCurve(""), a);
    EXPECT_EQ(view.plotCurve("b"), b);
    EXPECT_EQ(view.plotCurve("none"), nullptr);
}

TEST(PlotViewLifetime, ItemsOutliveTheViewAndItsWidget)
{
    velorinPlotCurve curve("c");
    velorinPlotHistogram histogram("h");
    {
        velorinPlotView view;
        // Curve and histogram are declared outside this block and outlive the view. The curve is
        // added again after clear(), so that the view goes while one item is attached and another
        // has been taken off; neither may be deleted along with the plot.
        view << &curve << &histogram;
        view.setGridVisible(true);
        view.clear();
        view << &curve;
    }
    EXPECT_EQ(curve.plotItem()->plot(), nullptr);
    EXPECT_EQ(histogram.plotItem()->plot(), nullptr);

    // A frame that deletes the plot widget before the view is deleted.
    auto *frame = new QWidget;
    // The frame owns the plot widget but not the view object. Deleting the frame destroys the
    // widget, and the view must notice: widget() turns null, the curve is off the plot, and
    // deleting the view afterwards must not delete the widget a second time.
    auto *view = new velorinPlotView(frame);
    *view << &curve;
    delete frame;
    EXPECT_EQ(view->widget(), nullptr);
    EXPECT_EQ(curve.plotItem()->plot(), nullptr);
    delete view;

    // A parentless view whose widget moved into another widget.
    auto *other = new QWidget;
    view = new velorinPlotView;
    // Without a parent, the view's widget sits in a holder widget. The QPointer shows that the
    // holder goes with the view even after the plot has moved to another parent, and the empty
    // child list shows that the plot itself went too.
    QPointer<QWidget> holder = view->widget()->parentWidget();
    ASSERT_FALSE(holder.isNull());
    view->widget()->setParent(other);
    delete view;
    EXPECT_TRUE(holder.isNull());
    EXPECT_TRUE(other->children().isEmpty());
    delete other;
}

TEST(PlotViewLifetime, DestroyedWidgetMakesEveryOperationHarmless)
{
    velorinPlotCurve curve("c");
    curve.setData({QPointF(0, 1), QPointF(1, 2)});
    curve.setInterval(0, 1, 1, 2);
    velorinPlotHistogram histogram("h");
    auto *frame = new QWidget;
    velorinPlotView view(frame);
    view.setObjectName("prices");
    // Items, legend and grid are put in place before the widget is destroyed, so that the calls
    // below meet a view that had something to lose and not a blank one.
    view << &curve << &histogram;
    view.setLegendVisible(true);
    view.setGridVisible(true);
    frame->resize(400, 300);
    frame->show();
    delete frame;
    ASSERT_EQ(view.widget(), nullptr);

    // Operations without a result do nothing, silently.
    velorinPlotCurve late("late");
    velorinPlotHistogram lateHistogram("late");
    {
        // The capture is limited to this block, so the warnings expected from the reading calls
        // further down cannot mix with the silence checked here.
        MessageCapture capture;
        view << &late << &lateHistogram;
        view.update();
        view.clear();
        view.updateAxes();
        view.updateZoom();
        view.setAxisScaleX(0, 1);
        view.setAxisScaleY(velorinPlotView::LogScale);
        view.setAxisScaleDrawDateX();
        view.setAxisMaxMajorX(3);
        view.setAxisMaxMinorY(2);
        view.enableAxisYright(true);
        view.setAxisColorBarEnabled(true, QwtPlot::yRight);
        view.setAxisColorMap(QwtInterval(0, 1), new QwtLinearColorMap, QwtPlot::yRight);
        view.setCurveStyle(velorinPlotCurve::CurveDots);
        view.setAlphaCurveAreaColor(100);
        view.setTitle("t");
        view.setTitleSize(20);
        view.setAxisTitleX("x");
        view.setAxisTitleSizeY(12);
        view.setLegendVisible(true);
        view.insertLegend(velorinPlotView::LegendTop);
        view.setLegendPosition(velorinPlotView::LegendLeft);
        view.setLegendSize(9);
        view.setGridVisible(false);
        view.setBackgroundColor(Qt::black);
        view.setForegroundColor(Qt::white);
        view.setStyleSheet("color: red;");
        EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('|').toStdString();
    }
    EXPECT_EQ(late.plotItem()->plot(), nullptr);
    EXPECT_EQ(lateHistogram.plotItem()->plot(), nullptr);

    // Operations that a caller reads answer neutrally, each with a warning.
    const QString warning = "velorinPlotView prices: the plot widget was destroyed";
    // Each entry pairs a name for the failure message with a check that is true for the neutral
    // answer: an empty text or list, zero, null, an invalid colour, or the legend at the right.
    const std::vector<std::pair<const char *, std::function<bool()>>> reads = {
        {"content", [&] { return view.content().isEmpty(); }},
        {"plotCurveList", [&] { return view.plotCurveList().isEmpty(); }},
        {"plotCurve", [&] { return view.plotCurve("") == nullptr; }},
        {"alphaCurveAreaColor", [&] { return view.alphaCurveAreaColor() == 0.0; }},
        {"title", [&] { return view.title().isEmpty(); }},
        {"titleSize", [&] { return view.titleSize() == 0; }},
        {"axisTitleX", [&] { return view.axisTitleX().isEmpty(); }},
        {"axisTitleY", [&] { return view.axisTitleY().isEmpty(); }},
        {"axisTitleSize", [&] { return view.axisTitleSize(QwtPlot::xBottom) == 0; }},
        {"isLegendVisible", [&] { return !view.isLegendVisible(); }},
        {"legendPosition", [&] { return view.legendPosition() == velorinPlotView::LegendRight; }},
        {"legendSize", [&] { return view.legendSize() == 0; }},
        {"isGridVisible", [&] { return !view.isGridVisible(); }},
        {"backgroundColor", [&] { return !view.backgroundColor().isValid(); }},
        {"foregroundColor", [&] { return !view.foregroundColor().isValid(); }},
    };
    for (const auto &read : reads) {
        // A new capture for each call, compared with a list of one: a call that warns twice fails
        // just as one that does not warn.
        MessageCapture capture;
        EXPECT_TRUE(read.second()) << read.first;
        EXPECT_EQ(capture.messages(), QStringList{warning}) << read.first;
    }

    // Export: no dialog, no file.
    QTemporaryDir dir;
    bool dialogShown = false;
    // A modal dialog would run its own event loop inside onExport() and hold the test up. The
    // timer would fire in that loop, note the dialog and close it. Without a dialog it fires in
    // processEvents() below and changes nothing.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    {
        MessageCapture capture;
        view.onExport();
        view.onRenderer(dir.filePath("plot.png"));
        EXPECT_EQ(capture.messages(), (QStringList{warning, warning}));
    }
    QApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    // The same holds for the two ways round the view's own export calls: a renderer given the dead
    // view, and the exporter given its null widget. The directory listing covers these and the
    // earlier onRenderer() call.
    velorinPlotRenderer renderer;
    renderer.setView(&view);
    renderer.setPath(dir.filePath("renderer.pdf"));
    renderer.setSize(QSize(300, 200));
    renderer.render();
    velorinExporter::exportWidgetAsImage(dir.filePath("widget.png"), view.widget(), "PNG");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(PlotViewLifetime, NullItemsAreIgnored)
{
    velorinPlotView view;
    // The casts choose the overload, since a bare nullptr would fit both the curve and the
    // histogram operator.
    view << static_cast<velorinPlotCurve *>(nullptr) << static_cast<velorinPlotHistogram *>(nullptr);
    EXPECT_TRUE(view.plotCurveList().isEmpty());
    EXPECT_EQ(view.content(), "");
    EXPECT_TRUE(plotOf(view)->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
    EXPECT_TRUE(plotOf(view)->itemList(QwtPlotItem::Rtti_PlotHistogram).isEmpty());
}

TEST(PlotViewLifetime, ItemsDeletedElsewhereLeaveTheView)
{
    velorinPlotCurve kept("kept");
    kept.setData({QPointF(0, 1)});
    kept.setInterval(0, 2, 0, 3);
    auto *dropped = new velorinPlotCurve("dropped");
    dropped->setData({QPointF(0, 5), QPointF(1, 6)});
    // Much wider than the kept curve's 0 to 2 and 0 to 3, so that the axis checks fail if the
    // deleted curve still counts.
    dropped->setInterval(-10, 10, -20, 20);
    auto *histogram = new velorinPlotHistogram("h");
    // Held by pointer so that the view can be destroyed before the kept curve, at a point the test
    // chooses.
    auto view = std::make_unique<velorinPlotView>();
    view->setLegendVisible(true);
    *view << dropped << &kept << histogram;
    // Cleared and fed again, as the composition's nodes do on every run.
    view->clear();
    *view << dropped << &kept << histogram;

    delete dropped;
    delete histogram;
    EXPECT_EQ(view->plotCurveList(), QList<velorinPlotCurve *>{&kept});
    EXPECT_EQ(view->plotCurve(""), &kept);
    // One curve block is left: the count 1 and the single sample 0 1.
    EXPECT_EQ(view->content(), "1\n0 1\n");
    view->updateAxes();
    EXPECT_EQ(axis(*view, QwtPlot::xBottom), QwtInterval(0, 2));
    EXPECT_EQ(axis(*view, QwtPlot::yLeft), QwtInterval(0, 3));
    EXPECT_EQ(plotOf(*view)->itemList(QwtPlotItem::Rtti_PlotCurve).size(), 1);
    EXPECT_TRUE(plotOf(*view)->itemList(QwtPlotItem::Rtti_PlotHistogram).isEmpty());
    view->update();

    // Deleted before clear(): the view's list and the plot hold none of them.
    auto *second = new velorinPlotCurve("second");
    *view << second;
    delete second;
    view->clear();
    EXPECT_TRUE(view->plotCurveList().isEmpty());
    *view << &kept;
    view.reset();
    EXPECT_EQ(kept.plotItem()->plot(), nullptr);
}

namespace {

// An item that counts how often the plot draws it.
class DrawCounter : public QwtPlotItem
{
public:
    // Mutable because draw() is const in Qwt. The plot calls it once on a visible item for each
    // drawing of its canvas, so the number counts canvas drawings.
    mutable int draws = 0;
    void draw(QPainter *, const QwtScaleMap &, const QwtScaleMap &, const QRectF &) const override { ++draws; }
};

} // namespace

TEST(PlotViewLifetime, CurvesDestroyedTogetherLeaveTheCanvasInAFewDrawings)
{
    velorinPlotView view;
    QwtPlot *plot = plotOf(view);
    plot->resize(400, 300);
    plot->show();
    QList<velorinPlotCurve *> curves;
    for (int k = 0; k < 12; ++k) {
        curves << new velorinPlotCurve(QStringLiteral("c%1").arg(k));
        curves.last()->setData({QPointF(0, k), QPointF(10, k + 0.5)});
        view << curves.last();
    }
    view.setAxisScaleX(0, 10);
    view.setAxisScaleY(-1, 12);
    view.update();
    ASSERT_TRUE(velorinWaitUntil([&] { return plot->isVisible(); })) << "the plot was not shown";

    DrawCounter counter;
    counter.attach(plot);
    // One drawing is forced and waited for before the count goes back to 0, so that drawings due
    // to showing and scaling the plot are not counted with those due to the deletions.
    plot->replot();
    ASSERT_TRUE(velorinWaitUntil([&] { return counter.draws > 0; })) << "the canvas was not drawn";
    counter.draws = 0;
    qDeleteAll(curves);
    EXPECT_TRUE(view.plotCurveList().isEmpty());
    ASSERT_TRUE(velorinWaitUntil([&] { return counter.draws > 0; })) << "the canvas was not drawn again";
    QCoreApplication::processEvents();
    // Twelve curves are deleted in a row, so fewer than six drawings means that the repaints were
    // merged. One repaint for each deleted curve would give twelve.
    EXPECT_LT(counter.draws, curves.size() / 2);
    counter.detach();

    // None of the curves is left on the canvas.
    const QImage canvas = plot->canvas()->grab().toImage();
    const QRgb background = plot->canvasBackground().color().rgb();
    int painted = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            painted += canvas.pixel(x, y) != background;
    EXPECT_EQ(painted, 0);
}

TEST(TimeScaleDraw, LabelsAreUtcDatesOfWrappedSecondsInEveryZone)
{
    // West of UTC, local midnight of a day falls on the day before.
    const velorinTimeZone zone("America/New_York");
    const velorinTimeScaleDraw draw;
    // Builds the expected label from the UTC calendar date: day without a leading zero, short
    // month name of the system locale, and year. tm_mon counts from 0 and tm_year from 1900, hence
    // the two corrections. In English, second 0 reads 1 Jan 1970.
    auto expected = [](std::time_t seconds) {
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        return QString("%1 %2 %3")
            .arg(utc.tm_mday)
            .arg(QLocale::system().monthName(utc.tm_mon + 1, QLocale::ShortFormat))
            .arg(utc.tm_year + 1900);
    };
    // Values are cut to whole seconds and wrapped to 32 bits without sign. 86400.9 becomes 86400;
    // 4294967296 + 86400 wraps to 86400; -1 wraps to 4294967295; -0.9 is cut to 0 before it could
    // wrap. A value that is not a number counts as 0.
    const struct {
        double value;
        std::time_t seconds;
    } cases[] = {{0.0, 0},
                 {86400.9, 86400},
                 {1357344000.0, 1357344000},
                 {4294967296.0 + 86400.0, 86400},
                 {-1.0, 4294967295},
                 {-0.9, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto &c : cases)
        EXPECT_EQ(draw.label(c.value).text(), expected(c.seconds)) << c.value;
    EXPECT_DOUBLE_EQ(draw.labelRotation(), -60.0);
    EXPECT_EQ(draw.labelAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(draw.spacing(), 5);
}

// Twenty ticks of six-digit labels: a narrow plot labels every k-th tick so
// that no two labels touch, a wide one labels them all.
TEST_F(PlotViewTest, BottomLabelsNeverOverlap)
{
    // 0 to 380000 in steps of 20000 makes the twenty ticks. The check below asks for at least 15,
    // enough to crowd the narrow plot.
    view.setAxisScaleX(0, 380000);
    view.setAxisMaxMajorX(20);
    view.setAxisMaxMinorX(0);
    QwtPlot *plot = plotOf(view);
    auto *draw = dynamic_cast<const velorinPlotScaleDraw *>(plot->axisScaleDraw(QwtPlot::xBottom));
    ASSERT_TRUE(draw);
    const QFont font = plot->axisWidget(QwtPlot::xBottom)->font();
    plot->updateAxes();
    const QList<double> ticks = plot->axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick);
    ASSERT_GE(ticks.size(), 15);
    for (int width : {300, 2400}) {
        plot->resize(width, 300);
        plot->show();
        // Lets the resize and the new layout go through, since the scale map used below depends on
        // the width the axis really got.
        QTest::qWait(20);
        plot->replot();
        const QList<double> shown = draw->labelledTicks(font);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first(), ticks.first());
        for (int i = 1; i < shown.size(); ++i) {
            // Labels are centred on their ticks, so half a width is added to the earlier tick and
            // taken from the later one. The two values are the edges that face each other across
            // the gap, and they must not meet.
            const double left = draw->scaleMap().transform(shown[i - 1]) + draw->labelSize(font, shown[i - 1]).width() / 2;
            const double right = draw->scaleMap().transform(shown[i]) - draw->labelSize(font, shown[i]).width() / 2;
            EXPECT_LT(left, right) << width << ": " << shown[i - 1] << " and " << shown[i];
        }
        if (width > 2000)
            EXPECT_EQ(shown, ticks);
        else
            EXPECT_LT(shown.size(), ticks.size());
    }
    plot->hide();
}

// One format per axis, chosen from all its ticks: fixed while the numbers are
// of reasonable size, with the decimals the step needs, else scientific with
// one mantissa precision; never digit grouping.
TEST(AxisNumberFormat, OneStylePerAxisFromTheWholeTickRange)
{
    // The first row stays fixed at 1.1e6 while 1e7 turns its whole axis scientific; at the small
    // end 0.0001 stays fixed and 2e-5 does not. The tick that needs most digits sets the precision
    // for its axis: 1.5e8 needs one decimal, so 5e7 is written 5.0e+07, and a step of 0.25 turns 0
    // into 0.00. A single tick and an empty list work as well.
    const struct {
        QVector<double> ticks;
        QStringList texts;
    } cases[] = {
        {{800000, 900000, 1e6, 1.1e6}, {"800000", "900000", "1000000", "1100000"}},
        {{0, 20000, 40000, 60000, 80000, 100000}, {"0", "20000", "40000", "60000", "80000", "100000"}},
        {{0, 0.25, 0.5, 0.75, 1}, {"0.00", "0.25", "0.50", "0.75", "1.00"}},
        {{-1, -0.5, 0, 0.5, 1}, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {{1e7, 2e7, 3e7}, {"1e+07", "2e+07", "3e+07"}},
        {{5e7, 1e8, 1.5e8}, {"5.0e+07", "1.0e+08", "1.5e+08"}},
        {{2e-5, 4e-5, 6e-5}, {"2e-05", "4e-05", "6e-05"}},
        {{0.0001, 0.0002}, {"0.0001", "0.0002"}},
        // A zero computed with a rounding error reads 0 and does not force scientific notation.
        {{-0.2, -0.1, 2.7e-17, 0.1}, {"-0.2", "-0.1", "0.0", "0.1"}},
        {{500}, {"500"}},
        {{0}, {"0"}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        const velorinAxisNumberFormat format(c.ticks);
        QStringList texts;
        for (double tick : c.ticks)
            texts << format.text(tick);
        // QVector::value() gives 0 for an index outside the vector, so the failure message is
        // valid for the case without ticks too.
        EXPECT_EQ(texts, c.texts) << c.ticks.value(0) << " .. " << c.ticks.value(c.ticks.size() - 1);
    }
}

// Every axis of a plot writes its labels in that one format, the vertical
// ones included, whatever the locale would do.
TEST_F(PlotViewTest, EveryAxisLabelsItsTicksInOneFormat)
{
    // The range crosses one million, where the usual six significant digits would write 1100000 as
    // 1.1e+06 but leave 900000 plain, so that one axis would mix two styles.
    view.setAxisScaleY(750000, 1150000);
    view.setAxisScaleX(0, 100000);
    QwtPlot *plot = plotOf(view);
    plot->updateAxes();
    for (int id : {QwtPlot::yLeft, QwtPlot::xBottom}) {
        const QList<double> ticks = plot->axisScaleDiv(id).ticks(QwtScaleDiv::MajorTick);
        ASSERT_GE(ticks.size(), 3) << id;
        const velorinAxisNumberFormat format(ticks.toVector());
        for (double tick : ticks) {
            const QString text = plot->axisScaleDraw(id)->label(tick).text();
            EXPECT_EQ(text, format.text(tick)) << id;
            EXPECT_FALSE(text.contains(',')) << text.toStdString();
            // The label must read back to the tick itself, so shortening it to a rounded number
            // fails as well as digit grouping does.
            EXPECT_EQ(text.toDouble(), tick) << text.toStdString();
        }
    }
}

// Twenty ticks of seven-digit labels need far more width side by side than a
// plot needs: its minimum width holds its vertical axis and a small canvas
// only, so that a grid of plots never grows wider than its page.
TEST_F(PlotViewTest, MinimumWidthDoesNotHoldEveryBottomLabel)
{
    view.setAxisScaleX(0, 3800000);
    view.setAxisMaxMajorX(20);
    QwtPlot *plot = plotOf(view);
    plot->updateAxes();
    const QwtScaleDraw *draw = plot->axisScaleDraw(QwtPlot::xBottom);
    const QFont font = plot->axisWidget(QwtPlot::xBottom)->font();
    // Adds up the widths of the labels on the major ticks, which is what the bottom axis would
    // need to show them side by side. The minimum width has to stay below half of that, yet leave
    // 100 pixels beside the vertical axis.
    double labels = 0.0;
    for (double tick : plot->axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick))
        labels += draw->labelSize(font, tick).width();
    const int width = plot->minimumSizeHint().width();
    EXPECT_LT(width, labels / 2);
    EXPECT_GE(width, plot->axisWidget(QwtPlot::yLeft)->minimumSizeHint().width() + 100);
    EXPECT_GE(plot->minimumSizeHint().height(), plot->axisWidget(QwtPlot::xBottom)->minimumSizeHint().height());
}

// An axis keeps room beyond its end ticks for their labels at the length it
// gets, not at the one it had: a distribution fed while its page was hidden,
// then shown in a smaller panel, where its wider density labels shorten the
// bottom axis further. Every drawn bottom label lies in the axis widget, but
// for Qwt's rounding of one pixel.
TEST_F(PlotViewTest, EndLabelsFitTheAxisAtItsNewLength)
{
    view.setTitle("Distribution of the cumulated electricity production");
    view.setAxisFromZeroY(true);
    velorinPlotCurve *curve = addCurve("production");
    QwtPlot *plot = plotOf(view);
    const QwtScaleWidget *scale = plot->axisWidget(QwtPlot::xBottom);
    auto *draw = dynamic_cast<const velorinPlotScaleDraw *>(plot->axisScaleDraw(QwtPlot::xBottom));
    ASSERT_TRUE(draw);
    // Gives the curve two samples, its interval and new axes, then lets pending events run. With
    // the density 0.000234 the y labels are longer than with 1, which takes width from the bottom
    // axis.
    auto feed = [&](double low, double high, double density) {
        curve->setData({QPointF(low, 0), QPointF(high, density)});
        curve->setInterval(low, high, 0, density);
        view.updateAxes();
        view.update();
        QCoreApplication::processEvents();
    };
    for (int step = 0; step < 20; ++step) {
        // The upper end moves from 18000 to 21420 in steps of 180, so the last tick falls at
        // different distances from the end of the axis and its label overhangs by different
        // amounts.
        const double high = 18000 + 180 * step;
        plot->resize(550, 260);
        plot->show();
        feed(0, high, 1);
        plot->hide();
        feed(0, high, 0.000234);
        plot->resize(250, 260);
        plot->show();
        QCoreApplication::processEvents();
        // The allowed area is one pixel larger on each side, which is the rounding granted to Qwt.
        const QRect inside = scale->rect().adjusted(-1, -1, 1, 1);
        for (double tick : draw->labelledTicks(scale->font()))
            EXPECT_TRUE(inside.contains(draw->boundingLabelRect(scale->font(), tick)))
                << "0.." << high << ": " << draw->label(tick).text().toStdString() << " cut";
    }
    plot->hide();
}

// The title's size follows the plot's present width alone: shown small,
// large and small again, the title and canvas come back as they were, and a
// title set while the plot was large fits the small plot once it is small.
TEST_F(PlotViewTest, TitleFitsThePresentWidthWhateverCameBefore)
{
    view.setTitle("Cumulated total production capacity used");
    addCurve("capacity");
    view.updateAxes();
    QwtPlot *plot = plotOf(view);
    // Runs pending events first, so that a resize has reached the title and the layout, then
    // returns title size and canvas size as texts. Two states can then be compared in one step,
    // and a failure prints both.
    auto layout = [plot] {
        QCoreApplication::processEvents();
        return QStringList{QString::number(plot->title().font().pointSize()),
                           QString("%1 %2").arg(plot->canvas()->width()).arg(plot->canvas()->height())};
    };
    plot->resize(360, 209);
    plot->show();
    const QStringList small = layout();
    // The title is drawn smaller than the size set on the view, while titleSize() goes on
    // returning the size that was asked for. At 710 pixels the two agree.
    EXPECT_LT(small.first().toInt(), view.titleSize());
    plot->resize(710, 342);
    const QStringList large = layout();
    EXPECT_EQ(large.first().toInt(), view.titleSize());
    plot->resize(360, 209);
    EXPECT_EQ(layout(), small);

    plot->resize(710, 342);
    layout();
    view.setTitle("Total production capacity used by every plant");
    plot->resize(360, 209);
    const int points = layout().first().toInt();
    // Sets the same title once more, now on the small plot. The point size has to match the one
    // reached by shrinking the plot, so it does not matter at which width a title was set.
    view.setTitle("Total production capacity used by every plant");
    EXPECT_EQ(layout().first().toInt(), points);
    plot->hide();
}

// Long legend entries under the canvas of a small plot stand whole in the
// legend's visible area, and leave the canvas the plot's width but for its
// axis; a checked entry's edges differ from the plot's white.
TEST_F(PlotViewTest, LegendUnderTheCanvasShowsLongEntriesWhole)
{
    for (int k = 0; k < 4; ++k)
        addCurve(QString("Value function = %1e+21").arg(1.03694 * (k + 1)));
    // Inserting the legend at a position also shows it; setLegendVisible() would place it at the
    // right.
    view.insertLegend(velorinPlotView::LegendBottom);
    view.updateAxes();
    QwtPlot *plot = plotOf(view);
    plot->resize(361, 316);
    plot->show();
    QCoreApplication::processEvents();
    const QList<QwtLegendLabel *> labels = plot->findChildren<QwtLegendLabel *>();
    ASSERT_EQ(labels.size(), 4);
    for (QwtLegendLabel *label : labels) {
        SCOPED_TRACE(label->text().text().toStdString());
        // The entry's rectangle in the plot's coordinates. The loop goes from its parent up to the
        // plot and compares it with each widget on the way, because a scroll area between them
        // could clip the entry although the plot is large enough.
        const QRect entry(label->mapTo(plot, QPoint(0, 0)), label->size());
        for (const QWidget *holder = label->parentWidget(); holder != plot; holder = holder->parentWidget())
            EXPECT_TRUE(QRect(holder->mapTo(plot, QPoint(0, 0)), holder->size()).contains(entry))
                << holder->metaObject()->className();
        EXPECT_TRUE(label->isChecked());
        // The right edge of the pressed-in box is drawn.
        const QImage picture = label->grab().toImage();
        // Counts the pixels in the rightmost column that are not white, leaving out two rows at
        // the top and the bottom where the horizontal edges run. More than half the height has to
        // be drawn for the edge to count as visible.
        int drawn = 0;
        for (int y = 2; y < picture.height() - 2; ++y)
            drawn += picture.pixelColor(picture.width() - 1, y) != QColor(Qt::white);
        EXPECT_GT(drawn, picture.height() / 2);
    }
    // The canvas may lose the vertical axis and 20 pixels for margins. A legend that took room at
    // the side would cost more than that.
    EXPECT_GE(plot->canvas()->width(), plot->width() - plot->axisWidget(QwtPlot::yLeft)->width() - 20);
    plot->hide();
}
