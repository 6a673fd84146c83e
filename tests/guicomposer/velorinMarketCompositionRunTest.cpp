// Each market, calibration, control-path and distribution composition run
// from its tab's Run button, as the tab container routes the requests, with
// the real plug-ins: the tabs' plots are filled and no node reports a failure.
#include "ClockHourFit.h"
#include "guicomposerMarketSupport.h"
#include "guimarketTestSupport.h"

#include "velorinChartView.h"
#include "velorinComposerTab.h"
#include "velorinMultipleViews.h"
#include "velorinPDFTab.h"
#include "velorinPDFView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinWaitUntil.h"
#include "velorinWorkFiles.h"

#include "velorinComposer.h"
#include "velorinPluginTestSuite.h"

#include <jnxComposerScene.h>
#include <jnxLogger.h>
#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTime>

#include <QPointF>
#include <QVector>

#include <cmath>
#include <memory>
#include <random>

namespace {

class MarketRun : public velorinPluginTestSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        previous = QDir::currentPath();
        // The spot price text files are written in the working directory.
        QDir::setCurrent(directory.path());
        velorinComposerTab *composer = tabs.composerTab.get();
        QObject::connect(tabs.spotTab.get(), &velorinSpotTab::spotClicked, composer, &velorinComposerTab::onSpotClicked);
        QObject::connect(tabs.spotTab.get(), &velorinSpotTab::spotDayNightClicked, composer,
                         &velorinComposerTab::onSpotDayNightClicked);
        QObject::connect(tabs.spotTab.get(), &velorinSpotTab::calibrationClicked, composer,
                         &velorinComposerTab::onCalibrationClicked);
        QObject::connect(tabs.spotTab.get(), &velorinSpotTab::calibrationDayNightClicked, composer,
                         &velorinComposerTab::onCalibrationDayNightClicked);
        QObject::connect(tabs.portfolioTab.get(), &velorinPortfolioTab::controlPathClicked, composer,
                         &velorinComposerTab::onControlPathClicked);
        QObject::connect(tabs.pdfTab.get(), &velorinPDFTab::pdfClicked, composer, &velorinComposerTab::onPDFClicked);
        for (QWidget *tab : std::initializer_list<QWidget *>{tabs.spotTab.get(), tabs.portfolioTab.get(),
                                                              tabs.pdfTab.get()}) {
            tab->resize(1200, 800);
            tab->show();
        }
        // What the views show when the run has ended, before the host is cleared.
        auto *host = tabs.composerTab->findChild<velorinComposer *>();
        ASSERT_TRUE(host);
        QObject::connect(host->scene(), &jnxComposerScene::aboutToClear, [this] { snapshot(); });
        subscription = jnxLogger::instance()->subscribe([this](int level, const QString &message) {
            QMutexLocker lock(&mutex);
            logged << QString::number(level) + ": " + message;
        });
        level = jnxLogger::instance()->level();
        jnxLogger::instance()->setLevel(1);
        // The runs refuse empty numbers: the portfolio's own read 0.
        velorinPortfolioTab *portfolio = tabs.portfolioTab.get();
        portfolio->setWealth(0);
        portfolio->setUtility(0);
        portfolio->setEmission(0);
        portfolio->setTaxRate(0);
        portfolio->setOtcElectricityProduction(0);
        portfolio->setOtcPrice(0);
    }
    void TearDown() override
    {
        marketCurve.reset();
        jnxLogger::instance()->unsubscribe(subscription);
        jnxLogger::instance()->setLevel(level);
        QDir::setCurrent(previous);
    }

    // Clicks the Run button of that box of the tab; returns the message boxes shown.
    QStringList run(QWidget *tab, const QString &box)
    {
        auto *button = qobject_cast<QAbstractButton *>(formField(tab, box, "Simulate"));
        EXPECT_TRUE(button) << box.toStdString();
        if (!button)
            return {"no button"};
        DialogAnswerer answerer;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        return answerer.messages();
    }

    // The messages of nodes that could not do their work.
    QStringList failures() const
    {
        QMutexLocker lock(&mutex);
        QStringList found;
        for (const QString &message : logged)
            if (message.contains("abort") || message.contains("Nothing is done") || message.contains("Wrong")
                || message.contains("no ") || message.contains("Unable") || message.contains("refused")
                || message.contains("missing"))
                found << message;
        return found;
    }

    // Curves and samples of every plot, and views of every grid, of the three tabs.
    void snapshot()
    {
        shown.clear();
        for (const QMap<QString, jnxAbstractView *> *views :
             {&tabs.spotTab->spotView()->views(), &tabs.portfolioTab->portfolioView()->views(),
              &tabs.pdfTab->pdfView()->views()}) {
            for (auto it = views->constBegin(); it != views->constEnd(); ++it) {
                Shown &entry = shown[it.key()];
                if (auto *plot = qobject_cast<const velorinPlotView *>(it.value())) {
                    entry.curves = plot->plotCurveList().size();
                    for (const velorinPlotCurve *curve : plot->plotCurveList()) {
                        entry.samples += curve->dataSize();
                        entry.titles << curve->title();
                        if (curve->dataSize() > 0)
                            entry.firstValues << curve->sampleY(0);
                    }
                } else if (auto *grid = qobject_cast<const velorinMultipleViews *>(it.value())) {
                    entry.curves = grid->views().size();
                    for (const jnxAbstractView *member : grid->views())
                        if (auto *chart = qobject_cast<const velorinChartView *>(member))
                            entry.titles << chart->names();
                }
            }
        }
    }
    // A week of hourly prices from 1 January 2013 in the market tab's price
    // plot, in seconds since the epoch as a spot run plots them.
    void plotWeekOfPrices()
    {
        auto *prices = qobject_cast<velorinPlotView *>(
            tabs.spotTab->spotView()->views().value("ElectricityMarketSpotPrice"));
        ASSERT_TRUE(prices);
        QVector<QPointF> week;
        const double start =
            double(velorinWallClock::dateTime(QDate(2013, 1, 1), QTime(0, 0)).toSecsSinceEpoch());
        for (int hour = 0; hour < 7 * 24; ++hour)
            week << QPointF(start + 3600.0 * hour, 40.0 + 15.0 * std::sin(hour * 0.26));
        marketCurve.reset(new velorinPlotCurve(QStringLiteral("Curve")));
        marketCurve->setData(week);
        *prices << marketCurve.get();
    }

    int samples(const QString &view) const { return shown.value(view).samples; }
    int curves(const QString &view) const { return shown.value(view).curves; }

    struct Shown
    {
        int curves = 0;
        int samples = 0;
        // Curve titles of a plot, names of the charts of a grid.
        QStringList titles;
        QList<double> firstValues;
    };
    QMap<QString, Shown> shown;
    std::unique_ptr<velorinPlotCurve> marketCurve;
    QTemporaryDir directory;
    QString previous;
    MarketTabs tabs;
    mutable QMutex mutex;
    QStringList logged;
    int subscription = 0;
    int level = 0;
};

