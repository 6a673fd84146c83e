// The program's window driven as a user drives it, with the real plug-ins:
// small runs from the tabs' Run buttons fill their plots, graphs-data files
// exported from the tabs redraw the same samples once added back into
// cleaned tabs, and a project saved from a tab page and reopened in a fresh
// window brings back the values and the plots of the four tabs.
#include "Plot3DPlotOf.h"
#include "guimarketTestSupport.h"

#include "velorinChartView.h"
#include "velorinChartViewPrivate.h"
#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinMainWindow.h"
#include "velorinMultipleViews.h"
#include "velorinPDFTab.h"
#include "velorinPDFView.h"
#include "Plot3DTextChecks.h"
#include "velorinPlot3DTickPlanner.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"
#include "velorinPlotCurve.h"
#include "velorinPlotScaleDraw.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinTimeScaleDraw.h"
#include "velorinViewLayout.h"
#include "velorinWaitUntil.h"
#include "velorinWindowTestSuite.h"

#include <jnxContainerVector.h>
#include <jnxFile.h>
#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QGroupBox>

#include <qwt_abstract_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>
#include <qwt_text_label.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The samples of one curve.
struct Curve
{
    QString title;
    QVector<QPointF> samples;
};

// Every curve of every 2-D plot and chart of a tab, by view name; views
// inside a grid are named "<grid>/<place>".
using Plots = QMap<QString, QList<Curve>>;

void collect(const QString &name, const jnxAbstractView *view, Plots &plots)
{
    if (auto *plot = qobject_cast<const velorinPlotView *>(view)) {
        QList<Curve> &curves = plots[name];
        for (const velorinPlotCurve *curve : plot->plotCurveList()) {
            Curve copy{curve->title(), {}};
            for (int i = 0; i < curve->dataSize(); ++i)
                copy.samples << QPointF(curve->sampleX(i), curve->sampleY(i));
            curves << copy;
        }
    } else if (auto *chart = qobject_cast<const velorinChartView *>(view)) {
        // A chart as one curve of its values, titled by its pieces' names.
        Curve pieces{chart->names().join('|'), {}};
        const QVector<double> values = chart->data();
        for (int i = 0; i < values.size(); ++i)
            pieces.samples << QPointF(i, values.at(i));
        plots[name] << pieces;
    } else if (auto *grid = qobject_cast<const velorinMultipleViews *>(view)) {
        const QList<jnxAbstractView *> charts = grid->views();
        plots[name];
        for (int place = 0; place < charts.size(); ++place)
            collect(name + '/' + QString::number(place), charts.at(place), plots);
    }
}

Plots plotsOf(const velorinTabView *tabView)
{
    Plots plots;
    const QMap<QString, jnxAbstractView *> &views = tabView->views();
    for (auto it = views.constBegin(); it != views.constEnd(); ++it)
        collect(it.key(), it.value(), plots);
    return plots;
}

int curveCount(const Plots &plots, const QString &view)
{
    return plots.value(view).size();
}

int sampleCount(const Plots &plots, const QString &view)
{
    int samples = 0;
    for (const Curve &curve : plots.value(view))
        samples += curve.samples.size();
    return samples;
}

int totalSamples(const Plots &plots)
{
    int samples = 0;
    for (const QString &view : plots.keys())
        samples += sampleCount(plots, view);
    return samples;
}

// Same views, same curves in the same order, same samples (values are
// written with six significant digits).
void expectSamePlots(const Plots &expected, const Plots &actual, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.keys(), expected.keys());
    for (const QString &view : expected.keys()) {
        const QList<Curve> &want = expected.value(view);
        const QList<Curve> got = actual.value(view);
        ASSERT_EQ(got.size(), want.size()) << view.toStdString();
        for (int c = 0; c < want.size(); ++c) {
            const QVector<QPointF> &a = want.at(c).samples;
            const QVector<QPointF> &b = got.at(c).samples;
            ASSERT_EQ(b.size(), a.size()) << view.toStdString() << " curve " << c;
            for (int i = 0; i < a.size(); ++i) {
                const double toleranceX = 1e-5 * std::max(1.0, std::fabs(a.at(i).x()));
                const double toleranceY = 1e-5 * std::max(1.0, std::fabs(a.at(i).y()));
                ASSERT_NEAR(b.at(i).x(), a.at(i).x(), toleranceX) << view.toStdString() << " curve " << c << " x " << i;
                ASSERT_NEAR(b.at(i).y(), a.at(i).y(), toleranceY) << view.toStdString() << " curve " << c << " y " << i;
            }
        }
    }
}

class EndToEnd : public velorinWindowTestSuite
{
protected:
    void chooseModel(const QString &model)
    {
        auto *box = qobject_cast<QComboBox *>(formField(spot, "Model", "Model"));
        ASSERT_TRUE(box);
        const int index = box->findText(model);
        ASSERT_GE(index, 0) << model.toStdString();
        box->setCurrentIndex(index);
    }

    // An "Exponential O-U" calibration of January 2025 in file (of the
    // source tree) at scale "S0", the model's fields at 0.2 / 0.3 / 0.7.
    void setJanuaryCalibration(const QString &file)
    {
        spot->setCalibrationState(0);
        chooseModel("Exponential O-U");
        setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                        QDateTime(QDate(2025, 1, 31), QTime(23, 0)));
        spot->setSpotScaleType(0);
        spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath(file));
        spot->setMeanReversion(0.2);
        spot->setMeanParameter(0.3);
        spot->setVolatility(0.7);
    }

    // A week of hourly prices of an exponential Ornstein-Uhlenbeck model.
    void setWeek()
    {
        spot->setCalibrationState(1);
        setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 8), QTime(0, 0)));
        spot->setSimulationTimeStep(1);
        chooseModel("Exponential O-U");
        spot->setInitialSpotPrice(50);
        spot->setSpotScale(50);
        spot->setVolatility(0.05);
        spot->setMeanParameter(0);
        spot->setMeanReversion(0.05);
    }

    // Two plants: the window's first one and one more through the "New" button.
    void addPlants()
    {
        for (unsigned int k = portfolio->numberOfPowerPlants(); k < 2; ++k)
            EXPECT_EQ(click(portfolio, "Power plants", "New"), QStringList());
        ASSERT_EQ(portfolio->numberOfPowerPlants(), 2u);
        fillPlants(portfolio, 2);
        // The runs refuse empty numbers.
        portfolio->setWealth(0);
        portfolio->setUtility(1e-5);
        portfolio->setEmission(0);
        portfolio->setTaxRate(0);
        portfolio->setOtcElectricityProduction(0);
        portfolio->setOtcPrice(0);
    }

    void setDistribution()
    {
        pdf->setNumberOfMonteCarloSimulations(200);
        pdf->setNumberOfMonteCarloSimulationsPreStep(20);
        pdf->setNumberOfBins(20);
    }

    // A week spot path, then a control path and the distributions of the two plants.
    void runWeek()
    {
        setWeek();
        addPlants();
        setDistribution();
        EXPECT_EQ(click(spot, "Spot", "Simulate"), QStringList());
        portfolio->setControlPathType(0);
        EXPECT_EQ(click(portfolio, "Control path simulation", "Simulate"), QStringList());
        EXPECT_EQ(click(pdf, "Simulation", "Simulate"), QStringList());
    }

    // The window at that size, once the window system has made it so.
    void resizeWindow(const QSize &size)
    {
        window->resize(size);
        EXPECT_TRUE(velorinWaitUntil([&] { return window->size() == size; }));
        ASSERT_EQ(window->size(), size);
    }

    // A short calibration on the example's first week, kept cheap.
    void setWeekCalibration()
    {
        spot->setCalibrationState(0);
        chooseModel("Exponential O-U");
        setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 8), QTime(23, 0)));
        spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath("examples/spot2025.csv"));
        spot->setOptimizerMaxNumberOfIte(150);
        spot->setOptimizerPopulationSize(12);
    }

    // An HJB run on a small grid whose emissions reach 100000: long numbers on
    // a short axis. A tax on every tonne, a utility that keeps exp(0.5 e)
    // finite; the run warns of its emission step, far too coarse for it.
    void runSmallHJB()
    {
        setTaxOnEveryTonne(portfolio);
        choosePage(hjb);
        hjb->setEmissionMinValue(0);
        hjb->setEmissionMaxValue(100000);
        hjb->setEmissionNumberOfValues(11);
        hjb->setSpotMinValue(0);
        hjb->setSpotMaxValue(150);
        hjb->setSpotNumberOfValues(11);
        const QStringList messages = click(hjb, "Solver", "Simulate");
        EXPECT_TRUE(warnsOfTheCoarseGridAlone(messages)) << messages.join('\n').toStdString();
    }

    // A picture of the window with that page current, kept in the build tree;
    // the picture of the page's plots must differ from the empty one.
    void screenshot(int page, const QString &name)
    {
        choosePage(page);
        saveScreenshot("endToEnd-" + name);
    }

    // The view as its page shows it: a page never shown was never laid out
    // at its size, and a picture of it would be a sliver.
    QImage pictureOf(QWidget *tab, QWidget *view)
    {
        choosePage(tab);
        return view->grab().toImage();
    }

    // Opens, in a fresh window, the example saved by another process with its
    // runs: no message, the example's week, and a control path run on the
    // spot path it plotted.
    void expectExampleReopens(const QString &project)
    {
        openWindow();
        EXPECT_EQ(openProject(project), QStringList());
        EXPECT_EQ(spot->startDate(), "Wed Jan 1 2025");
        EXPECT_EQ(spot->endDate(), "Wed Jan 8 2025");
        EXPECT_EQ(sampleCount(plotsOf(spot->spotView()), "ElectricityMarketSpotPrice"), 7 * 24 + 1);
        EXPECT_EQ(click(portfolio, "Control path simulation", "Simulate"), QStringList());
        EXPECT_EQ(sampleCount(plotsOf(portfolio->portfolioView()), "ControlPathWealth"), 7 * 24 + 1);
    }
};

