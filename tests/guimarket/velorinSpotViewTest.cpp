/*
 * Checks the market view's contract from outside: which four plots it holds, how they are titled
 * and placed, what its clear, hide, full-screen and export calls do, and which curve names it
 * proposes. Tests on the SpotViewTest fixture each get a fresh, visible view and reach plots by
 * object name through plot() and shown(). The date-scale test builds its own view under a fixed
 * time zone. The curve-name cases share one view for the whole suite, as they only query it.
 */
#include "guiToolkitTestSupport.h"
#include "guimarketTestSupport.h"

#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinSpotView.h"
#include "velorinTimeZone.h"

#include <jnxAbstractViewFactory.h>

#include <gtest/gtest.h>

#include <qwt_plot.h>
#include <qwt_scale_div.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <ostream>

namespace {

// EXPECT_EQ against views().keys() compares order as well as content, so a new plot has to be
// inserted at its alphabetical place, not appended.
const QStringList names = {"ElectricityMarketCalibrationCDF", "ElectricityMarketCalibrationPrice",
                           "ElectricityMarketCalibrationRentability", "ElectricityMarketSpotPrice"};

class SpotViewTest : public ::testing::Test
{
protected:
    // isVisible() is true only when every ancestor is shown too, so the view must be on screen
    // before shown() means anything. A fatal failure here makes googletest skip the test body.
    void SetUp() override
    {
        view.reset(new velorinSpotView);
        view->resize(1000, 700);
        ASSERT_TRUE(showActive(view.get()));
    }

    // Gives null for an unknown name or a view of another type. shown() and most tests dereference
    // the result unchecked, so names must come from the list above.
    velorinPlotView *plot(const QString &name) const
    {
        return qobject_cast<velorinPlotView *>(view->views().value(name));
    }
    bool shown(const QString &name) const { return plot(name)->widget()->isVisible(); }

