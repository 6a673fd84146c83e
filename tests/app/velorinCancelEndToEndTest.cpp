// Long runs started from the window's pages and cancelled after a second, as a
// user cancels them: the window takes the next click at once, no failure is
// reported, and the plots of the page are as they were before the run (but
// for the curves a control path drew before Cancel).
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

// The window is back within half a second of the click on Cancel.
const qint64 latencyBound = 500;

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

TEST_P(CancelEndToEnd, CancelledAfterASecondGivesTheWindowBackAtOnce)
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
    EXPECT_LT(outcome.latency, latencyBound);
    RecordProperty("latencyMs", int(outcome.latency));
    EXPECT_EQ(outcome.messages, QStringList()) << "a cancelled run did not fail";
    // A control path spends its time drawing its long curves: those drawn
    // before Cancel stay. The other runs spend it computing.
    if (kind != velorinCancelRuns::ControlPath) {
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
