#include "velorinCancelRuns.h"

#include "guimarketTestSupport.h"
#include "velorinHJBTab.h"
#include "velorinMainWindow.h"
#include "velorinPDFTab.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QTimer>

velorinCancelRuns::velorinCancelRuns(velorinMainWindow *window) : window(window)
{
    spot = window->findChild<velorinSpotTab *>();
    portfolio = window->findChild<velorinPortfolioTab *>();
    pdf = window->findChild<velorinPDFTab *>();
    hjb = window->findChild<velorinHJBTab *>();
    pages = window->findChild<QTabWidget *>();
}

void velorinCancelRuns::choosePage(QWidget *page)
{
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(pages->indexOf(page)).center());
}

void velorinCancelRuns::setMarket(int days, double step)
{
    choosePage(spot);
    spot->setCalibrationState(1);
    spot->setStartDate(QDate(2025, 1, 1).toString(Qt::TextDate));
    spot->setStartHour(QTime(0, 0).toString(Qt::TextDate));
    spot->setEndDate(QDate(2025, 1, 1).addDays(days).toString(Qt::TextDate));
    spot->setEndHour(QTime(0, 0).toString(Qt::TextDate));
    spot->setUnitOfTime("Hour");
    spot->setSimulationTimeStep(step);
    spot->setSpotModel(3);
    spot->setInitialSpotPrice(50);
    spot->setSpotScale(50);
    spot->setVolatility(0.05);
    spot->setMeanParameter(0);
    spot->setMeanReversion(0.05);
}

void velorinCancelRuns::setSmall()
{
    setMarket(2, 1);
    choosePage(portfolio);
    while (portfolio->numberOfPowerPlants() < 2)
        QTest::mouseClick(qobject_cast<QAbstractButton *>(formField(portfolio, "Power plants", "New")),
                          Qt::LeftButton);
    const struct
    {
        const char *name;
        double capacity, cost, emission;
    } plants[] = {{"coal", 100, 30, 0.9}, {"gas", 50, 50, 0.4}};
    for (unsigned int k = 0; k < 2; ++k) {
        portfolio->setPowerPlantName(k, plants[k].name);
        portfolio->setPowerPlantCapacity(k, plants[k].capacity);
        portfolio->setPowerPlantCost(k, plants[k].cost);
        portfolio->setPowerPlantEmission(k, plants[k].emission);
    }
    portfolio->setWealth(0);
    portfolio->setUtility(1e-4);
    portfolio->setEmission(0);
    portfolio->setTaxState(0);
    portfolio->setTaxType(0);
    portfolio->setTaxRate(5);
    portfolio->setControlPathType(0);
    choosePage(pdf);
    pdf->setNumberOfBins(20);
    pdf->setNumberOfMonteCarloSimulationsPreStep(20);
    pdf->setNumberOfMonteCarloSimulations(200);
    choosePage(hjb);
    hjb->setEmissionMinValue(0);
    hjb->setEmissionMaxValue(6000);
    hjb->setEmissionNumberOfValues(11);
    hjb->setSpotMinValue(0);
    hjb->setSpotMaxValue(150);
    hjb->setSpotNumberOfValues(11);
}

void velorinCancelRuns::setLong(Kind kind)
{
    switch (kind) {
    case Distribution:
        setMarket(365, 1);
        choosePage(pdf);
        pdf->setNumberOfMonteCarloSimulationsPreStep(1000);
        pdf->setNumberOfMonteCarloSimulations(1000000000);
        break;
    case ControlPath:
        setMarket(365, 1.0 / 3600);
        break;
    case Calibration:
        choosePage(spot);
        spot->setCalibrationState(0);
        spot->setSpotModel(3);
        spot->setEndDate(QDate(2025, 12, 31).toString(Qt::TextDate));
        spot->setEndHour(QTime(23, 0).toString(Qt::TextDate));
        spot->setSpotScaleType(0);
        spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath("examples/spot2025.csv"));
        spot->setVolatility(1);
        break;
    case HJB:
        choosePage(hjb);
        hjb->setEmissionNumberOfValues(300);
        hjb->setSpotNumberOfValues(300);
        break;
    }
}

QWidget *velorinCancelRuns::page(Kind kind) const
{
    const QWidget *const pagesOfKinds[] = {pdf, portfolio, spot, hjb};
    return const_cast<QWidget *>(pagesOfKinds[kind]);
}

QString velorinCancelRuns::box(Kind kind) const
{
    const char *const boxes[] = {"Simulation", "Control path simulation", "Calibration", "Solver"};
    return boxes[kind];
}

QStringList velorinCancelRuns::run(Kind kind)
{
    choosePage(page(kind));
    auto *button = qobject_cast<QAbstractButton *>(formField(page(kind), box(kind), "Simulate"));
    if (!button)
        return {"no Simulate button"};
    DialogAnswerer answerer;
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    return answerer.messages();
}

velorinCancelRuns::Outcome velorinCancelRuns::runAndCancel(Kind kind, int cancelAfterMs)
{
    Outcome outcome;
    QElapsedTimer sinceCancel;
    QTimer::singleShot(cancelAfterMs, [&sinceCancel] {
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        QPushButton *cancel = dialog ? dialog->findChild<QPushButton *>() : nullptr;
        if (!cancel)
            return;
        sinceCancel.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    outcome.messages = run(kind);
    if (!sinceCancel.isValid())
        return outcome;
    auto *bar = window->findChild<QMenuBar *>();
    QAction *file = bar->actions().first();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file).center());
    while (!file->menu()->isVisible() && sinceCancel.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    outcome.latency = sinceCancel.elapsed();
    file->menu()->close();
    return outcome;
}
