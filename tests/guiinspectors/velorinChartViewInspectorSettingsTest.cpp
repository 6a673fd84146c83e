// The chart form driven as a user meets it, on a single chart and on a
// multiple view of charts shown beside it.
#include "inspectorTestSupport.h"

#include "velorinChartView.h"
#include "velorinChartViewInspectorSettings.h"
#include "velorinGroupBox.h"
#include "velorinMultipleViews.h"
#include "velorinWaitUntil.h"

#include "jnxColorButton.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// The caller owns the chart and has to keep it alive while a form or multiple view uses the plain
// pointer.
std::unique_ptr<velorinChartView> makeChart(const QString &title)
{
    auto chart = std::make_unique<velorinChartView>();
    chart->setTitle(title);
    chart->setData(QVector<double>{3.0, 5.0, 2.0});
    chart->setNames({"base", "peak", "off-peak"});
    return chart;
}

// A shown window: the form left of a view; the views go before the window.
class ChartInspector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = new QHBoxLayout(&window);
        // Adding the form to the layout makes it a child of the window, which deletes it; the
        // tests never do.
        form = new velorinChartViewInspectorSettings;
        layout->addWidget(form);
        window.resize(900, 700);
    }

    void TearDown() override
    {
        // The multiple view goes before the charts whose plain pointers it was given. The form
        // outlives both, so it has to cope with views that are gone. One test also calls this
        // between its cases to start again with no charts.
        multiple.reset();
        charts.clear();
    }

    // Shows one chart beside the form and gives it to the form.
    velorinChartView *showSingleChart()
    {
        charts.push_back(makeChart("Production"));
        layout->addWidget(charts.back()->widget());
        // An ASSERT would not compile here, since it returns without a value from a method that
        // must give the chart back.
        EXPECT_TRUE(showActive(&window));
        form->setView(charts.back().get());
        return charts.back().get();
    }

    // Shows a multiple view of charts with those titles beside the form and gives it to the form.
    void showMultipleView(const QStringList &titles)
    {
        multiple = std::make_unique<velorinMultipleViews>();
        multiple->setTitle("Portfolio");
        for (const QString &title : titles) {
            charts.push_back(makeChart(title));
            multiple->addView(charts.back().get());
        }
        layout->addWidget(multiple->widget());
        EXPECT_TRUE(showActive(&window));
        form->setView(multiple.get());
    }

    // These accessors look the field up again at each call, so rows the form makes later are
    // found, and they give null while the row does not exist.
    QLineEdit *mainTitle() { return field<QLineEdit>(form, "Title", "Main"); }
    QSpinBox *size(const QString &label) { return field<QSpinBox>(form, "Sizes", label); }
    jnxColorButton *color(const QString &label) { return field<jnxColorButton>(form, "Colors", label); }
    QSpinBox *columns() { return field<QSpinBox>(form, "Views", "Columns"); }
    // Rows count from 1 and charts from 0: "Chart 2" belongs to charts[1].
    QLineEdit *chartName(int i) { return field<QLineEdit>(form, "Charts name", "Chart " + QString::number(i)); }

    // Members are destroyed in reverse order, so the window, and the form in it, go last even if
    // TearDown did not empty the views.
    QWidget window;
    QHBoxLayout *layout = nullptr;
    velorinChartViewInspectorSettings *form = nullptr;
    std::vector<std::unique_ptr<velorinChartView>> charts;
    std::unique_ptr<velorinMultipleViews> multiple;
};
} // namespace

