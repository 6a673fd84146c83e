// The legends of the distribution page as the user reads them on a shown
// window: after each run every entry counts the paths of that run. The plot
// inspector beside a density: the wheel scrolls its panel.
#include "velorinPDFView.h"
#include "velorinPlotView.h"
#include "velorinPlotViewInspectorSettings.h"
#include "velorinSpinBox.h"
#include "velorinViewLayout.h"
#include "velorinViewSettings.h"
#include "velorinViewSidePane.h"
#include "velorinWaitUntil.h"
#include "velorinWindowTestSuite.h"

#include <gtest/gtest.h>

#include <qwt_legend_label.h>
#include <qwt_plot.h>

#include <QAction>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>

namespace {

class DistributionLegend : public velorinWindowTestSuite
{
protected:
    // The texts of the legend entries shown on the page, per density, the
    // lines of an entry broken to fit joined again.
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
                    legends[it.key()] << label->text().text().replace('\n', ' ');
        }
        return legends;
    }

    // Opens the inspector of the density at that place of the page by a
    // click on the settings button beside it; its form once the pane has
    // slid open to its width, or null.
    velorinPlotViewInspectorSettings *openInspector(int place)
    {
        choosePage(pdf);
        return openPlotInspector(pdf->pdfView()->findChildren<velorinViewLayout *>().value(place));
    }
};

// With the inspector open beside every density of a narrow window, each
// legend entry reads whole: broken into lines at its blanks where it would
// not fit, none wider than the legend.
TEST_F(DistributionLegend, EntriesReadWholeWithTheInspectorOpen)
{
    window->resize(1200, 750);
    ASSERT_EQ(openProject(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq")), QStringList());
    for (int place = 0; place < 6; ++place)
        ASSERT_TRUE(openInspector(place)) << place;
    QTest::qWait(200);
    saveScreenshot("legendsWithInspector");
    const QRegularExpression counted("^\\d+ of 200 paths outside the range, not counted$");
    int entries = 0;
    for (jnxAbstractView *view : pdf->pdfView()->views()) {
        SCOPED_TRACE(view->objectName().toStdString());
        auto *plot = qobject_cast<QwtPlot *>(view->widget());
        ASSERT_TRUE(plot);
        for (QwtLegendLabel *label : plot->findChildren<QwtLegendLabel *>()) {
            if (!label->isVisible())
                continue;
            ++entries;
            const QString text = label->text().text();
            EXPECT_TRUE(counted.match(QString(text).replace('\n', ' ')).hasMatch()) << text.toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width()) << text.toStdString();
            EXPECT_GE(label->height(), label->sizeHint().height()) << text.toStdString();
            const QWidget *shown = label->parentWidget()->parentWidget();
            const QRect place(label->mapTo(shown, QPoint(0, 0)), label->size());
            EXPECT_GE(place.left(), 0) << text.toStdString();
            EXPECT_LE(place.right(), shown->width() - 1) << text.toStdString() << ": cut by the legend";
        }
    }
    EXPECT_EQ(entries, 6);
}

// The wheel over a size field of the inspector, which has no focus, scrolls
// the inspector's panel and leaves the field's value as it was.
TEST_F(DistributionLegend, TheWheelOverAnInspectorFieldScrollsThePanel)
{
    window->resize(1200, 750);
    velorinPlotViewInspectorSettings *form = openInspector(0);
    ASSERT_TRUE(form);
    auto *area = form->findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the inspector fits its panel: nothing to scroll";
    QList<velorinSpinBox *> fields;
    const QRect shown = area->viewport()->rect();
    for (velorinSpinBox *field : form->findChildren<velorinSpinBox *>())
        if (field->isVisible() && shown.contains(QRect(field->mapTo(area->viewport(), QPoint(0, 0)), field->size())))
            fields << field;
    ASSERT_FALSE(fields.isEmpty()) << "no size field in view";
    velorinSpinBox *field = fields.first();
    ASSERT_FALSE(field->hasFocus());
    const int value = field->value();
    const int before = bar->value();

    const QPoint at = field->rect().center();
    QWheelEvent wheel(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivered as the window system delivers it: what the field leaves goes to its parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(field, &wheel);
    EXPECT_GT(bar->value(), before) << "the panel did not scroll";
    EXPECT_EQ(field->value(), value) << "the field took the wheel";
    saveScreenshot("inspectorWheel");
}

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