// An exchange file of whole days, newest first, of an exponential
// Ornstein-Uhlenbeck price with known parameters (per day).
void writeExchangeFile(const QString &path, const QDate &first, int days, double scale, double kappa, double sigma)
{
    std::mt19937 generator(5);
    std::normal_distribution<double> normal;
    const double dt = 1.0 / 24.0;
    double x = 0.0;
    QList<QStringList> lines;
    for (int day = 0; day < days; ++day) {
        QStringList line{first.addDays(day).toString("dd/MM/yyyy")};
        for (int hour = 0; hour < 24; ++hour) {
            line << QString::number(scale * std::exp(x), 'f', 4);
            x += -kappa * x * dt + sigma * std::sqrt(dt) * normal(generator);
        }
        line << "0" << "0";
        lines.prepend(line);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    out << "Auction > Day-Ahead > Prices > Hourly,,\n";
    QStringList header{"Delivery day"};
    for (int hour = 1; hour <= 24; ++hour)
        header << QString("Hour %1").arg(hour);
    out << (header << "Base" << "Peak").join(',') << '\n';
    for (const QStringList &line : lines)
        out << line.join(',') << '\n';
}

} // namespace

TEST_F(MarketRun, SpotSimulationsFillThePricePlot)
{
    for (velorinSpotTab::SpotType type : {velorinSpotTab::Simple, velorinSpotTab::DayNight}) {
        SCOPED_TRACE(int(type));
        tabs.spotTab->setSpotType(type);
        EXPECT_TRUE(run(tabs.spotTab.get(), "Spot").isEmpty());
        EXPECT_TRUE(failures().isEmpty()) << failures().join('\n').toStdString();
        const QString plot = "ElectricityMarketSpotPrice";
        EXPECT_EQ(curves(plot), 1);
        // A week of hours.
        EXPECT_GE(samples(plot), 7 * 24 - 1);
        EXPECT_LE(samples(plot), 7 * 24 + 1);
    }
}

