// Long runs started from the window's pages and cancelled once under way, as a
// user cancels them: the run stops (it ends long before it would have), no
// failure is reported, one message says so, and the plots the run feeds show
// what they showed before it, whatever the run drew before Cancel. How fast Cancel answers is measured in bench/cancel.
#include "guimarketTestSupport.h"
#include "velorinCancelRuns.h"
#include "velorinComposer.h"
#include "velorinHJBView.h"
#include "velorinPDFView.h"
#include "velorinPlotCurve.h"
#include "velorinPortfolioView.h"
#include "velorinSpotView.h"
#include "velorinValueFunctionFile.h"
#include "velorinViewDataTestSupport.h"
#include "velorinWindowTestSuite.h"

#include <gtest/gtest.h>

#include <jnxComposerEvaluator.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

#include <ostream>
#include <random>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Unless stopped, the control path lasts most of a second on a fast idle
// machine and cannot end before the event loop that clicks Cancel has turned
// once for each of its plots; the other runs last minutes. The bound allows
// for a machine whose cores are all busy.
const qint64 stoppedBound = 30000;

const QString keptMessage = "The run was cancelled. The plots show the earlier results again.";
const QString clearedMessage = "The run was cancelled. Its plots were cleared.";

class CancelEndToEnd : public velorinWindowTestSuite, public testing::WithParamInterface<velorinCancelRuns::Kind>
{
protected:
    void SetUp() override
    {
        velorinWindowTestSuite::SetUp();
        if (HasFatalFailure())
            return;
        runs.reset(new velorinCancelRuns(window.get()));
        runs->setSmall();
    }
    void TearDown() override
    {
        runs.reset();
        velorinWindowTestSuite::TearDown();
    }

    velorinTabView *viewOf(velorinCancelRuns::Kind kind) const
    {
        velorinTabView *const views[] = {pdf->pdfView(), portfolio->portfolioView(), spot->spotView(),
                                         hjb->hjbView()};
        return views[kind];
    }

    std::unique_ptr<velorinCancelRuns> runs;
};

TEST_P(CancelEndToEnd, CancelledOnceUnderWayStopsTheRun)
{
    const velorinCancelRuns::Kind kind = GetParam();
    // Plots of a short run first, which the long run draws beside its own.
    pdf->setResetGraphsBeforeSimulation(1);
    portfolio->setResetGraphsBeforeSimulation(1);
    if (kind != velorinCancelRuns::Calibration) {
        EXPECT_EQ(runs->run(kind), QStringList());
    }
    const double volatility = spot->volatility();
    const QStringList shownBefore = viewsShowingData(viewOf(kind)->views());
    const QList<velorinPlotCurve *> curvesBefore = runs->curves(kind);

    runs->setLong(kind);
    const velorinCancelRuns::Outcome outcome = runs->runAndCancel(kind, [] { return true; });
    ASSERT_GE(outcome.latency, 0) << "the run ended before it was seen under way";
    EXPECT_LT(outcome.latency, stoppedBound) << "the run went on after Cancel";
    RecordProperty("latencyMs", int(outcome.latency));
    // Every plot the run feeds shows again what it showed before the run's
    // page changed anything: the earlier results, the earlier surfaces among
    // them; nothing half drawn by the cancelled run.
    EXPECT_EQ(outcome.messages, QStringList(shownBefore.isEmpty() ? clearedMessage : keptMessage));
    if (kind != velorinCancelRuns::Calibration)
        ASSERT_FALSE(shownBefore.isEmpty());
    EXPECT_EQ(viewsShowingData(viewOf(kind)->views()), shownBefore);
    EXPECT_EQ(runs->curves(kind), curvesBefore) << "the plots show other curves than the earlier ones";
    const double expected = kind == velorinCancelRuns::Calibration ? 1.0 : volatility;
    EXPECT_EQ(spot->volatility(), expected) << "nothing calibrated is read back";
}

// Cancelled while it draws its curves (once a long curve of this run shows),
// the control path of a page reset before the run leaves its plots empty as
// when cancelled earlier.
TEST_F(CancelEndToEnd, ControlPathCancelledWhileDrawingLeavesItsPlotsEmpty)
{
    const auto kind = velorinCancelRuns::ControlPath;
    runs->setLong(kind);
    const QList<velorinPlotCurve *> before = runs->curves(kind);
    const int longCurve = 80 * 365 * 24;
    const velorinCancelRuns::Outcome outcome = runs->runAndCancel(kind, [this, kind, before, longCurve] {
        for (velorinPlotCurve *curve : runs->curves(kind))
            if (curve->dataSize() >= longCurve && !before.contains(curve))
                return true;
        return false;
    });
    ASSERT_GE(outcome.latency, 0) << "the run ended before a long curve showed";
    EXPECT_LT(outcome.latency, stoppedBound) << "the run went on after Cancel";
    EXPECT_EQ(outcome.messages, QStringList(clearedMessage)) << "a cancelled run did not fail";
    EXPECT_EQ(viewsShowingData(viewOf(kind)->views()), QStringList());
}

