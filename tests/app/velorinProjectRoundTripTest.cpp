// Projects saved by the program reopen as they were: every kind of run from
// the tabs' buttons (plots kept between runs, graphs-data added back), the
// project saved in both forms, each reopened in a fresh window with no
// message, every view holding the same data to the digit it is stored with.
#include "guimarketTestSupport.h"

#include "velorinChartView.h"
#include "velorinCheckBoxGroup.h"
#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinMultipleViews.h"
#include "velorinPDFTab.h"
#include "velorinPDFView.h"
#include "velorinPlot3DView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinWindowTestSuite.h"

#include <jnxContainerVector.h>
#include <jnxFile.h>

#include <gtest/gtest.h>

#include <qwt_plot.h>
#include <qwt_plot_histogram.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <ostream>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A value as the project stores it: six significant digits, or twelve
// decimals for the abscissae of curves and the coordinates of surfaces.
QString digits(double value)
{
    return QString::number(value, 'g', 6);
}

QString decimals(double value)
{
    return QString::number(value, 'f', 12);
}

void appendValues(QStringList &lines, const jnxContainerVector<double> *values, const char *axis)
{
    QStringList row{axis};
    for (long long i = 0; values && i < values->count(); ++i)
        row << decimals((*values)[i]);
    lines << row.join(' ');
}

// What a view shows, one line per curve point, histogram column, pie piece
// or surface axis; views in a grid are named "<grid>/<place>".
void describe(const QString &name, jnxAbstractView *view, QMap<QString, QStringList> &views)
{
    QStringList &lines = views[name];
    if (auto *plot = qobject_cast<velorinPlotView *>(view)) {
        for (const velorinPlotCurve *curve : plot->plotCurveList()) {
            lines << "curve " + curve->title() + " " + QString::number(curve->dataSize());
            for (int i = 0; i < curve->dataSize(); ++i)
                lines << decimals(curve->sampleX(i)) + " " + digits(curve->sampleY(i));
        }
        if (const auto *canvas = qobject_cast<const QwtPlot *>(plot->widget()))
            for (const QwtPlotItem *item : canvas->itemList(QwtPlotItem::Rtti_PlotHistogram)) {
                const auto *histogram = static_cast<const QwtPlotHistogram *>(item);
                lines << "histogram " + QString::number(histogram->dataSize());
                for (size_t i = 0; i < histogram->dataSize(); ++i) {
                    const QwtIntervalSample column = histogram->sample(int(i));
                    lines << digits(column.interval.minValue()) + " " + digits(column.interval.maxValue()) + " " +
                                 digits(column.value);
                }
            }
    } else if (auto *chart = qobject_cast<const velorinChartView *>(view)) {
        const QVector<double> values = chart->data();
        for (int i = 0; i < values.size(); ++i)
            lines << "piece " + chart->names().value(i) + " " + digits(values.at(i));
    } else if (auto *grid = qobject_cast<const velorinMultipleViews *>(view)) {
        const QList<jnxAbstractView *> places = grid->views();
        for (int place = 0; place < places.size(); ++place)
            describe(name + '/' + QString::number(place), places.at(place), views);
    } else if (auto *surface = qobject_cast<const velorinPlot3DView *>(view)) {
        appendValues(lines, surface->dataX(), "x");
        appendValues(lines, surface->dataY(), "y");
        appendValues(lines, surface->dataZ(), "z");
    }
}

QMap<QString, QStringList> describe(const velorinTabView *tabView)
{
    QMap<QString, QStringList> views;
    const QMap<QString, jnxAbstractView *> &all = tabView->views();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        describe(it.key(), it.value(), views);
    return views;
}

class ProjectRoundTrip : public velorinWindowTestSuite
{
protected:
    // A day of hourly prices of the exponential Ornstein-Uhlenbeck model of
    // the example year.
    void setDay()
    {
        spot->setStartDate(QDate(2025, 1, 1).toString(Qt::TextDate));
        spot->setStartHour(QTime(0, 0).toString(Qt::TextDate));
        spot->setEndDate(QDate(2025, 1, 2).toString(Qt::TextDate));
        spot->setEndHour(QTime(0, 0).toString(Qt::TextDate));
        spot->setUnitOfTime("Hour");
        spot->setSimulationTimeStep(1);
        auto *model = qobject_cast<QComboBox *>(formField(spot, "Model", "Model"));
        ASSERT_TRUE(model);
        ASSERT_GE(model->findText("Exponential O-U"), 0);
        model->setCurrentIndex(model->findText("Exponential O-U"));
        spot->setInitialSpotPrice(50);
        spot->setSpotScale(50);
        spot->setVolatility(0.05);
        spot->setMeanParameter(0);
        spot->setMeanReversion(0.05);
    }