const char *const spotPlot = "ElectricityMarketSpotPrice";
const char *const calibrationPlots[] = {"ElectricityMarketCalibrationCDF", "ElectricityMarketCalibrationPrice",
                                        "ElectricityMarketCalibrationRentability"};

TEST_F(EndToEnd, WeekSpotControlPathAndDistributionsFillTheirPlots)
{
    setWeek();
    const QImage emptyMarket = pictureOf(spot, spot->spotView());
    EXPECT_EQ(click(spot, "Spot", "Simulate"), QStringList());
    const Plots market = plotsOf(spot->spotView());
    ASSERT_EQ(curveCount(market, spotPlot), 1);
    // From 2025-01-01 00:00 to 2025-01-08 00:00, hour by hour, both ends.
    EXPECT_EQ(sampleCount(market, spotPlot), 7 * 24 + 1);
    const QVector<QPointF> path = market.value(spotPlot).first().samples;
    EXPECT_DOUBLE_EQ(path.first().y(), 50.0);
    for (const QPointF &sample : path)
        EXPECT_GT(sample.y(), 0.0) << "an exponential model has positive prices";
    EXPECT_NE(pictureOf(spot, spot->spotView()), emptyMarket);
    screenshot(0, "spot");

    // The day and night models of the same week: one path again, another one.
    auto *type = qobject_cast<QComboBox *>(formField(spot, "Model", "Type"));
    ASSERT_TRUE(type);
    type->setCurrentIndex(type->findText("Day/Night"));
    spot->setInitialSpotPriceNight(30);
    spot->setSpotScaleNight(30);
    spot->setVolatilityNight(0.05);
    spot->setMeanParameterNight(0);
    spot->setMeanReversionNight(0.1);
    EXPECT_EQ(click(spot, "Spot", "Simulate"), QStringList());
    const Plots dayNight = plotsOf(spot->spotView());
    ASSERT_EQ(curveCount(dayNight, spotPlot), 1);
    EXPECT_EQ(sampleCount(dayNight, spotPlot), 7 * 24 + 1);
    EXPECT_NE(dayNight.value(spotPlot).first().samples, path);
    screenshot(0, "spotDayNight");

    addPlants();
    portfolio->setControlPathType(0);
    const QImage emptyPortfolio = pictureOf(portfolio, portfolio->portfolioView());
    EXPECT_EQ(click(portfolio, "Control path simulation", "Simulate"), QStringList());
    EXPECT_TRUE(QFile::exists(portfolio->spotFileName()));
    const Plots paths = plotsOf(portfolio->portfolioView());
    for (const char *view : {"ControlPathCumulatedTotalEmission", "ControlPathCumulatedTotalProductionCapacity",
                             "ControlPathWealth", "ControlPathWealthUtility"}) {
        EXPECT_EQ(curveCount(paths, view), 1) << view;
        EXPECT_EQ(sampleCount(paths, view), 7 * 24 + 1) << view;
    }
    // The total and one curve per plant; the chart of the plants' mean shares joins the grid.
    EXPECT_EQ(curveCount(paths, "ControlPathPowerPlantsProductionCapacity"), 3);
    const QStringList charts = paths.keys().filter("ControlPathMeanTimePowerPlantsProductionCapacity/");
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(curveCount(paths, charts.first()), 1);
    EXPECT_EQ(sampleCount(paths, charts.first()), 2);
    EXPECT_NE(pictureOf(portfolio, portfolio->portfolioView()), emptyPortfolio);
    screenshot(1, "controlPath");

    setDistribution();
    const QImage emptyDistributions = pictureOf(pdf, pdf->pdfView());
    EXPECT_EQ(click(pdf, "Simulation", "Simulate"), QStringList());
    const Plots distributions = plotsOf(pdf->pdfView());
    EXPECT_EQ(pdf->pdfView()->views().size(), 6);
    // Each density's legend tells how many of the 200 paths fell outside its range.
    const QRegularExpression outside("^(\\d+) of 200 paths outside the range, not counted$");
    for (const QString &view : pdf->pdfView()->views().keys()) {
        EXPECT_EQ(curveCount(distributions, view), 1) << view.toStdString();
        EXPECT_GT(sampleCount(distributions, view), 0) << view.toStdString();
        const QString title = distributions.value(view).value(0).title;
        const QRegularExpressionMatch match = outside.match(title);
        EXPECT_TRUE(match.hasMatch()) << title.toStdString();
        EXPECT_LE(match.captured(1).toInt(), 200 - 20) << "the pre-step's paths lie inside";
        auto *plot = qobject_cast<QwtPlot *>(pdf->pdfView()->views().value(view)->widget());
        ASSERT_TRUE(plot);
        // An entry wider than its plot is broken into lines.
        QStringList legend;
        for (const QwtLegendLabel *label : plot->findChildren<QwtLegendLabel *>())
            legend << label->text().text().replace('\n', ' ');
        EXPECT_EQ(legend, QStringList{title});
    }
    EXPECT_NE(pictureOf(pdf, pdf->pdfView()), emptyDistributions);
    screenshot(2, "distribution");
}

// The year of examples/spot2025.csv was drawn hour by hour from an exponential
// Ornstein-Uhlenbeck log price with kappa 0.05 per hour, mu 0 and sigma 0.05
// per square-root hour, scaled by its first price 50.
TEST_F(EndToEnd, CalibrationOnTheExampleYearFindsTheModelThatMadeIt)
{
    const QString csv = QDir(VELORIN_SOURCE_DIR).filePath("examples/spot2025.csv");
    ASSERT_TRUE(QFile::exists(csv));
    spot->setCalibrationState(0);
    chooseModel("Exponential O-U");
    setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(23, 0)));
    spot->setSpotScaleType(0);
    spot->setEpexSpotFileName(csv);
    spot->setVolatility(1);
    const QImage empty = pictureOf(spot, spot->spotView());
    EXPECT_EQ(click(spot, "Calibration", "Simulate"), QStringList());

    const Plots plots = plotsOf(spot->spotView());
    for (const char *view : calibrationPlots) {
        EXPECT_EQ(curveCount(plots, view), 2) << view;
        EXPECT_GT(sampleCount(plots, view), 0) << view;
    }
    // Observed and model log prices, one per hour of the year.
    EXPECT_EQ(sampleCount(plots, "ElectricityMarketCalibrationRentability"), 2 * 365 * 24);
    EXPECT_NE(pictureOf(spot, spot->spotView()), empty);
    screenshot(0, "calibration");

    // n = 8759 transitions of an AR(1) with phi = exp(-0.05): the standard
    // errors of the estimates are about 0.0035 for kappa, sd(x) sqrt((1 + phi)
    // / ((1 - phi) n)) = 0.011 for mu and sigma / sqrt(2 n) = 0.0004 for sigma,
    // plus the kappa error carried into sigma; the tolerances are four of them.
    EXPECT_NEAR(spot->meanReversion(), 0.05, 0.014);
    EXPECT_NEAR(spot->meanParameter(), 0.0, 0.045);
    EXPECT_NEAR(spot->volatility(), 0.05, 0.002);
    // Scale "S0": the first price of the period.
    EXPECT_NEAR(spot->spotScale(), 50.0, 1e-9);

    // Day and night models on January: their paths join the plots, on the
    // time grid of the whole month.
    auto *type = qobject_cast<QComboBox *>(formField(spot, "Model", "Type"));
    ASSERT_TRUE(type);
    type->setCurrentIndex(type->findText("Day/Night"));
    spot->setEndDate(velorinWallClock::dateText(QDate(2025, 1, 31)));
    EXPECT_EQ(click(spot, "Calibration", "Simulate"), QStringList());
    const Plots dayNight = plotsOf(spot->spotView());
    for (const char *view : calibrationPlots)
        EXPECT_EQ(curveCount(dayNight, view), 4) << view;
    EXPECT_EQ(sampleCount(dayNight, "ElectricityMarketCalibrationRentability"), 4 * 31 * 24);
    screenshot(0, "calibrationDayNight");
}

