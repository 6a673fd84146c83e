#include "velorinCancelRuns.h"

#include "guimarketTestSupport.h"
#include "velorinComposer.h"
#include "velorinHJBTab.h"
#include "velorinMainWindow.h"
#include "velorinPDFTab.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"

#include <jnxComposerEvaluator.h>
#include <velorinWallClock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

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
    setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 1).addDays(days), QTime(0, 0)));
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
    for (unsigned int k = portfolio->numberOfPowerPlants(); k < 2; ++k)
        QTest::mouseClick(qobject_cast<QAbstractButton *>(formField(portfolio, "Power plants", "New")),
                          Qt::LeftButton);
    fillPlants(portfolio, 2);
    setTaxOnEveryTonne(portfolio);
    portfolio->setOtcElectricityProduction(0);
    portfolio->setOtcPrice(0);
    portfolio->setControlPathType(0);
    simulateSpot();
    choosePage(pdf);
    pdf->setNumberOfBins(20);
    pdf->setNumberOfMonteCarloSimulationsPreStep(20);
    pdf->setNumberOfMonteCarloSimulations(200);
    choosePage(hjb);
    hjb->setEmissionMinValue(0);
    // Steps of 150 keep the value function and the prices within 5 %.
    hjb->setEmissionMaxValue(1500);
    hjb->setEmissionNumberOfValues(11);
    hjb->setSpotMinValue(0);
    hjb->setSpotMaxValue(150);
    hjb->setSpotNumberOfValues(11);
}

void velorinCancelRuns::setLong(Kind kind, unsigned int controlPathPlants)
{
    switch (kind) {
    case Distribution:
        setMarket(365, 1);
        choosePage(pdf);
        pdf->setNumberOfMonteCarloSimulationsPreStep(1000);
        pdf->setNumberOfMonteCarloSimulations(1000000000);
        break;
    case ControlPath: {
        // The control path follows the market page's last simulated prices:
        // eighty years hourly (dates end in 2106).
        setMarket(80 * 365, 1);
        simulateSpot();
        choosePage(portfolio);
        for (unsigned int k = portfolio->numberOfPowerPlants(); k < controlPathPlants; ++k) {
            QTest::mouseClick(qobject_cast<QAbstractButton *>(formField(portfolio, "Power plants", "New")),
                              Qt::LeftButton);
            portfolio->setPowerPlantName(k, QStringLiteral("plant%1").arg(k + 1));
            portfolio->setPowerPlantCapacity(k, 10.0 * (k + 1));
            portfolio->setPowerPlantCost(k, 20.0 + 3.0 * k);
            portfolio->setPowerPlantEmission(k, 0.3);
        }
        break;
    }
    case Calibration:
        choosePage(spot);
        spot->setCalibrationState(0);
        if (auto *model = qobject_cast<QComboBox *>(formField(spot, "Model", "Model")))
            model->setCurrentIndex(model->findText("Exponential O-U²/2"));
        spot->setEndDate(velorinWallClock::dateText(QDate(2025, 12, 31)));
        spot->setEndHour(velorinWallClock::hourText(QTime(23, 0)));
        spot->setSpotScaleType(0);
        spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath("examples/spot2025.csv"));
        spot->setVolatility(1);
        // A model whose maximum has no closed form and an evolution strategy
        // that never meets its tolerance.
        spot->setOptimizerType(0);
        spot->setOptimizerTolerance(1e-300);
        spot->setOptimizerMaxNumberOfIte(1000000);
        spot->setOptimizerPopulationSize(200);
        break;
    case HJB:
        setMarket(365, 1);
        choosePage(hjb);
        hjb->setEmissionNumberOfValues(41);
        hjb->setSpotNumberOfValues(41);
        break;
    }
}