TEST_F(MarketRun, CalibrationFillsItsPlotsAndTheMarketTab)
{
    const QDate first(2013, 1, 1);
    const QString csv = QDir(directory.path()).filePath("exchange.csv");
    writeExchangeFile(csv, first, 28, 40.0, 2.0, 0.6);
    tabs.spotTab->setEndDate(velorinWallClock::dateText(first.addDays(27)));
    tabs.spotTab->setEpexSpotFileName(csv);
    tabs.spotTab->setOptimizerMaxNumberOfIte(150);
    tabs.spotTab->setOptimizerPopulationSize(12);
    tabs.spotTab->setVolatility(5.0);
    tabs.spotTab->setCalibrationState(0);
    for (velorinSpotTab::SpotType type : {velorinSpotTab::Simple}) {
        SCOPED_TRACE(int(type));
        tabs.spotTab->setSpotType(type);
        EXPECT_EQ(run(tabs.spotTab.get(), "Calibration"), QStringList());
        EXPECT_TRUE(failures().isEmpty()) << failures().join('\n').toStdString();
        const int legend = type == velorinSpotTab::Simple ? 2 : 4;
        for (const char *view : {"ElectricityMarketCalibrationCDF", "ElectricityMarketCalibrationPrice",
                                 "ElectricityMarketCalibrationRentability"}) {
            EXPECT_EQ(curves(view), legend) << view;
            EXPECT_GT(samples(view), 0) << view;
        }
    }
    // The calibrated model came back into the market tab.
    EXPECT_NE(tabs.spotTab->volatility(), 5.0);
}

