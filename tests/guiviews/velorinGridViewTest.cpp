// The grid view of view layouts: two columns, full screen of one layout and
// back, one-window mode, and the interactive export of the whole grid, each
// driven by clicks on the layouts' side panes and answers to the dialogs.
#include "guiViewsTestSupport.h"
#include "velorinLinkExport.h"
#include "velorinWaitUntil.h"

#include "MessageCapture.h"
#include "velorinGridView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinViewLayout.h"
#include "velorinViewSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

namespace {
// A shown grid view of layouts, each holding a 2-D plot of a sine curve.
class ShownGrid : public ::testing::Test
{
protected:
    // Each test calls this first with its own number of layouts. The widgets must be in the window
    // and the window exposed before a test reads isVisible() or positions, which mean little until
    // then.
    void build(int count)
    {
        grid = new velorinGridView(&window);
        auto *box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(grid);
        for (int i = 0; i < count; ++i) {
            plots.emplace_back(new velorinPlotView);
            curves.emplace_back(new velorinPlotCurve(QString("curve %1").arg(i)));
            QVector<QPointF> samples;
            // 51 samples from x = 0 to x = 5, so the fixed axis scales below hold the whole curve.
            // Adding i shifts each sine by i radians, which makes the plots differ from one
            // another.
            for (int k = 0; k <= 50; ++k)
                samples << QPointF(0.1 * k, std::sin(0.1 * k + i));
            curves.back()->setData(samples);
            curves.back()->setColor(Qt::blue);
            *plots.back() << curves.back().get();
            plots.back()->setTitle(QString("Plot %1").arg(i));
            plots.back()->setAxisScaleX(0.0, 5.0);
            plots.back()->setAxisScaleY(-1.0, 1.0);
            plots.back()->update();
            auto *layout = new velorinViewLayout;
            layout->setView(plots.back().get());
            grid->addViewLayout(layout);
            // A plain pointer that the fixture never deletes, unlike the plots and curves, which
            // it owns.
            layouts << layout;
        }
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
    }

    // isVisible() is also false while a parent is hidden, so the answer counts only once the
    // window is shown.
    QList<bool> visibility() const
    {
        QList<bool> visible;
        for (velorinViewLayout *layout : layouts)
            visible << layout->isVisible();
        return visible;
    }

    // The first argument of every emission in order, so comparing the list checks how often the
    // signal came as well as its values.
    static QList<bool> flags(const QSignalSpy &spy)
    {
        QList<bool> values;
        for (const QList<QVariant> &arguments : spy)
            values << arguments.at(0).toBool();
        return values;
    }

    // The column of each layout, counted from the left by distinct x positions.
    QList<int> columns() const
    {
        QList<int> lefts;
        for (velorinViewLayout *layout : layouts)
            if (!lefts.contains(layout->x()))
                lefts << layout->x();
        // The positions were gathered in layout order; sorted, the index of a position is its
        // column. Layouts at x = 0, 450 and 0 give the positions {0, 450} and the columns {0, 1,
        // 0}.
        std::sort(lefts.begin(), lefts.end());
        QList<int> result;
        for (velorinViewLayout *layout : layouts)
            result << lefts.indexOf(layout->x());
        return result;
    }

    // One hidden pane is enough for false. Each layout must contain a velorinViewSettings, as the
    // pointer found is used unchecked.
    bool settingsVisible() const
    {
        for (velorinViewLayout *layout : layouts)
            if (!layout->findChild<velorinViewSettings *>()->isVisible())
                return false;
        return true;
    }

    // The views go before the layouts that show their widgets.
    void TearDown() override
    {
        // Each plot was handed a bare pointer to its curve, so the plots are destroyed while their
        // curves still exist.
        plots.clear();
        curves.clear();
    }

    // Parent of the grid, which is therefore deleted with it; declared first, it is the last
    // member destroyed.
    QWidget window;
    velorinGridView *grid = nullptr;
    QList<velorinViewLayout *> layouts;
    std::vector<std::unique_ptr<velorinPlotCurve>> curves;
    std::vector<std::unique_ptr<velorinPlotView>> plots;
    // Removed with its contents when the fixture ends; as each test has its own fixture, each
    // starts with an empty folder.
    QTemporaryDir directory;
};
} // namespace

TEST_F(ShownGrid, TwoColumnsTheLastLayoutSpanningItsRow)
{
    build(3);
    EXPECT_EQ(columns(), (QList<int>{0, 1, 0}));
    EXPECT_EQ(layouts.at(0)->y(), layouts.at(1)->y());
    EXPECT_GT(layouts.at(2)->y(), layouts.at(0)->y());
    // QRect::right() is x + width - 1, hence the 1 added. If layout 1 starts at 452 and is 448
    // wide, right() is 899, and a row starting at 0 is 900 wide.
    EXPECT_EQ(layouts.at(2)->width(), layouts.at(1)->geometry().right() - layouts.at(0)->x() + 1);
    EXPECT_EQ(visibility(), (QList<bool>{true, true, true}));
}