void velorinCancelRuns::simulateSpot()
{
    choosePage(spot);
    if (auto *simulate = qobject_cast<QAbstractButton *>(formField(spot, "Spot", "Simulate")))
        QTest::mouseClick(simulate, Qt::LeftButton);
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

QStringList velorinCancelRuns::run(Kind kind, Outcome *first)
{
    choosePage(page(kind));
    auto *button = qobject_cast<QAbstractButton *>(formField(page(kind), box(kind), "Simulate"));
    if (!button)
        return {"no Simulate button"};
    DialogAnswerer answerer;
    answerer.answerMessagesOncePainted();
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (first && !answerer.messageBoxes.isEmpty()) {
        first->shown = answerer.messageBoxes.first().paintedAt;
        first->messageParent = answerer.messageBoxes.first().parent;
    }
    return answerer.messages();
}

namespace {
// Milliseconds after the cancel at which the run is stopped directly.
const int stoppedLate = 60000;

// Milliseconds of the monotonic clock, alike on every thread.
qint64 nowMs()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

// The run's progress dialog with its Cancel button, when it stands.
QProgressDialog *progressDialog()
{
    auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
    return dialog && dialog->findChild<QPushButton *>() ? dialog : nullptr;
}

// The CPU time each thread of the process has had, in milliseconds, by
// thread id; empty where the system does not tell.
std::map<QString, double> threadCpuMs()
{
    std::map<QString, double> cpu;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(thread + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            cpu[thread] = schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return cpu;
}

// The calling thread's id and CPU time in milliseconds.
std::pair<QString, double> ownCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return {QString::number(long(syscall(SYS_gettid))), 1e3 * double(now.tv_sec) + 1e-6 * double(now.tv_nsec)};
}

// Notes the CPU time of the GUI thread when a message box is first painted.
class FirstPaintCpu : public QObject
{
public:
    FirstPaintCpu() { qApp->installEventFilter(this); }
    ~FirstPaintCpu() override { qApp->removeEventFilter(this); }

    double atPaint = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (atPaint < 0 && event->type() == QEvent::Paint && qobject_cast<QMessageBox *>(watched))
            atPaint = ownCpuMs().second;
        return false;
    }
};

// A click on Cancel posted from another thread: when it was posted and how
// long it waited for the GUI thread (-1 while not made, or when the dialog
// was gone by then). Shared with the posted call, which may come late.
struct PostedClick
{
    std::atomic<qint64> posted{-1};
    std::atomic<qint64> waited{-1};
    std::atomic<bool> abandoned{false};
};
} // namespace

class velorinCancelRuns::Stop
{
public:
    // On the GUI thread, right before the click that stops the run.
    void note(qint64 dueAt)
    {
        const std::map<QString, double> threads = threadCpuMs();
        std::lock_guard<std::mutex> locker(mutex);
        at = dueAt;
        guiCpu = ownCpuMs().second;
        threadsAtStop = threads;
    }
    // On the evaluating thread as the evaluation ends.
    void evaluationEnded()
    {
        const std::pair<QString, double> own = ownCpuMs();
        std::lock_guard<std::mutex> locker(mutex);
        endedAt = nowMs();
        const auto found = threadsAtStop.find(own.first);
        if (found != threadsAtStop.end())
            runCpu = own.second - found->second;
    }

    std::mutex mutex;
    std::atomic<qint64> at{-1};
    qint64 endedAt = -1;
    double guiCpu = -1;
    double runCpu = -1;
    std::map<QString, double> threadsAtStop;
};

velorinCancelRuns::Outcome velorinCancelRuns::runAndCancel(Kind kind, const std::function<bool()> &when, Way way)
{
    return runCancelled(kind, [&when, way](QProgressDialog *dialog, Stop &stop) {
        if (!when())
            return false;
        stop.note(nowMs());
        switch (way) {
        case Button: QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton); break;
        case Escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
        case Close: dialog->close(); break;
        }
        return true;
    });
}

velorinCancelRuns::Outcome velorinCancelRuns::runAndPostCancel(Kind kind, int postAfterMs)
{
    const auto click = std::make_shared<PostedClick>();
    std::thread poster;
    const QPointer<const jnxComposerEvaluator> evaluator = window->findChild<velorinComposer *>()->evaluator();
    Outcome outcome = runCancelled(kind, [&poster, click, postAfterMs, evaluator](QProgressDialog *, Stop &stop) {
        Stop *at = &stop;
        poster = std::thread([click, postAfterMs, at, evaluator] {
            const qint64 due = nowMs() + postAfterMs;
            while (nowMs() < due && !click->abandoned)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (click->abandoned)
                return;
            const qint64 posted = nowMs();
            click->posted = posted;
            // Made whenever the GUI thread turns to its events next.
            QMetaObject::invokeMethod(
                qApp,
                [click, posted, at, evaluator] {
                    // Once the evaluation has ended there is no run left to
                    // stop: the click came after the run, as when it finds no
                    // dialog.
                    QProgressDialog *dialog = click->abandoned ? nullptr : progressDialog();
                    if (!dialog || !evaluator || !evaluator->isRunning())
                        return;
                    click->waited = nowMs() - posted;
                    at->note(posted);
                    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
                },
                Qt::QueuedConnection);
        });
        return true;
    });
    click->abandoned = true;
    if (poster.joinable())
        poster.join();
    outcome.clickWaited = click->waited;
    return outcome;
}