// Bounds that hold every parameter at one value leave that value the
// bounded maximum: the calibration fits it, with no failure message but a
// warning naming the bounds that hold it, and the model takes it.
TEST_F(EndToEnd, CalibrationWithinBoundsHoldingOneValueFitsThatValue)
{
    setJanuaryCalibration("examples/spot2025.csv");
    spot->setCalibrationInitialMeanReversion(0.05);
    spot->setCalibrationMinMeanReversion(0.05);
    spot->setCalibrationMaxMeanReversion(0.05);
    spot->setCalibrationInitialMeanParameter(0.01);
    spot->setCalibrationMinMeanParameter(0.01);
    spot->setCalibrationMaxMeanParameter(0.01);
    spot->setCalibrationInitialVolatility(0.05);
    spot->setCalibrationMinVolatility(0.05);
    spot->setCalibrationMaxVolatility(0.05);

    const QStringList messages = click(spot, "Calibration", "Simulate");
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages.first().startsWith("The run ended with these warnings:\nThe Exponential O-U fit lies on a "
                                            "bound: Mean reversion on its"))
        << messages.first().toStdString();
    EXPECT_EQ(spot->meanReversion(), 0.05);
    EXPECT_EQ(spot->meanParameter(), 0.01);
    EXPECT_EQ(spot->volatility(), 0.05);
}

// A series of equal prices has no fit: the calibration is refused with the
// reason, worded for the user, and the model keeps its parameters.
TEST_F(EndToEnd, CalibrationOfEqualPricesIsRefusedWithTheReason)
{
    setJanuaryCalibration("tests/calibration/repro/const_all.csv");

    const QStringList messages = click(spot, "Calibration", "Simulate");
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages.first().startsWith("The calibration could not be done:\n")) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains("do not vary")) << messages.first().toStdString();
    EXPECT_EQ(spot->meanReversion(), 0.2);
    EXPECT_EQ(spot->meanParameter(), 0.3);
    EXPECT_EQ(spot->volatility(), 0.7);
}

// A refused calibration after a fit leaves the earlier fit in "Spot
// parameters", its box titled as holding it; the next fit takes the title back.
TEST_F(EndToEnd, RefusedCalibrationMarksTheEarlierFit)
{
    const auto boxTitles = [this] {
        QStringList titles;
        for (const QGroupBox *box : spot->findChildren<QGroupBox *>())
            if (box->title().startsWith("Spot parameters") && !box->isHidden())
                titles << box->title();
        return titles;
    };
    setJanuaryCalibration("examples/spot2025.csv");
    EXPECT_EQ(click(spot, "Calibration", "Simulate"), QStringList());
    EXPECT_EQ(boxTitles(), QStringList("Spot parameters"));
    const double fitted = spot->meanReversion();

    spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath("tests/calibration/repro/const_all.csv"));
    const QStringList messages = click(spot, "Calibration", "Simulate");
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages.first().contains("do not vary")) << messages.first().toStdString();
    EXPECT_EQ(boxTitles(),
              QStringList("Spot parameters (of an earlier calibration: the last one failed or was stopped)"));
    EXPECT_EQ(spot->meanReversion(), fitted);
    screenshot(0, "calibrationRefusedAfterAFit");

    spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath("examples/spot2025.csv"));
    EXPECT_EQ(click(spot, "Calibration", "Simulate"), QStringList());
    EXPECT_EQ(boxTitles(), QStringList("Spot parameters"));
}

// A price below 0 is refused before the run, named by its date and hour,
// and under day/night by its regime, whose price refuses the other fit too.
TEST_F(EndToEnd, NegativePriceIsNamedByDateAndHour)
{
    setJanuaryCalibration("tests/calibration/repro/negative.csv");
    setHourlyPeriod(spot, QDateTime(QDate(2025, 2, 1), QTime(0, 0)), QDateTime(QDate(2025, 2, 28), QTime(23, 0)));
    QStringList messages = click(spot, "Calibration", "Simulate");
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_EQ(messages.first(), "The calibration could not be done:\nThe price -5 of 10 Feb 2025 at 04:00 is below 0: "
                                "the Exponential O-U model takes only prices above 0. Choose a period without it.");

    auto *type = qobject_cast<QComboBox *>(formField(spot, "Model", "Type"));
    ASSERT_TRUE(type);
    type->setCurrentIndex(type->findText("Day/Night"));
    spot->setStartHourDay(8);
    spot->setStartHourNight(20);
    setHourlyPeriod(spot, QDateTime(QDate(2025, 2, 1), QTime(0, 0)), QDateTime(QDate(2025, 5, 31), QTime(23, 0)));
    messages = click(spot, "Calibration", "Simulate");
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_EQ(messages.first(),
              "The calibration could not be done:\nThe price -5 of 10 Feb 2025 at 04:00 (a night hour) is below 0: "
              "the Exponential O-U model takes only prices above 0. One more price of the period is below 0. The "
              "whole series is fitted before the day and the night models, so this night price refuses the day fit "
              "too. Choose a period without it.");
}