// Two programs at once calibrate two exchange files of one base name from
// two folders (their work files share a name): each fit equals the fit of
// its own file calibrated alone. Every calibration runs in a fresh process of
// this test program, which draws the search's sequence from its start.
TEST_F(MarketRun, CalibrationsOfOneBaseNameInTwoProgramsFitEachItsOwnFile)
{
    const QString exchange = qEnvironmentVariable("VELORIN_TEST_CALIBRATE");
    const QString result = qEnvironmentVariable("VELORIN_TEST_CALIBRATION_FIT");
    const QDate first(2013, 1, 1);
    tabs.spotTab->setEndDate(velorinWallClock::dateText(first.addDays(27)));
    if (!exchange.isEmpty()) {
        // The calibration of one process: its fit into the result file. Its
        // work files written, it waits until the other program has written
        // its own too: both runs then read what lies under the names.
        const QString ready = result + ".ready";
        const QString otherReady = qEnvironmentVariable("VELORIN_TEST_OTHER_READY");
        velorinComposerTab *composer = tabs.composerTab.get();
        QObject::disconnect(tabs.spotTab.get(), &velorinSpotTab::calibrationClicked, composer,
                            &velorinComposerTab::onCalibrationClicked);
        QObject::connect(tabs.spotTab.get(), &velorinSpotTab::calibrationClicked, [&ready, &otherReady] {
            QFile mark(ready);
            EXPECT_TRUE(mark.open(QIODevice::WriteOnly));
            mark.close();
            if (!otherReady.isEmpty())
                EXPECT_TRUE(velorinWaitUntil([&otherReady] { return QFileInfo::exists(otherReady); }))
                    << "the other program never wrote its work files";
        });
        QObject::connect(tabs.spotTab.get(), &velorinSpotTab::calibrationClicked, composer,
                         &velorinComposerTab::onCalibrationClicked);
        tabs.spotTab->setEpexSpotFileName(exchange);
        tabs.spotTab->setOptimizerMaxNumberOfIte(150);
        tabs.spotTab->setOptimizerPopulationSize(12);
        tabs.spotTab->setVolatility(5.0);
        tabs.spotTab->setCalibrationState(0);
        tabs.spotTab->setSpotType(velorinSpotTab::Simple);
        ASSERT_EQ(run(tabs.spotTab.get(), "Calibration"), QStringList());
        ASSERT_TRUE(failures().isEmpty()) << failures().join('\n').toStdString();
        QFile fit(result);
        ASSERT_TRUE(fit.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&fit) << QString::number(tabs.spotTab->volatility(), 'g', 17) << ' '
                          << QString::number(tabs.spotTab->meanParameter(), 'g', 17) << ' '
                          << QString::number(tabs.spotTab->meanReversion(), 'g', 17);
        return;
    }

    const QDir folder(directory.path());
    ASSERT_TRUE(folder.mkpath("a") && folder.mkpath("b"));
    const QString csvA = folder.filePath("a/exchange.csv");
    const QString csvB = folder.filePath("b/exchange.csv");
    writeExchangeFile(csvA, first, 28, 40.0, 2.0, 0.6);
    writeExchangeFile(csvB, first, 28, 60.0, 3.0, 0.8);
    const auto start = [&](const QString &csv, const QString &fit, const QString &other = QString()) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELORIN_TEST_CALIBRATE", csv);
        environment.insert("VELORIN_TEST_CALIBRATION_FIT", folder.filePath(fit));
        if (!other.isEmpty())
            environment.insert("VELORIN_TEST_OTHER_READY", folder.filePath(other + ".ready"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {"--gtest_filter=MarketRun.CalibrationsOfOneBaseNameInTwoProgramsFitEachItsOwnFile"});
        return process;
    };
    const auto finish = [&](QProcess &process, const QString &fit) {
        EXPECT_TRUE(process.waitForFinished(240000)) << fit.toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << fit.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << fit.toStdString();
        QFile file(folder.filePath(fit));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("no fit");
    };
    // At once.
    std::unique_ptr<QProcess> togetherA = start(csvA, "togetherA", "togetherB");
    std::unique_ptr<QProcess> togetherB = start(csvB, "togetherB", "togetherA");
    const QString fitTogetherA = finish(*togetherA, "togetherA");
    const QString fitTogetherB = finish(*togetherB, "togetherB");
    // Each alone.
    std::unique_ptr<QProcess> aloneA = start(csvA, "aloneA");
    const QString fitAloneA = finish(*aloneA, "aloneA");
    std::unique_ptr<QProcess> aloneB = start(csvB, "aloneB");
    const QString fitAloneB = finish(*aloneB, "aloneB");
    EXPECT_EQ(fitTogetherA, fitAloneA);
    EXPECT_EQ(fitTogetherB, fitAloneB);
    EXPECT_NE(fitAloneA, fitAloneB);
    // Each program removed its work files when it ended.
    const QDir work(QFileInfo(velorinWorkFiles::path("any")).absolutePath() + "/..");
    EXPECT_EQ(work.entryList({"run-*"}, QDir::AllEntries | QDir::Hidden).size(), 2)
        << work.entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
}