velorinCancelRuns::Outcome velorinCancelRuns::runCancelled(Kind kind, const Canceller &cancel)
{
    Outcome outcome;
    Stop stop;
    const jnxComposerEvaluator *evaluator = window->findChild<velorinComposer *>()->evaluator();
    // When the evaluation ended and its thread's CPU time since the stop; set
    // on the evaluating thread, read once the run has returned.
    const QMetaObject::Connection ended =
        QObject::connect(evaluator, &jnxComposerEvaluator::evaluationStopped, evaluator,
                         [&stop] { stop.evaluationEnded(); }, Qt::DirectConnection);
    const FirstPaintCpu painted;
    // Should a way of cancelling fail, the run is stopped directly a while
    // later, so that the call returns (late) instead of waiting for the run's end.
    velorinComposer *composer = window->findChild<velorinComposer *>();
    QTimer stopLate;
    stopLate.setSingleShot(true);
    QObject::connect(&stopLate, &QTimer::timeout, composer, &velorinComposer::stop);
    // Gone with the call, should the run end first.
    QTimer cancelWhen;
    QObject::connect(&cancelWhen, &QTimer::timeout, [&stop, &cancelWhen, &stopLate, &cancel, evaluator] {
        QProgressDialog *dialog = progressDialog();
        if (!dialog || !evaluator->isRunning() || !cancel(dialog, stop))
            return;
        cancelWhen.stop();
        stopLate.start(stoppedLate);
    });
    cancelWhen.start(5);
    // The page is shown and drawn before its Simulate button is clicked, as
    // the user sees it.
    choosePage(page(kind));
    QCoreApplication::processEvents();
    // A thread posts the GUI thread a call every millisecond or so and notes
    // how long each waited to be made: the longest wait is the longest slice of
    // work the GUI thread did without turning to its events, which a user's
    // click would have waited as long.
    std::atomic<bool> watching{true};
    std::atomic<qint64> longestSlice{0};
    std::thread watch([&watching, &longestSlice] {
        while (watching) {
            const auto answered = std::make_shared<std::atomic<bool>>(false);
            QElapsedTimer waited;
            waited.start();
            QMetaObject::invokeMethod(qApp, [answered] { *answered = true; }, Qt::QueuedConnection);
            while (!*answered && watching)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (*answered)
                longestSlice = std::max(longestSlice.load(), waited.elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    outcome.messages = run(kind, &outcome);
    QObject::disconnect(ended);
    const qint64 cancelled = stop.at;
    if (cancelled < 0) {
        outcome.shown = -1;
        watching = false;
        watch.join();
        return outcome;
    }
    outcome.runReturned = nowMs() - cancelled;
    if (outcome.shown >= 0)
        outcome.shown -= cancelled;
    {
        std::lock_guard<std::mutex> locker(stop.mutex);
        if (stop.endedAt >= cancelled)
            outcome.evaluationEnded = stop.endedAt - cancelled;
        outcome.runCpuAfterStop = stop.runCpu;
        if (painted.atPaint >= 0)
            outcome.guiCpuUntilShown = painted.atPaint - stop.guiCpu;
    }
    auto *bar = window->findChild<QMenuBar *>();
    QAction *file = bar->actions().first();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file).center());
    while (!file->menu()->isVisible() && nowMs() - cancelled < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    outcome.latency = nowMs() - cancelled;
    watching = false;
    watch.join();
    outcome.longestSlice = longestSlice;
    file->menu()->close();
    return outcome;
}

QList<velorinPlotCurve *> velorinCancelRuns::curves(Kind kind) const
{
    QList<velorinPlotCurve *> shown;
    for (const velorinPlotView *plot : page(kind)->findChildren<velorinPlotView *>())
        shown << plot->plotCurveList();
    return shown;
}
