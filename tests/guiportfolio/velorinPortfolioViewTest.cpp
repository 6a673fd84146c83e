/*
 * Exercises the portfolio view through its public interface and the Qwt plots underneath it. Each
 * test gets a freshly shown view, looks up its five plots and one chart container by object name,
 * and feeds curves in through a helper that keeps ownership of them. The checks then read back
 * axis intervals, curve styles and titles. They also query the process-wide view factory, where
 * the plots are registered under the same names, so counts taken from it are compared before and
 * after rather than as absolute numbers.
 */
#include "guiToolkitTestSupport.h"

#include "velorinMultipleViews.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioView.h"

#include <jnxAbstractViewFactory.h>
#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_symbol.h>

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The order matters: the titles in the first test are matched to these names by index, and the
// scaling test picks the plant plot as element 4.
const QStringList plotNames = {"ControlPathWealthUtility", "ControlPathWealth", "ControlPathCumulatedTotalEmission",
                               "ControlPathCumulatedTotalProductionCapacity",
                               "ControlPathPowerPlantsProductionCapacity"};
const QString chartsName = QStringLiteral("ControlPathMeanTimePowerPlantsProductionCapacity");

class PortfolioViewTest : public ::testing::Test
{
protected:
    // A failed assertion here is fatal, so the test body does not run on a view that never became
    // active.
    void SetUp() override
    {
        view.reset(new velorinPortfolioView);
        view->resize(1000, 800);
        ASSERT_TRUE(showActive(view.get()));
    }

    velorinPlotView *plot(const QString &name) const
    {
        // Null when no view has this name or it is of another type, so tests assert the result
        // before relying on it.
        return qobject_cast<velorinPlotView *>(view->views().value(name));
    }
    velorinMultipleViews *charts() const
    {
        return qobject_cast<velorinMultipleViews *>(view->views().value(chartsName));
    }
    QwtInterval yRange(const QString &name) const
    {
        return qobject_cast<QwtPlot *>(plot(name)->widget())->axisScaleDiv(QwtPlot::yLeft).interval();
    }
    // A curve with the y range given, owned by the test.
    velorinPlotCurve *addCurve(const QString &name, double yMin, double yMax)
    {
        auto *curve = new velorinPlotCurve(QStringLiteral("Plant %1").arg(curves.size()));
        curve->setData({QPointF(0, yMin), QPointF(1, yMax)});
        // The range is passed explicitly alongside the points, which lets a case supply a bound
        // that is not a number.
        curve->setInterval(0, 1, yMin, yMax);
        *plot(name) << curve;
        curves.emplace_back(curve);
        return curve;
    }

    std::unique_ptr<velorinPortfolioView> view;
    // Declared after the view, so destroyed before it: members go in reverse order of declaration.
    std::vector<std::unique_ptr<velorinPlotCurve>> curves;
};

TEST_F(PortfolioViewTest, viewsAreFiledUnderTheirObjectNamesWithTheirTitles)
{
    // The keys come back sorted alphabetically, not in the order of plotNames.
    EXPECT_EQ(view->views().keys(),
              QStringList({"ControlPathCumulatedTotalEmission", "ControlPathCumulatedTotalProductionCapacity",
                           "ControlPathMeanTimePowerPlantsProductionCapacity",
                           "ControlPathPowerPlantsProductionCapacity", "ControlPathWealth",
                           "ControlPathWealthUtility"}));
    const QStringList titles = {"Wealth utility", "Wealth", "Cumulated total emission",
                                "Cumulated total production capacity used", "Total production capacity used"};
    for (int i = 0; i < plotNames.size(); ++i) {
        ASSERT_TRUE(plot(plotNames[i])) << plotNames[i].toStdString();
        EXPECT_EQ(plot(plotNames[i])->title(), titles[i]);
        EXPECT_EQ(plot(plotNames[i])->axisTitleX(), "");
        EXPECT_EQ(plot(plotNames[i])->axisTitleY(), "");
        EXPECT_EQ(jnxAbstractViewFactory::instance()->view(plotNames[i]), plot(plotNames[i]));
    }
    ASSERT_TRUE(charts());
    EXPECT_EQ(charts()->title(), "Mean time power plants production capacity used");
    EXPECT_FALSE(isBlank(saveScreenshot(view.get(), QStringLiteral("portfolioView"))));
}