// Escape pressed on the progress dialog, closing it and its Cancel button
// each stop a distribution of 10^9 paths: the run, minutes long, returns
// within seconds of it, on a busy machine too (how fast is measured in
// bench/cancel).
TEST_F(CancelEndToEnd, EscapeClosingAndCancelEachStopADistribution)
{
    const auto kind = velorinCancelRuns::Distribution;
    runs->setLong(kind);
    const char *const names[] = {"Cancel button", "Escape", "closing the dialog"};
    for (velorinCancelRuns::Way way : {velorinCancelRuns::Escape, velorinCancelRuns::Close, velorinCancelRuns::Button}) {
        SCOPED_TRACE(names[way]);
        const velorinCancelRuns::Outcome outcome = runs->runAndCancel(kind, [] { return true; }, way);
        ASSERT_GE(outcome.runReturned, 0) << "the run ended before it was seen under way";
        EXPECT_LT(outcome.runReturned, stoppedBound) << "the run went on after the dialog was cancelled";
        RecordProperty(std::string("returnedMs") + names[way][0], int(outcome.runReturned));
        EXPECT_EQ(outcome.messages, QStringList(clearedMessage)) << "a cancelled run did not fail";
        EXPECT_EQ(viewsShowingData(viewOf(kind)->views()), QStringList());
    }
}

// The message about a cancelled run shows over the window, as every
// message does, though the run's progress dialog is still up when it comes;
// nothing modal is left once it is answered. A run started right away takes
// the cleared composer and draws, and the window then closes.
TEST_F(CancelEndToEnd, ARunStartedRightAfterACancelRunsToItsEnd)
{
    const auto kind = velorinCancelRuns::Distribution;
    runs->setLong(kind);
    const velorinCancelRuns::Outcome outcome = runs->runAndCancel(kind, [] { return true; });
    ASSERT_GE(outcome.runReturned, 0) << "the run ended before it was seen under way";
    EXPECT_EQ(outcome.messages, QStringList(clearedMessage));
    EXPECT_EQ(outcome.messageParent, window.get());
    EXPECT_GE(outcome.shown, 0) << "the message was never painted";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    pdf->setNumberOfMonteCarloSimulationsPreStep(20);
    pdf->setNumberOfMonteCarloSimulations(200);
    EXPECT_EQ(runs->run(kind), QStringList());
    EXPECT_FALSE(viewsShowingData(viewOf(kind)->views()).isEmpty()) << "the run after the cancel drew nothing";
    const DialogAnswerer discard({}, QMessageBox::Discard);
    EXPECT_TRUE(window->close());
}

