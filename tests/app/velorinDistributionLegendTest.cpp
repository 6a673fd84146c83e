// The legends of the distribution page as the user reads them on a shown
// window: after each run every entry counts the paths of that run.
#include "velorinPDFView.h"
#include "velorinPlotView.h"
#include "velorinWaitUntil.h"
#include "velorinWindowTestSuite.h"

#include <gtest/gtest.h>

#include <qwt_legend_label.h>
#include <qwt_plot.h>

#include <QRegularExpression>

#include <algorithm>

namespace {

class DistributionLegend : public velorinWindowTestSuite
{
protected:
    // The texts of the legend entries shown on the page, per density.
    QMap<QString, QStringList> shownLegends()
    {
        QMap<QString, QStringList> legends;
        const QMap<QString, jnxAbstractView *> views = pdf->pdfView()->views();
        for (auto it = views.constBegin(); it != views.constEnd(); ++it) {
            auto *plot = qobject_cast<QwtPlot *>(it.value()->widget());
            if (!plot)
                continue;
            for (const QwtLegendLabel *label : plot->findChildren<QwtLegendLabel *>())
                if (label->isVisible())
                    legends[it.key()] << label->text().text();
        }
        return legends;
    }
};

// The example's stored legends say "of 200 paths"; runs of 500 then 40
// paths, each from the page's Simulate button.
TEST_F(DistributionLegend, EveryShownEntryCountsThePathsOfTheLastRun)
{
    ASSERT_EQ(openProject(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq")), QStringList());
    choosePage(pdf);
    pdf->setNumberOfMonteCarloSimulationsPreStep(20);
    for (int paths : {500, 40}) {
        SCOPED_TRACE(paths);
        pdf->setNumberOfMonteCarloSimulations(paths);
        ASSERT_EQ(click(pdf, "Simulation", "Simulate"), QStringList());
        const QRegularExpression counted(QString("^\\d+ of %1 paths outside the range, not counted$").arg(paths));
        // The legends are drawn once the window gets to them; a stale one
        // would never count this run's paths, and fails below.
        velorinWaitUntil(
            [&] {
                const QMap<QString, QStringList> shown = shownLegends();
                return shown.size() == 6 && std::all_of(shown.begin(), shown.end(), [&](const QStringList &texts) {
                           return texts.size() == 1 && counted.match(texts.first()).hasMatch();
                       });
            },
            10000);
        const QMap<QString, QStringList> legends = shownLegends();
        EXPECT_EQ(legends.size(), 6);
        for (auto it = legends.constBegin(); it != legends.constEnd(); ++it) {
            EXPECT_EQ(it.value().size(), 1) << it.key().toStdString();
            for (const QString &text : it.value())
                EXPECT_TRUE(counted.match(text).hasMatch()) << it.key().toStdString() << ": " << text.toStdString();
        }
    }
}

} // namespace