namespace {

// Where a widget stands in window coordinates.
QRect placeIn(const QWidget *window, const QWidget *widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The panel (view layout) that holds a view's widget.
const velorinViewLayout *panelOf(const QWidget *widget)
{
    for (const QWidget *parent = widget; parent; parent = parent->parentWidget())
        if (auto *panel = qobject_cast<const velorinViewLayout *>(parent))
            return panel;
    return nullptr;
}

// The shown widgets of a page's views, by view name.
QList<QPair<QString, QWidget *>> shownViews(const velorinTabView *view)
{
    QList<QPair<QString, QWidget *>> shown;
    for (auto it = view->views().constBegin(); it != view->views().constEnd(); ++it) {
        QWidget *widget = it.value() ? it.value()->widget() : nullptr;
        if (widget && widget->isVisible())
            shown.append({it.key(), widget});
    }
    return shown;
}

// The labels of an axis that its scale draw writes.
QList<double> drawnLabels(const QwtPlot *plot, int axis)
{
    const QwtScaleDraw *draw = plot->axisScaleDraw(axis);
    if (auto *thinning = dynamic_cast<const velorinPlotScaleDraw *>(draw))
        return thinning->labelledTicks(plot->axisWidget(axis)->font());
    QList<double> ticks;
    for (double tick : draw->scaleDiv().ticks(QwtScaleDiv::MajorTick))
        if (draw->scaleDiv().contains(tick))
            ticks << tick;
    return ticks;
}

// Every drawn label of the axis lies whole inside the axis widget, and no two
// touch. Labels along the axis are centred on their ticks; rotated labels
// share their anchor, so two of them are apart when they are, in the labels'
// own frame, further apart than the longer one across or the taller one up
// or down.
void expectLabelsReadable(const QwtPlot *plot, int axis)
{
    const QwtScaleDraw *draw = plot->axisScaleDraw(axis);
    const QFont font = plot->axisWidget(axis)->font();
    const QList<double> ticks = drawnLabels(plot, axis);
    // Qwt rounds the room it leaves beyond the end ticks: one pixel of slack.
    const QRect inside = QRect(QPoint(0, 0), plot->axisWidget(axis)->size()).adjusted(-1, -1, 1, 1);
    for (double tick : ticks)
        EXPECT_TRUE(inside.contains(draw->boundingLabelRect(font, tick)))
            << "axis " << axis << ": " << draw->label(tick).text().toStdString() << " cut";
    const double angle = qDegreesToRadians(draw->labelRotation());
    const QPointF across(std::cos(angle), std::sin(angle));
    const QPointF up(-std::sin(angle), std::cos(angle));
    const bool horizontal = draw->orientation() == Qt::Horizontal;
    for (int i = 1; i < ticks.size(); ++i) {
        const QSizeF a = draw->label(ticks[i - 1]).textSize(font);
        const QSizeF b = draw->label(ticks[i]).textSize(font);
        const QPointF d = draw->labelPosition(ticks[i]) - draw->labelPosition(ticks[i - 1]);
        bool apart;
        if (angle == 0.0)
            apart = horizontal ? std::fabs(d.x()) >= (a.width() + b.width()) / 2 + 1
                               : std::fabs(d.y()) >= (a.height() + b.height()) / 2 + 1;
        else
            apart = std::fabs(QPointF::dotProduct(d, across)) >= std::max(a.width(), b.width()) + 1 ||
                    std::fabs(QPointF::dotProduct(d, up)) >= std::max(a.height(), b.height()) + 1;
        EXPECT_TRUE(apart) << "axis " << axis << ": " << draw->label(ticks[i - 1]).text().toStdString() << " and "
                           << draw->label(ticks[i]).text().toStdString();
    }
}

// The axis widget is thick enough for its labels and its title.
void expectAxisTitleShown(const QwtPlot *plot, int axis)
{
    const QwtScaleWidget *scale = plot->axisWidget(axis);
    const bool vertical = axis == QwtPlot::yLeft || axis == QwtPlot::yRight;
    const int length = vertical ? scale->height() : scale->width();
    const int thickness = vertical ? scale->width() : scale->height();
    EXPECT_GE(thickness + 1, scale->dimForLength(length, scale->font()))
        << "axis " << axis << ": title " << scale->title().text().toStdString() << " not shown";
}

// The major ticks of a date axis start the calendar unit its labels name, in
// the wall-clock time its labels are written in.
void expectTicksOnTheirUnit(const QwtPlot *plot)
{
    const auto *draw = dynamic_cast<const velorinTimeScaleDraw *>(plot->axisScaleDraw(QwtPlot::xBottom));
    if (!draw)
        return;
    const QList<double> ticks = draw->scaleDiv().ticks(QwtScaleDiv::MajorTick);
    EXPECT_GE(ticks.size(), 2);
    const velorinTimeScaleDraw::Unit unit = draw->unit();
    for (double tick : ticks) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(tick), Qt::UTC);
        const std::string label = draw->label(tick).text().toStdString();
        EXPECT_EQ(at.time().second(), 0) << label;
        EXPECT_EQ(at.time().minute(), 0) << label;
        if (unit != velorinTimeScaleDraw::Time) {
            EXPECT_EQ(at.time().hour(), 0) << label;
            EXPECT_TRUE(draw->label(tick).text().contains(QString::number(at.date().year()))) << label;
        }
        if (unit == velorinTimeScaleDraw::Month || unit == velorinTimeScaleDraw::Year) {
            EXPECT_EQ(at.date().day(), 1) << label;
        }
        if (unit == velorinTimeScaleDraw::Year) {
            EXPECT_EQ(at.date().month(), 1) << label;
        }
    }
}

// The axes of a 2-D plot as a user sees them: ranges and titles; and the
// size of its title.
QStringList axesOf(const QwtPlot *plot)
{
    QStringList axes{"title " + QString::number(plot->title().font().pointSize())};
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft})
        axes << QString("%1 %2 %3")
                    .arg(plot->axisScaleDiv(axis).lowerBound())
                    .arg(plot->axisScaleDiv(axis).upperBound())
                    .arg(plot->axisTitle(axis).text());
    return axes;
}

// What every view of the pages shows of its axes: 2-D ranges and titles,
// 3-D numbers.
QMap<QString, QStringList> axesOfViews(const QList<const velorinTabView *> &pages)
{
    QMap<QString, QStringList> axes;
    for (const velorinTabView *page : pages)
        for (auto it = page->views().constBegin(); it != page->views().constEnd(); ++it) {
            QWidget *widget = it.value() ? it.value()->widget() : nullptr;
            auto *view3D = qobject_cast<velorinPlot3DView *>(it.value());
            if (auto *plot = qobject_cast<QwtPlot *>(widget)) {
                plot->updateAxes();
                axes[it.key()] = axesOf(plot);
            } else if (auto *surface = view3D ? plotOf(*view3D) : nullptr) {
                if (surface->isVisible())
                    surface->updateGL();
                for (const QList<velorinPlot3DTickPlanner::Text> &numbers : surface->tickPlanner.numbers())
                    for (const velorinPlot3DTickPlanner::Text &number : numbers)
                        axes[it.key()] << number.text;
            }
        }
    return axes;
}

} // namespace