    std::unique_ptr<velorinSpotView> view;
};

TEST_F(SpotViewTest, plotsAreFiledUnderTheirObjectNames)
{
    EXPECT_EQ(view->views().keys(), names);
    for (const QString &name : names) {
        jnxAbstractView *filed = view->views().value(name);
        ASSERT_TRUE(qobject_cast<velorinPlotView *>(filed)) << name.toStdString();
        EXPECT_EQ(filed->objectName(), name);
        // The view's own map, the object name and the global factory must all lead to the same
        // object.
        EXPECT_EQ(jnxAbstractViewFactory::instance()->view(name), filed);
    }
    for (const char *type : {"velorinPlotView", "velorinPlot3DView", "velorinChartView", "velorinMultipleViews"})
        EXPECT_TRUE(jnxAbstractViewFactory::instance()->viewTypes().contains(type)) << type;

    EXPECT_EQ(plot("ElectricityMarketSpotPrice")->title(), "Electricity spot price");
    EXPECT_EQ(plot("ElectricityMarketSpotPrice")->axisTitleY(), "Price");
    EXPECT_EQ(plot("ElectricityMarketSpotPrice")->axisTitleX(), "");
    EXPECT_FALSE(plot("ElectricityMarketSpotPrice")->isLegendVisible());
    const struct
    {
        const char *name;
        const char *title;
    } calibration[] = {{"ElectricityMarketCalibrationRentability", "Rentability"},
                       {"ElectricityMarketCalibrationPrice", "Price"},
                       {"ElectricityMarketCalibrationCDF", "CDF"}};
    for (const auto &c : calibration) {
        EXPECT_EQ(plot(c.name)->title(), c.title);
        EXPECT_TRUE(plot(c.name)->isLegendVisible()) << c.name;
    }

    // Place order: spot price, rentability (right of it), price, CDF (below).
    const auto position = [this](const char *name) { return plot(name)->widget()->mapTo(view.get(), QPoint()); };
    // mapTo() turns each widget's corner into coordinates of the whole view, so plots with
    // different parents can be compared. The lambda uses view.get(), so it must not be called
    // after the reset below.
    EXPECT_LT(position("ElectricityMarketSpotPrice").x(), position("ElectricityMarketCalibrationRentability").x());
    EXPECT_EQ(position("ElectricityMarketSpotPrice").y(), position("ElectricityMarketCalibrationRentability").y());
    EXPECT_LT(position("ElectricityMarketSpotPrice").y(), position("ElectricityMarketCalibrationPrice").y());
    EXPECT_EQ(position("ElectricityMarketCalibrationPrice").y(), position("ElectricityMarketCalibrationCDF").y());

    // A destroyed view takes its plots out of the factory.
    view.reset();
    EXPECT_EQ(jnxAbstractViewFactory::instance()->view("ElectricityMarketSpotPrice"), nullptr);
}

TEST(SpotViewDateScale, spansThePreviousYearToTheStartOfItsLastDay)
{
    // The same seconds in every zone.
    const velorinTimeZone zone("Europe/Berlin");
    // Built after the zone object, so the scale is computed with that zone in force.
    velorinSpotView view;
    auto *plot = qobject_cast<QwtPlot *>(
        qobject_cast<velorinPlotView *>(view.views().value("ElectricityMarketSpotPrice"))->widget());
    ASSERT_TRUE(plot);
    const QwtScaleDiv &x = plot->axisScaleDiv(QwtPlot::xBottom);
    const int year = QDate::currentDate().year() - 1;
    // Days since 1970-01-01 of 1 January of that year, counted independently.
    qint64 days = 0;
    for (int y = 1970; y < year; ++y)
        days += QDate::isLeapYear(y) ? 366 : 365;
    // Whole days in seconds are exactly representable as doubles, so strict equality works. For
    // 1972 the loop would count 730 days, giving 63072000.
    EXPECT_EQ(x.lowerBound(), days * 86400.0);
    // One day less than the year's length, because the scale ends when 31 December begins: 364
    // days for a common year, 365 for a leap year.
    EXPECT_EQ(x.upperBound() - x.lowerBound(), ((QDate::isLeapYear(year) ? 366 : 365) - 1) * 86400.0);
}

struct CurveNamesCase
{
    const char *name;
    velorinSpotTab::SpotType type;
    QStringList expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// CurveNamesCase.
void PrintTo(const CurveNamesCase &c, std::ostream *os)
{
    *os << c.name << " " << c.type;
}

class SpotViewCurveNamesTest : public ::testing::TestWithParam<CurveNamesCase>
{
protected:
    static void SetUpTestSuite() { view = new velorinSpotView; }
    static void TearDownTestSuite() { delete view; }
    static velorinSpotView *view;
};

// Starts null because a widget cannot be constructed during static initialization, before the
// application object exists; SetUpTestSuite() fills it.
velorinSpotView *SpotViewCurveNamesTest::view = nullptr;

TEST_P(SpotViewCurveNamesTest, followTheObjectName)
{
    EXPECT_EQ(view->defaultCurveNames(GetParam().name, GetParam().type), GetParam().expected);
}

const QStringList observedSimulated = {"ObservedYear", "SimulatedYear", "ObservedDayNight", "SimulatedDayNight"};

// The type makes no difference for the spot price but doubles the calibration lists. The last two
// cases pin down that matching is case-sensitive and that an unmatched name yields an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpotViewCurveNamesTest,
    ::testing::Values(
        CurveNamesCase{"ElectricityMarketSpotPrice", velorinSpotTab::Simple, {"Curve"}},
        CurveNamesCase{"ElectricityMarketSpotPrice", velorinSpotTab::DayNight, {"Curve"}},
        CurveNamesCase{"ElectricityMarketCalibrationRentability", velorinSpotTab::Simple, {"Observed", "Simulated"}},
        CurveNamesCase{"ElectricityMarketCalibrationRentability", velorinSpotTab::DayNight, observedSimulated},
        CurveNamesCase{"ElectricityMarketCalibrationPrice", velorinSpotTab::Simple, {"Observed", "Simulated"}},
        CurveNamesCase{"ElectricityMarketCalibrationPrice", velorinSpotTab::DayNight, observedSimulated},
        CurveNamesCase{"ElectricityMarketCalibrationCDF", velorinSpotTab::Simple, {"Observed", "Theoric"}},
        CurveNamesCase{"ElectricityMarketCalibrationCDF", velorinSpotTab::DayNight,
                       {"ObservedYear", "TheoricYear", "ObservedDayNight", "TheoricDayNight"}},
        CurveNamesCase{"electricitymarketspotprice", velorinSpotTab::Simple, {}},
        CurveNamesCase{"", velorinSpotTab::DayNight, {}}));

TEST_F(SpotViewTest, spotPlotPricesInSampleOrder)
{
    EXPECT_TRUE(view->spotPlotViewPrices().isEmpty());
    QVector<QPointF> samples;
    QList<double> expected;
    // One sample per hour of a 365-day year. The prices jump about between 40 and 100 (40, 90, 79
    // for the first three), so a sorted or de-duplicated result would not match.
    for (int h = 0; h < 8760; ++h) {
        samples << QPointF(h, 40 + (h * 7919) % 61);
        expected << 40 + (h * 7919) % 61;
    }
    velorinPlotCurve curve("Curve"), other("Other");
    curve.setData(samples);
    // The price 1 lies outside the range of the first curve and must not turn up in the result.
    other.setData({QPointF(0, 1)});
    *plot("ElectricityMarketSpotPrice") << &curve << &other;
    EXPECT_EQ(view->spotPlotViewPrices(), expected);

    velorinPlotCurve observed("Observed");
    *plot("ElectricityMarketCalibrationPrice") << &observed;
    // The same stack-allocated curve is attached again further down, so clearing has to detach
    // curves without deleting them. Calibration curves and the plot title must survive.
    view->clearSpot();
    EXPECT_TRUE(view->spotPlotViewPrices().isEmpty());
    EXPECT_EQ(plot("ElectricityMarketCalibrationPrice")->plotCurveList().size(), 1);
    EXPECT_EQ(plot("ElectricityMarketSpotPrice")->title(), "Electricity spot price");

    *plot("ElectricityMarketSpotPrice") << &curve;
    view->clearCalibration();
    EXPECT_TRUE(plot("ElectricityMarketCalibrationPrice")->plotCurveList().isEmpty());
    EXPECT_EQ(view->spotPlotViewPrices().size(), 8760);
    EXPECT_TRUE(plot("ElectricityMarketCalibrationPrice")->isLegendVisible());
    view->clear();
    EXPECT_TRUE(view->spotPlotViewPrices().isEmpty());
}

TEST_F(SpotViewTest, calibrationPlotsAreShownOrHiddenTogether)
{
    for (const QString &name : names)
        EXPECT_TRUE(shown(name)) << name.toStdString();
    view->showCalibration(false);
    // Hiding twice must equal hiding once; a toggle would bring the plots back here.
    view->showCalibration(false);
    for (const QString &name : names)
        EXPECT_EQ(shown(name), name == "ElectricityMarketSpotPrice") << name.toStdString();
    view->showCalibration(true);
    for (const QString &name : names)
        EXPECT_TRUE(shown(name)) << name.toStdString();
}

TEST_F(SpotViewTest, fullScreenAndExportRequestsReachTheOwner)
{
    QSignalSpy area(view.get(), &velorinSpotView::showAreaData);
    QAction *fullScreen = nullptr;
    // The action is looked up by its exact text in everything below the plot's parent widget. The
    // pointer is kept, so the second trigger hits the same action whatever its text is by then.
    for (QAction *action : plot("ElectricityMarketSpotPrice")->widget()->parentWidget()->findChildren<QAction *>())
        if (action->text() == "Show fullscreen")
            fullScreen = action;
    ASSERT_TRUE(fullScreen);
    fullScreen->trigger();
    ASSERT_FALSE(area.isEmpty());
    // Only the latest emission is checked, so the signal may fire more than once per trigger. True
    // goes with the other plots being hidden, false with their return.
    EXPECT_TRUE(area.last().at(0).toBool());
    EXPECT_FALSE(shown("ElectricityMarketCalibrationCDF"));
    fullScreen->trigger();
    EXPECT_FALSE(area.last().at(0).toBool());
    EXPECT_TRUE(shown("ElectricityMarketCalibrationCDF"));

    // Must exist before the signal is emitted, since the file dialog opens during the emit.
    DialogAnswerer answerer({QString()});
    emit view->exportGraphs();
    ASSERT_EQ(answerer.fileDialogs.size(), 1);
    EXPECT_EQ(answerer.fileDialogs.first().caption, "Export Graphs");
    // Exporting must not leave the view announcing full screen again.
    EXPECT_FALSE(area.last().at(0).toBool());

    view->updateViewLayout();
    const QImage shot = saveScreenshot(view.get(), "market-view");
    EXPECT_FALSE(isBlank(shot));
}

} // namespace