    // Coal and gas, and an oil plant too dear to ever produce.
    void setPlants()
    {
        const struct
        {
            const char *name;
            double capacity, cost, emission;
        } plants[] = {{"coal", 100, 30, 0.9}, {"gas", 50, 50, 0.4}, {"oil", 10, 1000, 0.7}};
        while (portfolio->numberOfPowerPlants() < 3)
            ASSERT_EQ(click(portfolio, "Power plants", "New"), QStringList());
        for (unsigned int k = 0; k < 3; ++k) {
            portfolio->setPowerPlantName(k, plants[k].name);
            portfolio->setPowerPlantCapacity(k, plants[k].capacity);
            portfolio->setPowerPlantCost(k, plants[k].cost);
            portfolio->setPowerPlantEmission(k, plants[k].emission);
        }
        setTaxOnEveryTonne(portfolio);
        portfolio->setWealth(1234);
        portfolio->setOtcElectricityProduction(0);
        portfolio->setOtcPrice(0);
    }

    // "Save value function" Yes by a click on its box, the file chosen
    // through the "File name" button's dialog.
    void saveValueFunctionTo(const QString &file)
    {
        auto *group = qobject_cast<velorinCheckBoxGroup *>(formField(hjb, "Solver", "Save value function"));
        ASSERT_TRUE(group);
        for (QCheckBox *box : group->findChildren<QCheckBox *>())
            if (box->text() == "Yes")
                QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_EQ(hjb->writeValueFunctionHJBFile(), 0);
        EXPECT_EQ(click(hjb, "Solver", "Value function file name", {file}), QStringList());
    }

    // Levels a quarter and half way between the lowest and highest value of
    // the value function shown.
    QString isolineValues()
    {
        auto *surface = qobject_cast<velorinPlot3DView *>(hjb->hjbView()->views().value("HJBValueFunctionSurface"));
        const jnxContainerVector<double> *z = surface ? surface->dataZ() : nullptr;
        if (!z || z->count() == 0)
            return QString();
        double low = (*z)[0], high = (*z)[0];
        for (long long k = 0; k < z->count(); ++k) {
            low = std::min(low, (*z)[k]);
            high = std::max(high, (*z)[k]);
        }
        return digits(low + 0.25 * (high - low)) + " " + digits(0.5 * (low + high));
    }

    // Every run kind, small, each from its button; plots kept between runs.
    void runEverything()
    {
        choosePage(spot);
        spot->setCalibrationState(0);
        setDay();
        spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath("examples/spot2025.csv"));
        EXPECT_EQ(click(spot, "Calibration", "Simulate"), QStringList());
        spot->setCalibrationState(1);
        setDay();
        EXPECT_EQ(click(spot, "Spot", "Simulate"), QStringList());

        choosePage(portfolio);
        setPlants();
        portfolio->setControlPathType(0);
        portfolio->setResetGraphsBeforeSimulation(1);
        EXPECT_EQ(click(portfolio, "Control path simulation", "Simulate"), QStringList());
        // The paths' graphs data exported and added back: each curve twice.
        const QString graphs = directory.filePath("portfolio.vmqOPGD");
        EXPECT_EQ(click(portfolio, "Graphs", "Export data", {graphs}), QStringList());
        EXPECT_EQ(click(portfolio, "Graphs", "Add data", {graphs}), QStringList());

        choosePage(pdf);
        pdf->setNumberOfMonteCarloSimulations(20);
        pdf->setNumberOfMonteCarloSimulationsPreStep(5);
        pdf->setNumberOfBins(8);
        pdf->setResetGraphsBeforeSimulation(1);
        EXPECT_EQ(click(pdf, "Simulation", "Simulate"), QStringList());