// At the window's smallest size, before any run and after a calibration, a
// control path, a distribution and an HJB run, each page's grid fits its width (no
// horizontal scroll bar); every plot's canvas, axes, title and legend and
// every surface lie whole inside its panel, and no two tick labels touch, in
// 2-D or in 3-D; a surface shows its axis titles, and its numbers, titles and
// legend numbers stand inside it, clear of its box; a panel not wholly in
// view scrolls in with the wheel.
TEST_F(EndToEnd, PlotsFitTheirPanelsAtTheSmallestWindowSize)
{
    ASSERT_NO_FATAL_FAILURE(resizeWindow(QSize(1200, 750)));
    setWeekCalibration();
    auto checkPage = [this](QWidget *tab, const velorinTabView *view, const QString &name) {
        SCOPED_TRACE(name.toStdString());
        choosePage(tab);
        QTest::qWait(200);
        saveScreenshot(name);
        auto *area = view->findChild<QScrollArea *>();
        ASSERT_TRUE(area);
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "the grid is wider than its page";
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << "the grid is higher than its page";
        const QRect visible = placeIn(window.get(), area->viewport()).intersected(window->rect());
        for (const auto &shown : shownViews(view)) {
            QWidget *widget = shown.second;
            SCOPED_TRACE(shown.first.toStdString());
            const velorinViewLayout *panel = panelOf(widget);
            ASSERT_TRUE(panel);
            const QRect place = placeIn(window.get(), panel);
            EXPECT_GE(place.left(), visible.left());
            EXPECT_LE(place.right(), visible.right());

            QList<QWidget *> parts{widget};
            if (auto *plot = qobject_cast<QwtPlot *>(widget)) {
                parts << plot->canvas() << plot->titleLabel();
                for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
                    if (plot->axisEnabled(axis)) {
                        parts << plot->axisWidget(axis);
                        expectLabelsReadable(plot, axis);
                        expectAxisTitleShown(plot, axis);
                    }
                expectTicksOnTheirUnit(plot);
                // Distributions rise from 0.
                if (view == pdf->pdfView() && !plot->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty()) {
                    EXPECT_LE(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), 0.0);
                }
                if (plot->legend())
                    parts << plot->legend();
                for (QwtLegendLabel *label : plot->findChildren<QwtLegendLabel *>())
                    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().text().toStdString();
            } else if (auto *surface = widget ? widget->findChild<velorinPlot3DViewPrivate *>() : nullptr) {
                // Drawn now, at the panel's size: the texts of this drawing.
                if (surface->hasData())
                    expectTextsReadable(surface, surface->legendVisible);
                else
                    EXPECT_TRUE(surface->tickPlanner.numbers().isEmpty());
            } else {
                parts << widget->findChildren<QWidget *>();
            }
            for (QWidget *part : parts) {
                if (part->isVisible()) {
                    EXPECT_TRUE(place.contains(placeIn(window.get(), part)))
                        << part->metaObject()->className() << " out of its panel";
                }
            }

            if (visible.contains(place))
                continue;
            // Not wholly in view: the wheel over the view scrolls the area.
            QScrollBar *bar = area->verticalScrollBar();
            const int before = bar->value();
            const int step = bar->value() < bar->maximum() ? -120 : 120;
            QWidget *target = qobject_cast<QwtPlot *>(widget) ? qobject_cast<QwtPlot *>(widget)->canvas() : widget;
            const QPoint at = target->rect().center();
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, step), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // Delivered as the window system delivers it: what the view ignores goes to its parents.
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            qApp->notify(target, &wheel);
            EXPECT_NE(bar->value(), before) << "cut off and the wheel does not scroll";
            bar->setValue(before);
        }
    };

    // The empty project, opened again after the runs: every view as at start-up.
    const QString empty = directory.filePath("empty.vmq");
    ASSERT_TRUE(saveProjectAs(empty, "Ascii project (*.vmq)"));
    const QList<const velorinTabView *> views{spot->spotView(), portfolio->portfolioView(), pdf->pdfView(),
                                              hjb->hjbView()};
    checkPage(spot, spot->spotView(), "layoutEmptyMarket");
    checkPage(portfolio, portfolio->portfolioView(), "layoutEmptyPortfolio");
    checkPage(pdf, pdf->pdfView(), "layoutEmptyDistribution");
    checkPage(hjb, hjb->hjbView(), "layoutEmptyHJB");
    // Every page laid out at this size once.
    const QMap<QString, QStringList> startUp = axesOfViews(views);

    EXPECT_EQ(click(spot, "Calibration", "Simulate"), QStringList());
    checkPage(spot, spot->spotView(), "layoutCalibration");
    runWeek();
    checkPage(portfolio, portfolio->portfolioView(), "layoutPortfolio");
    checkPage(pdf, pdf->pdfView(), "layoutDistribution");

    runSmallHJB();
    for (const char *name : {"HJBInitialValueFunctionSurface", "HJBValueFunctionSurface"}) {
        auto *surface = qobject_cast<velorinPlot3DView *>(hjb->hjbView()->views().value(name));
        ASSERT_TRUE(surface) << name;
        EXPECT_EQ(surface->numberOfPointsX(), 11) << name;
    }
    checkPage(hjb, hjb->hjbView(), "layoutHJB");

    // Saved first: opening another project then asks nothing.
    ASSERT_TRUE(saveProjectAs(directory.filePath("runs.vmq"), "Ascii project (*.vmq)"));
    EXPECT_EQ(openProject(empty), QStringList());
    checkPage(spot, spot->spotView(), "layoutEmptiedMarket");
    checkPage(portfolio, portfolio->portfolioView(), "layoutEmptiedPortfolio");
    checkPage(pdf, pdf->pdfView(), "layoutEmptiedDistribution");
    checkPage(hjb, hjb->hjbView(), "layoutEmptiedHJB");
    const QMap<QString, QStringList> emptied = axesOfViews(views);
    for (const QString &name : startUp.keys())
        EXPECT_EQ(emptied.value(name), startUp.value(name)) << name.toStdString();
}

namespace {

QString rectText(const QRect &rect)
{
    return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where everything the views of a page draw stands in the window: per 2-D
// plot its title's size and place, its canvas, axes and legend entries; per
// other view the places of its parts.
QStringList layoutOf(const QWidget *window, const velorinTabView *view)
{
    QStringList layout;
    for (const auto &shown : shownViews(view)) {
        QWidget *widget = shown.second;
        const QString name = shown.first + ' ';
        layout << name + rectText(placeIn(window, widget));
        if (auto *plot = qobject_cast<QwtPlot *>(widget)) {
            layout << name + "title " + QString::number(plot->title().font().pointSize()) + ' ' +
                          rectText(placeIn(window, plot->titleLabel()));
            layout << name + "canvas " + rectText(placeIn(window, plot->canvas()));
            for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
                if (plot->axisEnabled(axis))
                    layout << name + "axis " + QString::number(axis) + ' ' +
                                  rectText(placeIn(window, plot->axisWidget(axis)));
            for (const QwtLegendLabel *label : plot->findChildren<QwtLegendLabel *>())
                if (label->isVisible())
                    layout << name + label->text().text() + ' ' + rectText(placeIn(window, label));
        } else {
            for (const QWidget *part : widget->findChildren<QWidget *>())
                if (part->isVisible())
                    layout << name + part->metaObject()->className() + ' ' + rectText(placeIn(window, part));
        }
    }
    return layout;
}

// Every legend entry of a page's plots and charts lies whole inside its
// panel and inside every widget that holds it (a legend's scrolled area).
void expectLegendEntriesInside(const QWidget *window, const velorinTabView *view)
{
    for (const auto &shown : shownViews(view)) {
        QWidget *widget = shown.second;
        SCOPED_TRACE(shown.first.toStdString());
        const velorinViewLayout *panel = panelOf(widget);
        ASSERT_TRUE(panel);
        const QRect place = placeIn(window, panel);
        for (const QwtLegendLabel *label : widget->findChildren<QwtLegendLabel *>()) {
            if (!label->isVisible())
                continue;
            const QRect entry = placeIn(window, label);
            EXPECT_TRUE(place.contains(entry)) << label->text().text().toStdString() << " out of its panel";
            for (const QWidget *holder = label->parentWidget(); holder != widget; holder = holder->parentWidget())
                EXPECT_TRUE(placeIn(window, holder).contains(entry))
                    << label->text().text().toStdString() << " cut by its " << holder->metaObject()->className();
        }
        for (const QWidget *part : widget->findChildren<QWidget *>()) {
            // The chart's widget has no meta-object of its own.
            const auto *chart = dynamic_cast<const velorinChartViewPrivate *>(part);
            if (!chart || !chart->isVisible() || chart->legendType != velorinChartView::LegendList)
                continue;
            const QRect area(QPoint(0, 0), chart->size());
            for (int i = 0; i < chart->pieces.size(); ++i) {
                const QRect entry = chart->legendEntryRect(i).toAlignedRect();
                EXPECT_TRUE(area.contains(entry)) << "chart legend entry " << i << " cut";
                EXPECT_TRUE(place.contains(entry.translated(chart->mapTo(window, QPoint(0, 0)))))
                    << "chart legend entry " << i << " out of its panel";
            }
        }
    }
}

} // namespace

// Every page filled by a calibration, a week's spot, control path and
// distributions, an HJB run and its isolines: at 1200 x 750, then
// 1900 x 1150, then 1200 x 750 again, every legend entry lies inside its
// panel, and the layout at the small size comes back as it was: a layout
// depends only on the present size and content. Pictures of every page at
// both sizes are kept in the build tree.
TEST_F(EndToEnd, LayoutsComeBackAfterAResizeCycle)
{
    ASSERT_NO_FATAL_FAILURE(resizeWindow(QSize(1200, 750)));
    setWeekCalibration();
    EXPECT_EQ(click(spot, "Calibration", "Simulate"), QStringList());
    runWeek();

    runSmallHJB();
    auto *surface = qobject_cast<velorinPlot3DView *>(hjb->hjbView()->views().value("HJBValueFunctionSurface"));
    ASSERT_TRUE(surface);
    double low = 0.0, high = 0.0;
    surface->legendLimits(low, high);
    ASSERT_LT(low, high);
    hjb->setIsolinesGraph("Value function");
    hjb->setIsolinesXaxis(0);
    hjb->setIsolinesYaxis(1);
    QStringList levels;
    for (double share : {0.2, 0.4, 0.6, 0.8})
        levels << QString::number(low + share * (high - low));
    hjb->setIsolinesZvalues(levels.join(' '));
    EXPECT_EQ(click(hjb, "Isolines", "Simulate"), QStringList());
    // The calibration's plots shown again beside the spot path.
    spot->setCalibrationState(0);

    const QStringList names{"Market", "Portfolio", "Distribution", "HJB"};
    // Each page of the present window shown at its size: its layout, its
    // legends, its picture.
    auto visit = [&](const QString &size, QMap<QString, QStringList> &layouts) {
        const QList<QPair<QWidget *, const velorinTabView *>> pageViews{{spot, spot->spotView()},
                                                                       {portfolio, portfolio->portfolioView()},
                                                                       {pdf, pdf->pdfView()},
                                                                       {hjb, hjb->hjbView()}};
        for (int page = 0; page < pageViews.size(); ++page) {
            SCOPED_TRACE((names.at(page) + " at " + size).toStdString());
            choosePage(pageViews.at(page).first);
            QTest::qWait(200);
            layouts[names.at(page)] = layoutOf(window.get(), pageViews.at(page).second);
            expectLegendEntriesInside(window.get(), pageViews.at(page).second);
            saveScreenshot("layoutCycle" + names.at(page) + size);
        }
    };
    QMap<QString, QStringList> small, large, smallAgain;
    visit("1200x750", small);
    // The isolines' legend leaves the canvas most of the plot's width.
    auto *isolines = qobject_cast<QwtPlot *>(hjb->hjbView()->views().value("HJBIsolines")->widget());
    ASSERT_TRUE(isolines);
    EXPECT_GE(isolines->canvas()->width(), isolines->width() / 2);

    ASSERT_NO_FATAL_FAILURE(resizeWindow(QSize(1900, 1150)));
    visit("1900x1150", large);
    ASSERT_NO_FATAL_FAILURE(resizeWindow(QSize(1200, 750)));
    visit("1200x750Again", smallAgain);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NE(large.value(name), small.value(name));
        EXPECT_EQ(smallAgain.value(name).join('\n').toStdString(), small.value(name).join('\n').toStdString());
    }

