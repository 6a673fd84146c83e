// Long runs started from the window's pages and cancelled after a second, as a
// user cancels them: the run stops (it ends long before it would have, and
// its results never reach the page), no failure is reported, and the plots
// of the page are as they were before the run (but for the curves a control
// path drew before Cancel). How fast Cancel answers is measured in
// bench/cancel.
#include "velorinCancelRuns.h"
#include "velorinHJBView.h"
#include "velorinPDFView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioView.h"
#include "velorinSpotView.h"
#include "velorinWindowTestSuite.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <ostream>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Curves and their sample counts, plot by plot, under a view.
QStringList plotsOf(QWidget *view)
{
    QStringList plots;
    for (const velorinPlotView *plot : view->findChildren<velorinPlotView *>()) {
        QString line = plot->objectName() + ":";
        for (const velorinPlotCurve *curve : plot->plotCurveList())
            line += QString(" %1").arg(curve->dataSize());
        plots << line;
    }
    return plots;
}

// Each run lasts minutes at least unless stopped; the bound allows for a
// machine whose cores are all busy.
const qint64 stoppedBound = 30000;

// A curve of the long control path, whose prices run for eighty years hourly.
const int longCurve = 80 * 365 * 24;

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

    QWidget *viewOf(velorinCancelRuns::Kind kind) const
    {
        QWidget *const views[] = {pdf->pdfView(), portfolio->portfolioView(), spot->spotView(), hjb->hjbView()};
        return views[kind];
    }

    std::unique_ptr<velorinCancelRuns> runs;
};

TEST_P(CancelEndToEnd, CancelledAfterASecondStopsTheRun)
{
    const velorinCancelRuns::Kind kind = GetParam();
    // Plots of a short run first, kept through the cancelled one.
    pdf->setResetGraphsBeforeSimulation(1);
    portfolio->setResetGraphsBeforeSimulation(1);
    if (kind != velorinCancelRuns::Calibration) {
        EXPECT_EQ(runs->run(kind), QStringList());
    }
    const QStringList before = plotsOf(viewOf(kind));
    const double volatility = spot->volatility();

    runs->setLong(kind);
    const velorinCancelRuns::Outcome outcome = runs->runAndCancel(kind, 1000);
    ASSERT_GE(outcome.latency, 0) << "the run ended within a second";
    EXPECT_LT(outcome.latency, stoppedBound) << "the run went on after Cancel";
    RecordProperty("latencyMs", int(outcome.latency));
    EXPECT_EQ(outcome.messages, QStringList()) << "a cancelled run did not fail";
    if (kind == velorinCancelRuns::ControlPath) {
        // Its curves come plot by plot: some plot lacks those of the long run.
        const QList<velorinPlotView *> plots = viewOf(kind)->findChildren<velorinPlotView *>();
        const auto complete = std::count_if(plots.begin(), plots.end(), [](const velorinPlotView *plot) {
            const auto curves = plot->plotCurveList();
            return !curves.isEmpty() && std::all_of(curves.begin(), curves.end(), [](const velorinPlotCurve *curve) {
                return curve->dataSize() >= longCurve;
            });
        });
        EXPECT_LT(complete, plots.size()) << plotsOf(viewOf(kind)).join('|').toStdString();
    } else {
        // The other runs spend their time computing: nothing of theirs is drawn.
        EXPECT_EQ(plotsOf(viewOf(kind)), before);
    }
    const double expected = kind == velorinCancelRuns::Calibration ? 1.0 : volatility;
    EXPECT_EQ(spot->volatility(), expected) << "nothing calibrated is read back";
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