// A local-time year whose day (12:00 to 24:00) and night hours were drawn
// from two O-U models, with both clock changes, calibrated day/night from the
// tab at its defaults in unit Hour: the day and night models the tab shows
// are the fits on the prices' own clock hours within a tenth of a standard
// error.
TEST_F(MarketRun, DayNightCalibrationOfAClockChangeYearFitsTheClockHours)
{
    const QString csv = QStringLiteral(CLOCKCHANGE_FILE);
    const QDate first(2025, 1, 1), last(2025, 12, 31);
    tabs.spotTab->setSpotType(velorinSpotTab::DayNight);
    tabs.spotTab->setCalibrationState(0);
    tabs.spotTab->setSpotModel(4);
    setHourlyPeriod(tabs.spotTab.get(), QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 0)));
    tabs.spotTab->setStartHourDay(12);
    tabs.spotTab->setStartHourNight(0);
    tabs.spotTab->setSpotScaleType(0);
    tabs.spotTab->setEpexSpotFileName(csv);
    EXPECT_EQ(run(tabs.spotTab.get(), "Calibration"), QStringList());
    EXPECT_TRUE(failures().isEmpty()) << failures().join('\n').toStdString();

    const std::vector<ClockPrice> prices = clockPrices(csv, first, last);
    ASSERT_EQ(prices.size(), 8760u);
    double dayScale = 0.0, nightScale = 0.0;
    const OUFit day = clockFit(prices, true, dayScale);
    const OUFit night = clockFit(prices, false, nightScale);
    velorinSpotTab *tab = tabs.spotTab.get();
    EXPECT_NEAR(tab->spotScale(), dayScale, 1e-9 * dayScale);
    EXPECT_NEAR(tab->meanReversion(), day.kappa, 0.1 * day.kappaError);
    EXPECT_NEAR(tab->meanParameter(), day.mu, 0.1 * day.muError);
    EXPECT_NEAR(tab->volatility(), day.sigma, 0.1 * day.sigmaError);
    EXPECT_NEAR(tab->spotScaleNight(), nightScale, 1e-9 * nightScale);
    EXPECT_NEAR(tab->meanReversionNight(), night.kappa, 0.1 * night.kappaError);
    EXPECT_NEAR(tab->meanParameterNight(), night.mu, 0.1 * night.muError);
    EXPECT_NEAR(tab->volatilityNight(), night.sigma, 0.1 * night.sigmaError);
}

TEST_F(MarketRun, ControlPathsFillThePortfolioViews)
{
    tabs.addPlants({"coal", "gas"});
    ASSERT_NO_FATAL_FAILURE(plotWeekOfPrices());
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        tabs.portfolioTab->setControlPathType(type);
        tabs.portfolioTab->setResetGraphsBeforeSimulation(0);
        EXPECT_EQ(run(tabs.portfolioTab.get(), "Control path simulation"), QStringList());
        EXPECT_TRUE(failures().isEmpty()) << failures().join('\n').toStdString();
        EXPECT_TRUE(QFile::exists(velorinWorkFiles::path("spotFile.txt")));
        for (const char *view : {"ControlPathCumulatedTotalEmission", "ControlPathCumulatedTotalProductionCapacity",
                                 "ControlPathWealth", "ControlPathWealthUtility"}) {
            EXPECT_EQ(curves(view), 1) << view;
            EXPECT_GT(samples(view), 100) << view;
        }
        // The total and one curve per plant; the chart joins the grid.
        EXPECT_EQ(curves("ControlPathPowerPlantsProductionCapacity"), 3);
        EXPECT_GE(curves("ControlPathMeanTimePowerPlantsProductionCapacity"), 1);
    }
}