        choosePage(hjb);
        hjb->setEmissionMinValue(0);
        hjb->setEmissionMaxValue(3000);
        hjb->setEmissionNumberOfValues(6);
        hjb->setSpotMinValue(0);
        hjb->setSpotMaxValue(150);
        hjb->setSpotNumberOfValues(5);
        saveValueFunctionTo(directory.filePath("value.txt"));
        EXPECT_EQ(click(hjb, "Solver", "Simulate"), QStringList());
        hjb->setAllowedSize(10);
        EXPECT_EQ(click(hjb, "Indifference price", "Update"), QStringList());
        hjb->setIsolinesGraph("Value function");
        hjb->setIsolinesXaxis(0);
        hjb->setIsolinesYaxis(1);
        const QString levels = isolineValues();
        ASSERT_FALSE(levels.isEmpty());
        hjb->setIsolinesZvalues(levels);
        EXPECT_EQ(click(hjb, "Isolines", "Simulate"), QStringList());
    }

    QList<QMap<QString, QStringList>> describeTabs()
    {
        return {describe(spot->spotView()), describe(portfolio->portfolioView()), describe(pdf->pdfView()),
                describe(hjb->hjbView())};
    }
};

// True when the view holds a line that starts so.
bool holds(const QMap<QString, QStringList> &views, const QString &view, const QString &start)
{
    for (const QString &line : views.value(view))
        if (line.startsWith(start))
            return true;
    return false;
}

TEST_F(ProjectRoundTrip, EveryRunKindReopensAsItWasFromBothProjectForms)
{
    runEverything();
    const QList<QMap<QString, QStringList>> before = describeTabs();
    // Each kind drew: the spot path and the calibration beside it, the
    // paths with the oil plant's empty production curve, the pies, the
    // distributions' histograms, the three surfaces and the isolines.
    EXPECT_TRUE(holds(before.at(0), "ElectricityMarketSpotPrice", "curve "));
    EXPECT_TRUE(holds(before.at(0), "ElectricityMarketCalibrationPrice", "curve "));
    EXPECT_TRUE(holds(before.at(1), "ControlPathPowerPlantsProductionCapacity", "curve oil 0"));
    EXPECT_TRUE(holds(before.at(1), "ControlPathMeanTimePowerPlantsProductionCapacity/0", "piece coal"));
    EXPECT_TRUE(holds(before.at(2), "PDFWealth", "curve "));
    for (const char *surface : {"HJBInitialValueFunctionSurface", "HJBValueFunctionSurface",
                                "HJBIndifferencePriceSurface"})
        EXPECT_TRUE(holds(before.at(3), surface, "z ")) << surface;
    EXPECT_TRUE(holds(before.at(3), "HJBIsolines", "curve "));

    const struct
    {
        const char *file;
        const char *filter;
        bool binary;
    } forms[] = {{"ascii.vmq", "Ascii project (*.vmq)", false}, {"binary.vmq", "Binary project (*.vmq)", true}};
    for (const auto &form : forms) {
        const QString file = directory.filePath(form.file);
        answerSaveDialog(file, form.filter);
        EXPECT_TRUE(window->saveProjectAs()) << form.file;
        ASSERT_TRUE(QFile::exists(file)) << form.file;
        EXPECT_EQ(jnxIsBinary(file), form.binary) << form.file;
    }

    const char *const tabs[] = {"market", "portfolio", "distribution", "hjb"};
    for (const auto &form : forms) {
        SCOPED_TRACE(form.file);
        // The views of a window are found by name: one window at a time.
        window.reset();
        openWindow();
        {
            DialogAnswerer answerer;
            window->openProject(directory.filePath(form.file));
            EXPECT_EQ(answerer.messages(), QStringList());
        }
        const QList<QMap<QString, QStringList>> after = describeTabs();
        for (int t = 0; t < 4; ++t) {
            SCOPED_TRACE(tabs[t]);
            EXPECT_EQ(after.at(t).keys(), before.at(t).keys());
            for (const QString &view : before.at(t).keys())
                EXPECT_EQ(after.at(t).value(view), before.at(t).value(view)) << view.toStdString();
        }
    }
    saveScreenshot("projectRoundTrip");
}

} // namespace