TEST_F(ChartInspector, NewFormShowsItsDefaults)
{
    QStringList titles;
    for (velorinGroupBox *box : form->findChildren<velorinGroupBox *>())
        titles << box->title();
    // The comparison covers the order of the boxes as well as their titles.
    EXPECT_EQ(titles, QStringList({"Title", "Sizes", "Charts name", "Colors", "Views"}));
    EXPECT_EQ(size("Title")->value(), 20);
    EXPECT_EQ(size("Chart name")->value(), 17);
    EXPECT_EQ(size("Legend")->value(), 15);
    EXPECT_EQ(columns()->value(), 1);
    EXPECT_EQ(groupBox(form, "Charts name")->numberOfRows(), 0);
    EXPECT_EQ(mainTitle()->width(), 125);
    EXPECT_EQ(form->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // No view is set yet, so there is nothing to write to; the call merely has to return.
    form->updateView();
}

TEST_F(ChartInspector, SingleChartIsShownAndReceivesTheFormOnlyWhenAFieldChanges)
{
    charts.push_back(makeChart("Production"));
    velorinChartView *chart = charts.back().get();
    chart->setTitleSize(24);
    // 30 lies above what the legend size field can show. The form displays 20, but the chart keeps
    // its 30 as long as no field changes.
    chart->setLegendSize(30);
    chart->setBackgroundColor(QColor(10, 20, 30));
    layout->addWidget(chart->widget());
    ASSERT_TRUE(showActive(&window));
    form->setView(chart);

    EXPECT_EQ(mainTitle()->text(), "Production");
    EXPECT_EQ(size("Title")->value(), 24);
    EXPECT_EQ(size("Legend")->value(), 20);
    EXPECT_EQ(color("Background")->color(), QColor(10, 20, 30));
    EXPECT_EQ(chart->legendSize(), 30);

    // One changed field writes the other settings too: the title size goes from 24 to 25, and the
    // legend size drops from 30 to the 20 the form shows.
    clickSpinArrow(size("Title"), 1);
    EXPECT_EQ(chart->titleSize(), 25);
    EXPECT_EQ(chart->legendSize(), 20);

    // Every keystroke in the title applies at once.
    QTest::keyClick(mainTitle(), Qt::Key_End);
    // No Return follows, so the title must arrive through the text change alone.
    QTest::keyClicks(mainTitle(), "s");
    EXPECT_EQ(chart->title(), "Productions");

    // Two clicks down from the 20 shown give 18.
    clickSpinArrow(size("Legend"), -2);
    EXPECT_EQ(chart->legendSize(), 18);
    pickColor(color("Background"), QColor(0, 40, 0));
    EXPECT_EQ(chart->backgroundColor(), QColor(0, 40, 0));
    pickColor(color("Foreground"), QColor(240, 240, 0));
    EXPECT_EQ(chart->foregroundColor(), QColor(240, 240, 0));

    // Columns and chart names have nothing to act on for a single chart.
    clickSpinArrow(columns(), 1);
    EXPECT_EQ(chart->titleSize(), 25);
    // A single chart leaves this box visible with no rows, whereas a multiple view of one chart
    // hides it.
    EXPECT_TRUE(groupBox(form, "Charts name")->isVisible());
    EXPECT_EQ(groupBox(form, "Charts name")->numberOfRows(), 0);
    EXPECT_FALSE(isBlank(saveScreenshot(&window, "chartInspectorSingle")));
}

TEST_F(ChartInspector, RefreshAfterTheChartChangedElsewhereWritesNothingBack)
{
    velorinChartView *chart = showSingleChart();
    chart->setTitle("Second run");
    chart->setTitleSize(33);
    // 9 lies below the field's range and is shown as 10. That the chart still has 9 after the
    // refresh proves that reading the view does not trigger a write.
    chart->setLegendSize(9);
    // Calling by name works only while update is known to the meta-object system, so this line
    // also guards its declaration as a slot or invokable method.
    ASSERT_TRUE(QMetaObject::invokeMethod(form, "update"));
    EXPECT_EQ(mainTitle()->text(), "Second run");
    EXPECT_EQ(size("Title")->value(), 33);
    EXPECT_EQ(size("Legend")->value(), 10);
    EXPECT_EQ(chart->legendSize(), 9);
    EXPECT_EQ(chart->title(), "Second run");
}

TEST_F(ChartInspector, MultipleViewShowsItsTitleBarAndOneRowPerChart)
{
    showMultipleView({"Coal", "Gas", "Wind"});
    charts[0]->setTitleSize(12);
    charts[2]->setTitleSize(22);
    charts[2]->setLegendSize(11);
    multiple->setTitleSize(30);
    // The sizes were changed after the form had been given the view, so it has to read them again.
    form->update();

    EXPECT_EQ(mainTitle()->text(), "Portfolio");
    EXPECT_EQ(size("Title")->value(), 30);
    // The two sizes shown are those given to the third chart, while the first one keeps its 12
    // until a field changes.
    EXPECT_EQ(size("Chart name")->value(), 22);
    EXPECT_EQ(size("Legend")->value(), 11);
    EXPECT_EQ(groupBox(form, "Charts name")->numberOfRows(), 3);
    const QStringList names = {"Coal", "Gas", "Wind"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chartName(i + 1)->text(), names.at(i));
    EXPECT_TRUE(size("Chart name")->isVisible());
    EXPECT_TRUE(groupBox(form, "Views")->isVisible());
    EXPECT_EQ(charts[0]->titleSize(), 12);

    // Any field change gives every chart the chart name size and the legend size.
    clickSpinArrow(size("Chart name"), 1);
    // One click up from 22 gives 23, and this replaces the differing sizes of the charts, the 12
    // of the first included.
    for (const auto &chart : charts) {
        EXPECT_EQ(chart->titleSize(), 23);
        EXPECT_EQ(chart->legendSize(), 11);
    }
    typeText(mainTitle(), "Fleet", false);
    EXPECT_EQ(multiple->title(), "Fleet");
    // The main title belongs to the multiple view alone; the charts keep their own.
    EXPECT_EQ(charts[0]->title(), "Coal");
    pickColor(color("Border"), QColor(200, 0, 0));
    EXPECT_EQ(multiple->borderColor(), QColor(200, 0, 0));
    pickColor(color("Background"), QColor(30, 30, 30));
    EXPECT_EQ(multiple->backgroundColor(), QColor(30, 30, 30));
    // The background, unlike the title, is passed on to the charts as well.
    for (const auto &chart : charts)
        EXPECT_EQ(chart->backgroundColor(), QColor(30, 30, 30));
    EXPECT_FALSE(isBlank(saveScreenshot(&window, "chartInspectorMultiple")));
}

TEST_F(ChartInspector, ChartRowRenamesItsChartOnReturn)
{
    showMultipleView({"Coal", "Gas", "Wind"});
    // The row is committed with Return here; the main title above needs none.
    typeText(chartName(2), "Combined cycle", true);
    EXPECT_EQ(charts[0]->title(), "Coal");
    EXPECT_EQ(charts[1]->title(), "Combined cycle");
    EXPECT_EQ(charts[2]->title(), "Wind");

    // Names chosen in the form survive a refresh that keeps the number of charts.
    charts[1]->setTitle("from the run");
    form->update();
    EXPECT_EQ(charts[1]->title(), "Combined cycle");
}

TEST_F(ChartInspector, ColumnsLayTheChartsOutAtOnce)
{
    showMultipleView({"Coal", "Gas", "Wind"});
    // Heights are taken in window coordinates, so charts can be compared whatever widgets they are
    // nested in.
    auto top = [this](int i) { return charts[i]->widget()->mapTo(&window, QPoint(0, 0)).y(); };
    EXPECT_LT(top(0), top(1));

    clickSpinArrow(columns(), 1);
    // The second column puts charts 0 and 1 side by side and chart 2 below them. The wait leaves
    // the event loop time to carry out the new layout.
    EXPECT_TRUE(velorinWaitUntil([&] { return top(0) == top(1); }));
    // Repeated after the wait so that a failure prints both heights.
    EXPECT_EQ(top(0), top(1));
    EXPECT_LT(top(1), top(2));
}

TEST_F(ChartInspector, MultipleViewOfOneChartHidesTheChartNameControls)
{
    showMultipleView({"Coal"});
    EXPECT_FALSE(groupBox(form, "Charts name")->isVisible());
    EXPECT_FALSE(size("Chart name")->isVisible());
    // The label is checked apart from its field, since hiding a field does not by itself hide the
    // label beside it.
    EXPECT_FALSE(groupBox(form, "Sizes")->labelFromWidget(size("Chart name"))->isVisible());
    EXPECT_FALSE(groupBox(form, "Views")->isVisible());
    EXPECT_TRUE(size("Legend")->isVisible());
}

TEST_F(ChartInspector, ChartCountDroppingWhileAHiddenRowHasTheFocusRenamesNothing)
{
    struct Case
    {
        const char *what;
        int kept;
    };
    // Going down to two charts hides the third row; going down to one also hides the whole box of
    // names, as the test above shows.
    for (const Case c : {Case{"three to two", 2}, Case{"three to one", 1}}) {
        SCOPED_TRACE(c.what);
        // Without this the second case would add its three charts behind those kept by the first.
        TearDown();
        showMultipleView({"Coal", "Gas", "Wind"});
        QLineEdit *third = chartName(3);
        // Without Return the edit stays pending, and losing the focus is what will finish it.
        typeText(third, "Renamed", false);
        ASSERT_TRUE(third->hasFocus());
        QSignalSpy finished(third, &QLineEdit::editingFinished);

        // Destroys charts from the end, so the focused third row no longer has a chart when the
        // form is refreshed.
        charts.resize(c.kept);
        form->update();

        // Hiding the focused row takes its focus and emits editingFinished in the middle of the
        // refresh. The count shows that this really happened, and the titles below that it renamed
        // no remaining chart.
        EXPECT_GE(finished.count(), 1);
        EXPECT_FALSE(third->isVisible());
        ASSERT_EQ(multiple->views().size(), c.kept);
        EXPECT_EQ(charts[0]->title(), "Coal");
        // In the second case charts[1] no longer exists.
        if (c.kept > 1) {
            EXPECT_EQ(charts[1]->title(), "Gas");
        }
    }
}

TEST_F(ChartInspector, ViewsDestroyedBeforeTheFormAreNoLongerTouched)
{
    showMultipleView({"Coal", "Gas", "Wind"});
    multiple.reset();
    charts.clear();
    // The fields are still there and still send their signals, but the form must not follow a
    // pointer to the views just destroyed.
    typeText(mainTitle(), "after the views", false);
    typeText(chartName(1), "renamed", true);
    clickSpinArrow(size("Legend"), 1);
    clickSpinArrow(columns(), 1);
    form->update();
    // With no view to read from, the refresh leaves the typed texts alone.
    EXPECT_EQ(mainTitle()->text(), "after the views");
    EXPECT_EQ(chartName(1)->text(), "renamed");

    // The same form takes a new target and loses it again, this time a chart shown directly.
    showSingleChart();
    charts.clear();
    clickSpinArrow(size("Title"), 1);
    typeText(mainTitle(), "after the chart", false);
    form->update();
    EXPECT_EQ(mainTitle()->text(), "after the chart");
}