    // Saved, another project opened, then this one again: the restored
    // views are laid out as the views of the runs.
    const QString empty = directory.filePath("empty.vmq");
    const QString runs = directory.filePath("runs.vmq");
    ASSERT_TRUE(saveProjectAs(runs, "Ascii project (*.vmq)"));
    openWindow();
    ASSERT_NO_FATAL_FAILURE(resizeWindow(QSize(1200, 750)));
    ASSERT_TRUE(saveProjectAs(empty, "Ascii project (*.vmq)"));
    EXPECT_EQ(openProject(runs), QStringList());
    QMap<QString, QStringList> restored;
    visit("1200x750Restored", restored);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(restored.value(name).join('\n').toStdString(), small.value(name).join('\n').toStdString());
    }
}

namespace {

// What hides part of a plot's title: its label lower than its text wrapped at
// its width, or another part of the plot over it.
QStringList titleCut(const QwtPlot *plot)
{
    const QwtTextLabel *label = plot->titleLabel();
    const QString text = label->text().text();
    QStringList cut;
    // One pixel of leading a line may round either way.
    const QRect needed = QFontMetrics(label->text().font())
                             .boundingRect(QRect(0, 0, label->width(), QWIDGETSIZE_MAX),
                                           Qt::AlignCenter | Qt::TextWordWrap, text);
    if (label->height() + 4 < needed.height())
        cut << QString("%1: %2 px high, its text %3").arg(text).arg(label->height()).arg(needed.height());
    for (const QWidget *part : QList<const QWidget *>{plot->canvas(), plot->axisWidget(QwtPlot::xBottom),
                                          plot->axisWidget(QwtPlot::yLeft), plot->legend()})
        if (part && part->isVisible() && part->geometry().intersects(label->geometry()))
            cut << QString("%1: under %2").arg(text, part->metaObject()->className());
    return cut;
}

// Looks at each plot title as it is painted while armed (titleCut()),
// recording what hides part of it, and counts the paints that came with the
// plot empty.
class TitlePaintWatch : public QObject
{
public:
    void watch(const velorinTabView *view)
    {
        for (jnxAbstractView *shown : view->views())
            if (auto *plot = qobject_cast<QwtPlot *>(shown ? shown->widget() : nullptr)) {
                plot->titleLabel()->installEventFilter(this);
                labels << plot->titleLabel();
            }
    }

    // Paints the titles now, laid out as the window lays them out before it
    // paints: the layout requests, and those their passes post, handled.
    void paintNow()
    {
        for (int pass = 0; pass < 4; ++pass)
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QwtTextLabel *label : qAsConst(labels))
            label->repaint();
    }

    QStringList cut;
    bool armed = false;
    int paints = 0;
    int emptyPaints = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!armed || event->type() != QEvent::Paint)
            return false;
        auto *plot = static_cast<QwtPlot *>(static_cast<QWidget *>(object)->parentWidget());
        ++paints;
        if (plot->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty() &&
            plot->itemList(QwtPlotItem::Rtti_PlotHistogram).isEmpty())
            ++emptyPaints;
        cut << titleCut(plot);
        return false;
    }

private:
    QList<QwtTextLabel *> labels;
};

} // namespace

// A second distribution run empties the plots before it draws again: at the
// smallest window size, where the distribution titles take two lines, and a
// larger one, every title painted meanwhile, the emptied ones too, shows
// whole. In a window narrow enough for them to take five lines, they show
// whole once the window has laid out what the run drew (the plots once
// asked room for one line of title, and the axis covered the others).
TEST_F(EndToEnd, DistributionTitlesShowWholeWhileARunEmptiesThePlots)
{
    TitlePaintWatch titles;
    titles.watch(pdf->pdfView());
    // The run starts on the emptied plots.
    QObject::connect(pdf, &velorinPDFTab::pdfClicked, &titles, [&titles] { titles.paintNow(); });
    for (const QSize &size : {QSize(800, 600), QSize(1200, 750), QSize(1500, 900)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        ASSERT_NO_FATAL_FAILURE(resizeWindow(size));
        runWeek();
        choosePage(pdf);
        QTest::qWait(100);
        const bool narrow = size.width() < 1200;
        const int emptyBefore = titles.emptyPaints;
        titles.armed = !narrow;
        EXPECT_EQ(click(pdf, "Simulation", "Simulate"), QStringList());
        QTest::qWait(100);
        titles.armed = false;
        if (!narrow)
            EXPECT_GT(titles.emptyPaints, emptyBefore) << "no title painted while the plots were empty";
        QStringList cut;
        for (jnxAbstractView *view : pdf->pdfView()->views())
            if (auto *plot = qobject_cast<QwtPlot *>(view ? view->widget() : nullptr))
                cut << titleCut(plot);
        EXPECT_EQ(cut.join('\n').toStdString(), "");
    }
    EXPECT_GT(titles.paints, 0);
    EXPECT_EQ(titles.cut.join('\n').toStdString(), "");
}

TEST_F(EndToEnd, ExportedGraphsDataAddedIntoCleanedTabsRedrawTheSameSamples)
{
    // A calibration on January beside the week's spot path: two curves in each calibration plot.
    spot->setCalibrationState(0);
    chooseModel("Exponential O-U");
    spot->setStartDate(velorinWallClock::dateText(QDate(2025, 1, 1)));
    spot->setEndDate(velorinWallClock::dateText(QDate(2025, 1, 31)));
    spot->setEndHour(velorinWallClock::hourText(QTime(23, 0)));
    spot->setUnitOfTime("Hour");
    spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath("examples/spot2025.csv"));
    EXPECT_EQ(click(spot, "Calibration", "Simulate"), QStringList());
    for (const char *view : calibrationPlots)
        ASSERT_EQ(curveCount(plotsOf(spot->spotView()), view), 2) << view;
    runWeek();
    ASSERT_EQ(curveCount(plotsOf(spot->spotView()), calibrationPlots[0]), 2);
    struct
    {
        const char *file;
        QWidget *tab;
        const velorinTabView *view;
        std::function<void()> clean;
    } cases[] = {
        {"market.vmqEMGD", spot, spot->spotView(), [this] { spot->clean(); }},
        {"portfolio.vmqOPGD", portfolio, portfolio->portfolioView(), [this] { portfolio->clean(); }},
        {"distribution.vmqPDFGD", pdf, pdf->pdfView(), [this] { pdf->clean(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const Plots before = plotsOf(c.view);
        ASSERT_GT(totalSamples(before), 0);
        const QString file = directory.filePath(c.file);
        EXPECT_EQ(click(c.tab, "Graphs", "Export data", {file}), QStringList());
        ASSERT_TRUE(QFile::exists(file));
        c.clean();
        EXPECT_EQ(totalSamples(plotsOf(c.view)), 0);
        {
            DialogAnswerer answerer({file});
            QTest::mouseClick(qobject_cast<QAbstractButton *>(formField(c.tab, "Graphs", "Add data")), Qt::LeftButton);
            EXPECT_TRUE(velorinWaitUntil([&] { return totalSamples(plotsOf(c.view)) == totalSamples(before); }))
                << "the plots show " << totalSamples(plotsOf(c.view)) << " samples";
            EXPECT_EQ(answerer.messages(), QStringList());
        }
        expectSamePlots(before, plotsOf(c.view), c.file);
    }
}

// Records, as each message box shows, whether a file dialog is still on screen.
class MessageOverFileDialog : public QObject
{
public:
    MessageOverFileDialog() { qApp->installEventFilter(this); }
    ~MessageOverFileDialog() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched))
            for (QWidget *window : QApplication::topLevelWidgets())
                seen = seen || (qobject_cast<QFileDialog *>(window) && window->isVisible());
        return false;
    }
};