TEST_F(ShownGrid, EveryLayoutGoesFullScreenAndBack)
{
    build(3);
    const int areaWidth = grid->width();
    for (int i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE(i);
        QSignalSpy areaData(grid, &velorinGridView::showAreaData);
        clickSidePaneAction(layouts.at(i), "Show fullscreen");
        QList<bool> alone{false, false, false};
        alone[i] = true;
        EXPECT_EQ(visibility(), alone);
        // Going full screen emits false and then true, while restoring emits a single false.
        EXPECT_EQ(flags(areaData), (QList<bool>{false, true}));
        // Visibility changes at once, but the new geometry comes with layout events, which need
        // the event loop to run before the width is read.
        QTest::qWait(20);
        // For a grid 900 wide the bound is 810, out of reach for a layout still confined to one of
        // two columns.
        EXPECT_GT(layouts.at(i)->width(), areaWidth * 9 / 10);

        // Leaves only the emissions of the restore to be compared below.
        areaData.clear();
        clickSidePaneAction(layouts.at(i), "Restore view");
        EXPECT_EQ(visibility(), (QList<bool>{true, true, true}));
        EXPECT_EQ(flags(areaData), (QList<bool>{false}));
    }
}

TEST_F(ShownGrid, OneWindowModeKeepsTheRestoredLayoutAlone)
{
    build(3);
    grid->setOneWindowVisible(true);
    EXPECT_EQ(visibility(), (QList<bool>{true, true, true})); // nothing changes before a switch
    clickSidePaneAction(layouts.at(1), "Show fullscreen");
    clickSidePaneAction(layouts.at(1), "Restore view");
    EXPECT_EQ(visibility(), (QList<bool>{false, true, false}));

    // The market view's direct calls: hide everything but the first, then show all again.
    grid->switchFullScreenView(layouts.at(0), false);
    EXPECT_EQ(visibility(), (QList<bool>{true, false, false}));
    // The mode takes effect at the next switch: the same call that left layout 0 alone now brings
    // all three back.
    grid->setOneWindowVisible(false);
    grid->switchFullScreenView(layouts.at(0), false);
    EXPECT_EQ(visibility(), (QList<bool>{true, true, true}));

    // A layout of another grid changes nothing.
    velorinViewLayout stranger;
    // Created after the switches above, so it records only what the two calls below emit.
    QSignalSpy areaData(grid, &velorinGridView::showAreaData);
    grid->switchFullScreenView(&stranger, true);
    grid->switchFullScreenView(nullptr, true);
    EXPECT_EQ(visibility(), (QList<bool>{true, true, true}));
    EXPECT_TRUE(areaData.isEmpty());
}

TEST_F(ShownGrid, InteractiveExportOfFiveLayoutsInThreeColumns)
{
    build(5);
    QSignalSpy areaData(grid, &velorinGridView::showAreaData);
    QList<int> columnsDuringExport;
    // Starts as true so that the check for false fails if the dialog callback never runs.
    bool settingsDuringExport = true;
    QStringList filters;
    QString caption;
    // Must be in place before exportView() opens the dialog. The callback notes the grid's state
    // while the dialog is open, since the grid has returned to two columns by the time the checks
    // run. The name has no suffix; the chosen filter supplies .png.
    FileDialogAnswer answer(directory.filePath("graphs"), "PNG (*.png)", [&](QFileDialog *dialog) {
        columnsDuringExport = columns();
        settingsDuringExport = settingsVisible();
        filters = dialog->nameFilters();
        caption = dialog->windowTitle();
    });
    grid->exportView();

    EXPECT_EQ(answer.seen(), 1);
    EXPECT_EQ(caption, "Export Graphs");
    ASSERT_GE(filters.size(), 4);
    // Only the three document formats have a fixed place at the head of the list; PNG may stand
    // anywhere in it.
    EXPECT_EQ(filters.mid(0, 3), (QStringList{"PDF Documents (*.pdf)", "SVG Documents (*.svg)",
                                              "Postscript Documents (*.ps)"}));
    EXPECT_TRUE(filters.contains("PNG (*.png)"));
    // Layout i stands in column i % 3, so the fourth and fifth begin a second row.
    EXPECT_EQ(columnsDuringExport, (QList<int>{0, 1, 2, 0, 1}));
    EXPECT_FALSE(settingsDuringExport);
    EXPECT_EQ(flags(areaData), (QList<bool>{true, false}));

    const QImage picture(directory.filePath("graphs.png"));
    ASSERT_FALSE(picture.isNull());
    saveScreenshot(picture, "gridExportFiveLayouts");
    const InkCount ink = countInk(picture);
    // More than one pixel in a hundred must be inked, which a blank picture cannot meet.
    EXPECT_GT(ink.inked, picture.width() * picture.height() / 100);
    EXPECT_GT(ink.shades, 10);

    // Back to two columns with the settings panes.
    QTest::qWait(20);
    EXPECT_EQ(columns(), (QList<int>{0, 1, 0, 1, 0}));
    EXPECT_TRUE(settingsVisible());
}