// A node that warns and leaves a valid result ends no run: the price file
// read by the control path holds a line that is no number, which the reader
// leaves out with a warning. The plots are drawn and the end message names
// the warning.
TEST_F(MarketRun, AWarningKeepsTheRunAndItsPlots)
{
    tabs.addPlants({"coal", "gas"});
    ASSERT_NO_FATAL_FAILURE(plotWeekOfPrices());
    tabs.portfolioTab->setResetGraphsBeforeSimulation(1);
    // The tab writes the price file and runs; the file is then given a line
    // of text among its prices, and the same composition is run again.
    ASSERT_EQ(run(tabs.portfolioTab.get(), "Control path simulation"), QStringList());
    QFile file(velorinWorkFiles::path("spotFile.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines = QString::fromLatin1(file.readAll()).split('\n');
    file.close();
    ASSERT_GT(lines.size(), 10);
    lines.insert(6, "n/a");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    file.write(lines.join('\n').toLatin1());
    file.close();

    tabs.portfolioTab->portfolioView()->clear();
    ASSERT_TRUE(tabs.composerTab->updateComposition(velorinComposerTab::ControlPathComposition));
    DialogAnswerer answerer;
    tabs.composerTab->runProcess(velorinComposerTab::ControlPathComposition, "Control path");
    ASSERT_EQ(answerer.messageBoxes.size(), 1) << answerer.messages().join('|').toStdString();
    EXPECT_EQ(answerer.messageBoxes.first().icon, QMessageBox::Warning);
    EXPECT_TRUE(answerer.messageBoxes.first().text.startsWith("The run ended with these warnings:\n1 line(s) of file "))
        << answerer.messageBoxes.first().text.toStdString();
    EXPECT_TRUE(answerer.messageBoxes.first().text.contains("were left out, the first on line 7"))
        << answerer.messageBoxes.first().text.toStdString();
    for (const char *view : {"ControlPathCumulatedTotalEmission", "ControlPathWealth"}) {
        EXPECT_EQ(curves(view), 1) << view;
        EXPECT_GT(samples(view), 100) << view;
        const auto *plot =
            qobject_cast<const velorinPlotView *>(tabs.portfolioTab->portfolioView()->views().value(view));
        ASSERT_TRUE(plot) << view;
        EXPECT_EQ(plot->plotCurveList().size(), 1) << view << ": the plot was emptied after the run";
    }
}

TEST_F(MarketRun, PlantNamesAreKeptAsTypedAndReplaceNoNode)
{
    // A name equal to a node title, one with blanks and quotation marks, one with a backslash.
    const QStringList names = {"initialWealth", "Coal \"A\"", "C:\\plants"};
    tabs.addPlants(names);
    tabs.portfolioTab->setWealth(1000);
    ASSERT_NO_FATAL_FAILURE(plotWeekOfPrices());
    tabs.portfolioTab->setControlPathType(1);
    EXPECT_EQ(run(tabs.portfolioTab.get(), "Control path simulation"), QStringList());
    EXPECT_TRUE(failures().isEmpty()) << failures().join('\n').toStdString();

    // The wealth starts at the initial wealth, not at a plant's name.
    ASSERT_EQ(shown.value("ControlPathWealth").firstValues.size(), 1);
    EXPECT_DOUBLE_EQ(shown.value("ControlPathWealth").firstValues.first(), 1000.0);
    QStringList capacities = shown.value("ControlPathPowerPlantsProductionCapacity").titles;
    EXPECT_TRUE(capacities.removeOne("Total"));
    EXPECT_EQ(capacities, names);
    EXPECT_EQ(shown.value("ControlPathMeanTimePowerPlantsProductionCapacity").titles, names);
}

TEST_F(MarketRun, DistributionsFillTheSixPlots)
{
    tabs.addPlants({"coal", "gas"});
    EXPECT_EQ(run(tabs.pdfTab.get(), "Simulation"), QStringList());
    EXPECT_TRUE(failures().isEmpty()) << failures().join('\n').toStdString();
    const QMap<QString, jnxAbstractView *> &views = tabs.pdfTab->pdfView()->views();
    EXPECT_EQ(views.size(), 6);
    for (const QString &view : views.keys()) {
        EXPECT_EQ(curves(view), 1) << view.toStdString();
        EXPECT_GT(samples(view), 0) << view.toStdString();
    }
}