// The message box shown, if any.
QMessageBox *shownMessageBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// An HJB run of the example project on a 201 x 201 grid, cancelled at a
// random moment: once the message about the cancel shows and the run's
// progress dialog has gone, the dialog never shows again, also past the
// delay after which the base class shows a dialog by itself, and the message
// answers Return pressed on its window as a user's key comes (a key reaches
// no window that a modal one blocks).
TEST_F(CancelEndToEnd, CancelledHJBRunLeavesItsMessageAnswering)
{
    {
        // The set-up's small runs are dropped.
        const DialogAnswerer discard({}, QMessageBox::Discard);
        window->openProject(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq"));
        ASSERT_EQ(discard.messages(), QStringList("Save changes to untitled?"));
    }
    choosePage(hjb);
    hjb->setEmissionNumberOfValues(201);
    hjb->setSpotNumberOfValues(201);
    auto *simulate = qobject_cast<QAbstractButton *>(formField(hjb, "Solver", "Simulate"));
    ASSERT_TRUE(simulate);
    velorinComposer *composer = window->findChild<velorinComposer *>();
    const jnxComposerEvaluator *evaluator = composer->evaluator();
    std::mt19937 draw(std::random_device{}());
    std::uniform_int_distribution<int> moment(0, 2000);
    int cancels = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int cancelAfterMs = moment(draw);
        SCOPED_TRACE("Cancel clicked " + std::to_string(cancelAfterMs) + " ms after the run was under way");
        enum Step { Starting, Cancelled, Watching, Answered, Done } step = Starting;
        QPointer<QProgressDialog> dialog;
        QPointer<QMessageBox> box;
        QString message, missed;
        bool gone = false, shownAgain = false;
        QElapsedTimer since;
        since.start();
        const auto next = [&since, &step](Step reached) {
            step = reached;
            since.restart();
        };
        // Past the deadline, what is left up is taken down, so that the test
        // fails instead of hanging.
        const auto giveUp = [&](const QString &what) {
            if (since.elapsed() < velorinWaitDeadlineMs)
                return;
            missed = "waited in vain for " + what;
            composer->stop();
            if (dialog)
                dialog->hide();
            if (box)
                box->done(QMessageBox::Ok);
            next(Done);
        };
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (dialog && step >= Watching) {
                gone = gone || !dialog->isVisible();
                shownAgain = shownAgain || (gone && dialog->isVisible());
            }
            switch (step) {
            case Starting:
                // A run that ends before its cancel says nothing.
                if (QMessageBox *early = shownMessageBox()) {
                    missed = "a message before the cancel: " + early->text();
                    early->done(QMessageBox::Ok);
                    next(Done);
                    return;
                }
                if (!dialog) {
                    auto *modal = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
                    if (modal && modal->labelText() == "HJB simulation in progress...") {
                        dialog = modal;
                        since.restart();
                    }
                }
                if (dialog && evaluator->isRunning() && since.elapsed() >= cancelAfterMs) {
                    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
                    next(Cancelled);
                    return;
                }
                giveUp("the run under way");
                return;
            case Cancelled:
                box = shownMessageBox();
                if (box) {
                    message = box->text();
                    next(Watching);
                    return;
                }
                giveUp("the message");
                return;
            case Watching:
                // The dialog's own timer started when the run got under way
                // at the latest, before the message showed.
                if (box && dialog && since.elapsed() > dialog->minimumDuration() + 1000) {
                    QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                    next(Answered);
                }
                return;
            case Answered:
                if (!box || !box->isVisible())
                    next(Done);
                else
                    giveUp("the message answering Return");
                return;
            case Done: return;
            }
        });
        tick.start(5);
        QTest::mouseClick(simulate, Qt::LeftButton);
        tick.stop();
        if (step == Starting && missed.isEmpty())
            continue; // the run ended before its cancel
        ++cancels;
        EXPECT_EQ(missed, QString());
        EXPECT_EQ(message, clearedMessage);
        EXPECT_TRUE(gone) << "the progress dialog stayed up over the message";
        EXPECT_FALSE(shownAgain) << "the progress dialog showed again over the message";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(evaluator->isRunning());
    }
    EXPECT_GT(cancels, 0) << "every run ended before its cancel";
}

// The bytes of the file, or a note that it could not be read.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// An HJB run writes its value function beside the file it replaces and puts
// it in place only at its end: stopped once it has written part of it, the
// earlier file stays byte for byte and the message says so; a run that
// completes replaces the file whole. No temporary file is left either way.
TEST_F(CancelEndToEnd, StoppedHJBRunKeepsTheEarlierValueFunctionFile)
{
    const auto kind = velorinCancelRuns::HJB;
    const QString file = directory.filePath("value.vf");
    hjb->setWriteValueFunctionHJBFile(0);
    hjb->setValueFunctionHJBFileName(file);
    EXPECT_EQ(runs->run(kind), QStringList());
    velorinValueFunctionFile written;
    ASSERT_TRUE(written.readHeader(file));
    EXPECT_EQ(written.nx(), 11);
    const QByteArray earlier = bytesOf(file);
    const QDir folder(directory.path());
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList entries = folder.entryList(all);

    runs->setLong(kind);
    const velorinCancelRuns::Outcome outcome = runs->runAndCancel(kind, [&folder, all] {
        for (const QFileInfo &entry : folder.entryInfoList({".value.vf.*"}, all))
            if (entry.size() > 0)
                return true;
        return false;
    });
    ASSERT_GE(outcome.latency, 0) << "the run ended before it wrote part of its file";
    EXPECT_EQ(outcome.messages,
              QStringList(keptMessage + "\nThe earlier file \"" + QDir::toNativeSeparators(file) + "\" was kept."));
    EXPECT_TRUE(bytesOf(file) == earlier) << "the earlier file changed";
    EXPECT_EQ(folder.entryList(all), entries);

    // A run of another grid that completes puts its whole file in place.
    runs->setSmall();
    hjb->setEmissionNumberOfValues(13);
    EXPECT_EQ(runs->run(kind), QStringList());
    velorinValueFunctionFile replaced;
    ASSERT_TRUE(replaced.readHeader(file));
    EXPECT_EQ(replaced.nx(), 13);
    EXPECT_EQ(replaced.numberOfSlices(), written.numberOfSlices());
    EXPECT_EQ(QFileInfo(file).size(), velorinValueFunctionFile::expectedFileSize(13, 11, written.numberOfSlices()));
    EXPECT_EQ(folder.entryList(all), entries);
}

std::string kindName(const testing::TestParamInfo<velorinCancelRuns::Kind> &info)
{
    const char *const names[] = {"Distribution", "ControlPath", "Calibration", "HJB"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(RunKinds, CancelEndToEnd,
                         testing::Values(velorinCancelRuns::Distribution, velorinCancelRuns::ControlPath,
                                         velorinCancelRuns::Calibration, velorinCancelRuns::HJB),
                         kindName);

} // namespace