TEST_F(ShownGrid, ExportNamesFormatsAndFailures)
{
    build(2);
    struct Case
    {
        const char *name;
        const char *filter;
        const char *written; // null: nothing written
        // The name QImageReader uses for the format, so a .jpg file is "jpeg".
        const char *format;
        // Why it is not written, as the log says it; null when it is.
        QString reported;
    };
    // The files pile up in one folder from case to case. A typed suffix wins over the filter:
    // picture.jpg becomes a JPEG under the PNG filter, and run.1 is refused for its suffix "1"
    // instead of becoming run.1.png.
    const Case cases[] = {
        {"graphs", "PNG (*.png)", "graphs.png", "png", QString()},
        {"picture.jpg", "PNG (*.png)", "picture.jpg", "jpeg", QString()},
        {"vector", "SVG Documents (*.svg)", "vector.svg", "svg", QString()},
        {"run.1", "PNG (*.png)", nullptr, nullptr, "no picture can be written for the suffix \"1\""},
        {"", "", nullptr, nullptr, QString()}, // cancelled
    };
    // The path written: a name without a suffix takes the filter's.
    const auto exported = [this](const QString &name) {
        return directory.filePath(name) + (QFileInfo(name).suffix().isEmpty() ? ".png" : "");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = QDir(directory.path()).entryList(QDir::Files);
        MessageBoxRecorder boxes;
        QSignalSpy areaData(grid, &velorinGridView::showAreaData);
        {
            // An empty name is passed on as a null path, which stands for cancelling the dialog.
            FileDialogAnswer answer(*c.name ? directory.filePath(c.name) : QString(), c.filter);
            MessageCapture log(256);
            grid->exportView();
            EXPECT_EQ(answer.seen(), 1);
            if (!c.reported.isNull()) {
                EXPECT_TRUE(MessageCapture::messages().contains("Unable to export the graphs to " + exported(c.name)
                                                                + ": " + c.reported))
                    << MessageCapture::messages().join('\n').toStdString();
            }
        }
        // The same pair comes whether the export succeeds, fails or is cancelled.
        EXPECT_EQ(flags(areaData), (QList<bool>{true, false}));
        QStringList expected = before;
        if (c.written) {
            expected << c.written;
            // entryList() returns names sorted, so the added name has to be put in its place; all
            // names here are lower case, so both orders agree.
            expected.sort();
            // Reading the SVG back relies on Qt's SVG image plugin.
            QImageReader reader(directory.filePath(c.written));
            EXPECT_EQ(reader.format(), QByteArray(c.format));
            EXPECT_FALSE(reader.read().isNull());
        }
        // Comparing the whole listing also catches a leftover file after a refusal or a cancel.
        EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), expected);
        if (!c.reported.isNull()) {
            EXPECT_EQ(boxes.texts, QStringList{"Unable to export the graphs to " + exported(c.name)});
            QString sentence = c.reported + '.';
            // The box splits the log line in two: the path part is its text, and the reason,
            // capitalised and ended with a full stop, its informative text.
            sentence[0] = sentence.at(0).toUpper();
            EXPECT_EQ(boxes.informativeTexts, QStringList{sentence});
        } else
            EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_TRUE(settingsVisible());
    }
}

TEST_F(ShownGrid, PathExportToAnUnwritableFolderIsReported)
{
    build(1);
    for (const char *suffix : {"pdf", "svg", "ps", "png"}) {
        SCOPED_TRACE(suffix);
        // The folder "missing" is never created, so opening the file fails with ENOENT for each of
        // the four formats.
        const QString path = directory.filePath(QString("missing/graphs.") + suffix);
        MessageCapture log(256);
        EXPECT_FALSE(grid->exportView(path));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(MessageCapture::messages().contains("Unable to export the graphs to " + path + ": "
                                                        + qt_error_string(ENOENT)))
            << MessageCapture::messages().join('\n').toStdString();
    }
}

// Graphs exported into a folder behind a link of the user's own: the one
// link question, No by default; No writes nothing, Yes writes where the
// link leads.
TEST_F(ShownGrid, AnExportThroughTheUsersOwnLinkIsAskedAndWrittenOnYes)
{
    build(1);
    velorinExpectLinkExportAskedAndWrittenOnYes(directory.path(),
                                                {{"graphs", "graphs.png", [this](const QString &typed) {
                                                     // Made anew on each call of the lambda, so seen()
                                                     // counts the dialogs of that one export.
                                                     FileDialogAnswer dialog(typed, "PNG (*.png)");
                                                     grid->exportView();
                                                     EXPECT_EQ(dialog.seen(), 1);
                                                 }}});
}