// Graphs data whose price curve holds a line of text are refused once their
// file dialog has left the screen, by the title of the plot, with the line
// and the value that could not be read.
TEST_F(EndToEnd, AddedGraphsDataWithALineOfTextAreRefusedByPlotTitleAndLine)
{
    runWeek();
    const QString file = directory.filePath("market.vmqEMGD");
    ASSERT_EQ(click(spot, "Graphs", "Export data", {file}), QStringList());
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(exported.readAll());
    exported.close();
    // The price curve's text: its sample count, then one "x y" line per
    // sample. The second sample's price becomes text.
    const int node = text.indexOf("title=\"ElectricityMarketSpotPriceGraphsDataFile\"");
    ASSERT_GE(node, 0) << text.left(2000).toStdString();
    int start = text.indexOf("<content>", node) + int(qstrlen("<content>"));
    ASSERT_GT(start, node);
    for (int line = 1; line < 3; ++line)
        start = text.indexOf('\n', start) + 1;
    const int end = text.indexOf('\n', start);
    const QString x = text.mid(start, end - start).section(' ', 0, 0);
    ASSERT_FALSE(x.isEmpty());
    text.replace(start, end - start, x + " n/a");
    ASSERT_TRUE(exported.open(QIODevice::WriteOnly | QIODevice::Truncate));
    exported.write(text.toLatin1());
    exported.close();

    MessageOverFileDialog overDialog;
    DialogAnswerer answerer({file});
    QTest::mouseClick(qobject_cast<QAbstractButton *>(formField(spot, "Graphs", "Add data")), Qt::LeftButton);
    ASSERT_TRUE(velorinWaitUntil([&] { return !answerer.messageBoxes.isEmpty() && !QApplication::activeModalWidget(); }))
        << "no message";
    EXPECT_EQ(answerer.messages(),
              QStringList("These graphs could not be restored: Electricity spot price.\nmalformed curves text in Curves "
                          "node! Line 3 of the curves, \"" + x + " n/a\": \"n/a\" is no number."));
    EXPECT_FALSE(overDialog.seen) << "the message showed over the file dialog";
}

// The values of the four tabs that a project keeps.
QStringList valuesOf(const velorinSpotTab *spot, const velorinPortfolioTab *portfolio, const velorinPDFTab *pdf,
                     const velorinHJBTab *hjb)
{
    QStringList values{spot->startDate(), spot->startHour(), spot->endDate(), spot->endHour(), spot->unitOfTime(),
                       QString::number(spot->spotModel()), QString::number(spot->initialSpotPrice()),
                       QString::number(spot->spotScale()), QString::number(spot->volatility()),
                       QString::number(spot->meanReversion()), QString::number(spot->meanParameter()),
                       QString::number(portfolio->wealth()), QString::number(portfolio->controlPathType()),
                       QString::number(pdf->numberOfMonteCarloSimulations()),
                       QString::number(pdf->numberOfMonteCarloSimulationsPreStep()),
                       QString::number(pdf->numberOfBins()), QString::number(hjb->theta()),
                       QString::number(hjb->emissionNumberOfValues()), QString::number(hjb->spotNumberOfValues())};
    for (unsigned int k = 0; k < portfolio->numberOfPowerPlants(); ++k)
        values << portfolio->powerPlantName(k) << QString::number(portfolio->powerPlantCapacity(k))
               << QString::number(portfolio->powerPlantCost(k)) << QString::number(portfolio->powerPlantEmission(k));
    return values;
}

TEST_F(EndToEnd, ProjectSavedFromATabPageReopensInAFreshWindow)
{
    runWeek();
    portfolio->setWealth(1234);
    hjb->setTheta(0.75);
    hjb->setEmissionNumberOfValues(7);
    hjb->setSpotNumberOfValues(9);
    const QStringList values = valuesOf(spot, portfolio, pdf, hjb);
    const Plots market = plotsOf(spot->spotView());
    const Plots paths = plotsOf(portfolio->portfolioView());
    const Plots distributions = plotsOf(pdf->pdfView());
    const Plots surfaces = plotsOf(hjb->hjbView());
    ASSERT_GT(totalSamples(market), 0);
    ASSERT_GT(totalSamples(paths), 0);
    ASSERT_GT(totalSamples(distributions), 0);

    choosePage(1);
    const QStringList files = saveInBothForms("week");
    const QString keep = qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/endToEnd-week.vmq";
    QFile::remove(keep);
    QFile::copy(files.first(), keep);

    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        openWindow();
        ASSERT_EQ(totalSamples(plotsOf(spot->spotView())), 0);
        EXPECT_EQ(openProject(file), QStringList());
        EXPECT_EQ(valuesOf(spot, portfolio, pdf, hjb), values);
        expectSamePlots(market, plotsOf(spot->spotView()), "market");
        expectSamePlots(paths, plotsOf(portfolio->portfolioView()), "portfolio");
        expectSamePlots(distributions, plotsOf(pdf->pdfView()), "distribution");
        expectSamePlots(surfaces, plotsOf(hjb->hjbView()), "hjb");
    }
}

// Names and file names are free text: markup, the end of a character-data
// section, backslashes, tab and line feed come back from either project form
// as typed; a control character XML cannot hold comes back as U+FFFD.
TEST_F(EndToEnd, ProjectKeepsNamesAndFileNamesAsTyped)
{
    const QString bell = QString("bell") + QChar(7);
    const QStringList plants = {"coal", "a]]>b", "R&D <north> \"A\"", "C:\\plants\\ unit 2", "tab\tand\nline", bell};
    QStringList reopenedPlants = plants;
    reopenedPlants.last() = QString("bell") + QChar(QChar::ReplacementCharacter);
    const QString exchangeFile = "/data/x]]>y.csv";
    const QString valueFunctionFile = "/data/<value & function>\tfile.dat";
    for (int k = int(portfolio->numberOfPowerPlants()); k < plants.size(); ++k)
        ASSERT_EQ(click(portfolio, "Power plants", "New"), QStringList());
    ASSERT_EQ(portfolio->numberOfPowerPlants(), unsigned(plants.size()));
    for (int k = 0; k < plants.size(); ++k)
        portfolio->setPowerPlantName(k, plants.at(k));
    spot->setEpexSpotFileName(exchangeFile);
    hjb->setValueFunctionHJBFileName(valueFunctionFile);

    choosePage(1);
    for (const QString &file : saveInBothForms("names")) {
        SCOPED_TRACE(file.toStdString());
        openWindow();
        EXPECT_EQ(openProject(file), QStringList());
        QStringList names;
        for (unsigned int k = 0; k < portfolio->numberOfPowerPlants(); ++k)
            names << portfolio->powerPlantName(k);
        EXPECT_EQ(names, reopenedPlants);
        EXPECT_EQ(spot->epexSpotFileName(), exchangeFile);
        EXPECT_EQ(hjb->valueFunctionHJBFileName(), valueFunctionFile);
    }
}