TEST_F(PortfolioViewTest, everyPlotIsDatedOverThePreviousYear)
{
    const int year = QDate::currentDate().year() - 1;
    // Both ends are midnights in epoch seconds: during 2024 the axis would run from 1 January 2023
    // 00:00 to 31 December 2023 00:00.
    const double start = velorinWallClock::dateTime(QDate(year, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    const double end = velorinWallClock::dateTime(QDate(year, 12, 31), QTime(0, 0)).toSecsSinceEpoch();
    for (const QString &name : plotNames) {
        const QwtInterval x = qobject_cast<QwtPlot *>(plot(name)->widget())->axisScaleDiv(QwtPlot::xBottom).interval();
        EXPECT_EQ(x.minValue(), start) << name.toStdString();
        EXPECT_EQ(x.maxValue(), end) << name.toStdString();
    }
}

struct ScaleCase
{
    // One pair of lowest and highest y per curve.
    std::vector<std::pair<double, double>> curves;
    double yMin;
    double yMax;
};

TEST_F(PortfolioViewTest, updateViewScalesThePlantPlotFromZeroToItsHighestCurve)
{
    const QString name = plotNames[4];
    // The lower bound stays 0 even with a curve reaching down to -2, and the top is the largest
    // maximum, 12. With no curves, or with a highest value of -1, the expected range is -0.5 to
    // 0.5. A NaN maximum is passed over, leaving 2 from the other curve.
    const ScaleCase cases[] = {
        {{{0, 3.5}, {1, 12.0}, {-2, 7.25}}, 0.0, 12.0},
        {{}, -0.5, 0.5},
        {{{-9, -4}, {-3, -1}}, -0.5, 0.5},
        {{{0, std::nan("")}, {0, 2.0}}, 0.0, 2.0},
    };
    for (const ScaleCase &c : cases) {
        // The plot is cleared while its curves still exist; the next line deletes them.
        plot(name)->clear();
        curves.clear();
        for (const auto &range : c.curves)
            addCurve(name, range.first, range.second);
        view->updateView();
        const QwtInterval y = yRange(name);
        EXPECT_EQ(y.minValue(), c.yMin) << c.curves.size();
        EXPECT_EQ(y.maxValue(), c.yMax) << c.curves.size();
        EXPECT_TRUE(plot(name)->isLegendVisible());
        for (const auto &curve : curves) {
            auto *item = static_cast<QwtPlotCurve *>(curve->plotItem());
            // No connecting line but a symbol, so each point appears as a separate marker.
            EXPECT_EQ(item->style(), QwtPlotCurve::NoCurve);
            ASSERT_TRUE(item->symbol());
            EXPECT_NE(item->symbol()->style(), QwtSymbol::NoSymbol);
        }
    }
}

TEST_F(PortfolioViewTest, clearEmptiesThePlotsAndRemovesTheChartsFromTheFactory)
{
    jnxAbstractViewFactory *factory = jnxAbstractViewFactory::instance();
    for (const QString &name : plotNames)
        addCurve(name, 0, 1);
    QStringList chartNames;
    for (int i = 0; i < 3; ++i) {
        jnxAbstractView *chart = factory->createUnique(QStringLiteral("velorinChartView"));
        ASSERT_TRUE(chart);
        // Names are kept because the charts are looked up by name after the clear, without
        // touching the old pointers.
        chartNames << chart->objectName();
        charts()->addView(chart);
    }
    ASSERT_EQ(charts()->views().size(), 3);
    // Counted with the three charts already registered, so a drop of exactly 3 shows that nothing
    // else left the factory.
    const int filed = factory->viewNames().size();

    view->clear();
    for (const QString &name : plotNames)
        EXPECT_TRUE(plot(name)->plotCurveList().isEmpty()) << name.toStdString();
    for (const QString &name : chartNames)
        EXPECT_EQ(factory->view(name), nullptr) << name.toStdString();
    EXPECT_EQ(factory->viewNames().size(), filed - 3);
    EXPECT_TRUE(charts()->views().isEmpty());
    EXPECT_EQ(charts()->title(), "Mean time power plants production capacity used");
    // A second clear has nothing left to remove.
    view->clear();
    EXPECT_EQ(factory->viewNames().size(), filed - 3);
    for (const QString &name : plotNames)
        EXPECT_EQ(factory->view(name), plot(name));
}

} // namespace