// The example project, opened through the File menu: a week's spot path, two
// plants and the results of their runs.
TEST_F(EndToEnd, ExampleProjectOpensFromTheFileMenu)
{
    const QString example = QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq");
    ASSERT_TRUE(QFile::exists(example));
    QAction *open = nullptr;
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == "Open")
            open = action;
    ASSERT_TRUE(open);
    {
        DialogAnswerer answerer({example});
        open->trigger();
        ASSERT_TRUE(velorinWaitUntil([&] { return totalSamples(plotsOf(pdf->pdfView())) > 0; }))
            << "the distribution plots stayed empty";
        EXPECT_EQ(answerer.messages(), QStringList());
    }
    EXPECT_EQ(spot->startDate(), velorinWallClock::dateText(QDate(2025, 1, 1)));
    EXPECT_EQ(spot->endDate(), velorinWallClock::dateText(QDate(2025, 1, 8)));
    const Plots market = plotsOf(spot->spotView());
    ASSERT_EQ(curveCount(market, spotPlot), 1);
    EXPECT_EQ(sampleCount(market, spotPlot), 7 * 24 + 1);
    EXPECT_DOUBLE_EQ(market.value(spotPlot).first().samples.first().y(), 50.0);
    ASSERT_EQ(portfolio->numberOfPowerPlants(), 2u);
    EXPECT_EQ(portfolio->powerPlantName(0), "coal");
    EXPECT_EQ(portfolio->powerPlantName(1), "gas");
    EXPECT_EQ(sampleCount(plotsOf(portfolio->portfolioView()), "ControlPathWealth"), 7 * 24 + 1);
    for (const QString &view : pdf->pdfView()->views().keys())
        EXPECT_EQ(curveCount(plotsOf(pdf->pdfView()), view), 1) << view.toStdString();

    // Its HJB, with the example's own parameters, runs without a message and
    // draws finite values over the whole grid.
    choosePage(hjb);
    EXPECT_EQ(click(hjb, "Solver", "Simulate"), QStringList());
    auto *valueFunction =
        qobject_cast<velorinPlot3DView *>(hjb->hjbView()->views().value("HJBValueFunctionSurface"));
    ASSERT_TRUE(valueFunction);
    ASSERT_EQ(valueFunction->numberOfPointsZ(), hjb->emissionNumberOfValues() * hjb->spotNumberOfValues());
    ASSERT_GT(valueFunction->numberOfPointsZ(), 0);
    const jnxContainerVector<double> *values = valueFunction->dataZ();
    for (long long i = 0; i < values->count(); ++i)
        ASSERT_TRUE(std::isfinite((*values)[i])) << i;
}

// The example's runs from every tab, as text: every sample of every plot and
// the value function, to the last bit.
QStringList exampleRunNumbers(const velorinSpotTab *spot, const velorinPortfolioTab *portfolio,
                              const velorinPDFTab *pdf, const velorinHJBTab *hjb)
{
    QStringList lines;
    const struct
    {
        const char *tab;
        const velorinTabView *view;
    } views[] = {{"spot", spot->spotView()}, {"portfolio", portfolio->portfolioView()}, {"pdf", pdf->pdfView()}};
    for (const auto &v : views) {
        const Plots plots = plotsOf(v.view);
        for (const QString &name : plots.keys())
            for (const Curve &curve : plots.value(name))
                for (const QPointF &sample : curve.samples)
                    lines << QString("%1 %2 %3 %4 %5")
                                 .arg(v.tab, name, curve.title)
                                 .arg(sample.x(), 0, 'g', 17)
                                 .arg(sample.y(), 0, 'g', 17);
    }
    auto *surface = qobject_cast<velorinPlot3DView *>(hjb->hjbView()->views().value("HJBValueFunctionSurface"));
    if (surface && surface->dataZ())
        for (long long i = 0; i < surface->dataZ()->count(); ++i)
            lines << QString("hjb %1 %2").arg(i).arg((*surface->dataZ())[i], 0, 'g', 17);
    return lines;
}

// The example project opened, every tab run and the project saved by two
// fresh processes of this program (the runs draw from per-thread generators
// that only a fresh process starts alike): one under this process's locale
// and time zone, one under others (German from an English or C locale, C
// otherwise; Berlin time, New York's from Berlin). Both give the same numbers
// and each opens the project the other saved. Qt 5 takes the system locale
// of its date texts from the environment once, when a process starts.
TEST_F(EndToEnd, ExampleGivesTheSameNumbersInAnotherLocaleAndZone)
{
    const QString answer = qEnvironmentVariable("VELORIN_EXAMPLE_ANSWER");
    if (!answer.isEmpty()) {
        // Started below: runs the example, leaves its numbers and project there.
        DialogAnswerer answerer;
        window->openProject(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq"));
        EXPECT_EQ(answerer.messages(), QStringList());
        EXPECT_EQ(spot->startDate(), "Wed Jan 1 2025");
        EXPECT_EQ(spot->endDate(), "Wed Jan 8 2025");
        EXPECT_EQ(click(spot, "Spot", "Simulate"), QStringList());
        EXPECT_EQ(click(portfolio, "Control path simulation", "Simulate"), QStringList());
        EXPECT_EQ(click(pdf, "Simulation", "Simulate"), QStringList());
        choosePage(hjb);
        EXPECT_EQ(click(hjb, "Solver", "Simulate"), QStringList());
        const QStringList numbers = exampleRunNumbers(spot, portfolio, pdf, hjb);
        const Plots market = plotsOf(spot->spotView());
        ASSERT_EQ(sampleCount(market, spotPlot), 7 * 24 + 1);
        // 2025-01-01 00:00 on the wall clock, hour by hour, whatever the zone.
        EXPECT_EQ(market.value(spotPlot).first().samples.first().x(), 1735689600.0);
        EXPECT_EQ(market.value(spotPlot).first().samples.last().x(), 1735689600.0 + 7 * 24 * 3600.0);
        window->saveProjectAs(QDir(answer).filePath("example.vmq"));
        QFile file(QDir(answer).filePath("numbers.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write(numbers.join('\n').toUtf8());
        file.close();
        const QString other = qEnvironmentVariable("VELORIN_OTHER_PROJECT");
        if (!other.isEmpty())
            expectExampleReopens(other);
        return;
    }

    const bool english = QLocale::system().language() == QLocale::English
                         || QLocale::system().language() == QLocale::C;
    const QByteArray locale = english ? "de_DE.UTF-8" : "C";
    const QByteArray zone = qgetenv("TZ") == "Europe/Berlin" ? "America/New_York" : "Europe/Berlin";
    const QString here = directory.filePath("here"), there = directory.filePath("there");
    // Runs the example in a fresh process, with these variables set; its output.
    auto run = [](const QMap<QByteArray, QByteArray> &variables, QString &output) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"GTEST_FILTER", "GTEST_REPEAT", "GTEST_SHUFFLE", "GTEST_OUTPUT"})
            environment.remove(name);
        for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
            environment.insert(it.key(), it.value());
        QDir().mkpath(variables.value("VELORIN_EXAMPLE_ANSWER"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=EndToEnd.ExampleGivesTheSameNumbersInAnotherLocaleAndZone"});
        QDeadlineTimer deadline(240000);
        while (child.state() != QProcess::NotRunning && !deadline.hasExpired())
            child.waitForFinished(100);
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
            output = "did not end within four minutes";
            return false;
        }
        output = QString::fromLocal8Bit(child.readAll());
        return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    };
    QString output;
    ASSERT_TRUE(run({{"VELORIN_EXAMPLE_ANSWER", here.toLocal8Bit()}}, output)) << output.toStdString();
    ASSERT_TRUE(run({{"VELORIN_EXAMPLE_ANSWER", there.toLocal8Bit()},
                     {"VELORIN_OTHER_PROJECT", QDir(here).filePath("example.vmq").toLocal8Bit()},
                     {"LANG", locale},
                     {"LC_ALL", locale},
                     {"LC_TIME", locale},
                     {"TZ", zone}},
                    output))
        << locale.constData() << " " << zone.constData() << ":\n"
        << output.toStdString();

    auto numbers = [](const QString &folder) {
        QFile file(QDir(folder).filePath("numbers.txt"));
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()).split('\n')
                                                                : QStringList();
    };
    const QStringList ours = numbers(here), theirs = numbers(there);
    ASSERT_GT(ours.size(), 7 * 24);
    ASSERT_EQ(theirs.size(), ours.size()) << locale.constData() << " " << zone.constData();
    for (int i = 0; i < ours.size(); ++i)
        ASSERT_EQ(theirs.at(i), ours.at(i)) << locale.constData() << " " << zone.constData() << ", line " << i;
    expectExampleReopens(QDir(there).filePath("example.vmq"));
}

} // namespace

