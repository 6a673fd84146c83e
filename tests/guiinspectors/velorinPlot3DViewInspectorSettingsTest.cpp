// The 3-D form driven as a user meets it, beside a surface drawn with OpenGL
// (run under Xvfb).
#include "inspectorTestSupport.h"

#include "velorinChartView.h"
#include "velorinChartViewInspectorSettings.h"
#include "velorinCheckBoxGroup.h"
#include "velorinGroupBox.h"
#include "velorinMultipleViews.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewInspectorSettings.h"
#include "velorinPlotView.h"
#include "velorinViewLayout.h"
#include "velorinViewSettings.h"

#include "jnxColorButton.h"
#include "jnxContainerVector.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {
// A shown window: the form left of the surface z = x^2 - y^2 over [-1, 1]^2.
class Plot3DInspector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 21 points from -1 to 1 in steps of 0.1 on both axes.
        for (int i = 0; i <= 20; ++i) {
            x << -1.0 + 0.1 * i;
            y << -1.0 + 0.1 * i;
        }
        // x runs fastest, so the value for (i, j) is at j * 21 + i. For i = 0 and j = 10 that is
        // position 210, with 1 - 0 = 1.
        for (int j = 0; j <= 20; ++j)
            for (int i = 0; i <= 20; ++i)
                z << x.at(i) * x.at(i) - y.at(j) * y.at(j);

        auto *layout = new QHBoxLayout(&window);
        form = new velorinPlot3DViewInspectorSettings;
        layout->addWidget(form);
        view = std::make_unique<velorinPlot3DView>(&window);
        layout->addWidget(view->widget());
        window.resize(900, 600);
        // A failure here ends SetUp, and the test body is then skipped.
        ASSERT_TRUE(showActive(&window));
        view->setData(&x, &y, &z);
        view->setTitle("Saddle");
        view->setAxisTitleX("emission");
        view->setAxisTitleY("spot");
        view->setAxisTitleZ("value");
        view->setLegendTitle("level");
        view->update();
    }

    QLineEdit *title(const QString &label) { return field<QLineEdit>(form, "Titles", label); }
    QSpinBox *size(const QString &label) { return field<QSpinBox>(form, "Sizes", label); }
    // Both boxes name their row "State", so the box title tells them apart. Id 1 stands for shown
    // and 0 for hidden, as the tests below check.
    velorinCheckBoxGroup *state(const QString &box) { return field<velorinCheckBoxGroup>(form, box, "State"); }
    jnxColorButton *color(const QString &label) { return field<jnxColorButton>(form, "Colors", label); }
    // Found by its type and not by a row label; the Legend box counts its State row alone.
    QComboBox *orientation() { return form->findChild<QComboBox *>(); }

    // The view is given the addresses of these vectors. They are declared before it and are
    // therefore destroyed after it.
    jnxContainerVector<double> x, y, z;
    QWidget window;
    velorinPlot3DViewInspectorSettings *form = nullptr;
    std::unique_ptr<velorinPlot3DView> view;
};
} // namespace

TEST_F(Plot3DInspector, NewFormShowsItsDefaultsAndNoOrientation)
{
    QStringList titles;
    for (velorinGroupBox *box : form->findChildren<velorinGroupBox *>())
        titles << box->title();
    EXPECT_EQ(titles, QStringList({"Titles", "Sizes", "Box", "Legend", "Colors"}));
    EXPECT_EQ(size("Title")->value(), 20);
    EXPECT_EQ(size("Axes title")->value(), 15);
    EXPECT_EQ(size("Legend")->value(), 20);
    EXPECT_EQ(state("Box")->checkedId(), 0);
    EXPECT_EQ(state("Legend")->checkedId(), 1);
    EXPECT_EQ(groupBox(form, "Legend")->numberOfRows(), 1);
    for (const QString &label : QStringList({"Main", "X-axis", "Y-axis", "Z-axis", "Legend"})) {
        SCOPED_TRACE(label.toStdString());
        ASSERT_NE(title(label), nullptr);
        EXPECT_EQ(title(label)->width(), 125);
        // The mask leaves the vertical part of the alignment out of the comparison.
        EXPECT_EQ(title(label)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    ASSERT_NE(orientation(), nullptr);
    EXPECT_EQ(orientation()->count(), 2);
    EXPECT_EQ(orientation()->itemText(0), "BottomRight");
    // The window is already shown, so the combo box itself, or something that holds it, must be
    // hidden.
    EXPECT_FALSE(orientation()->isVisible());

    // Nothing to write to before a view is set.
    form->updateView();
    // The title set in SetUp is still there, although the form's own title field was never filled
    // from this view.
    EXPECT_EQ(view->title(), "Saddle");
}

TEST_F(Plot3DInspector, SetViewShowsTheViewAndWritesNothingBack)
{
    // Above the field's upper end: the form shows 25 while the view keeps 30 until something is
    // written.
    view->setTitleSize(30);
    view->setAxisTitleSize(9);
    view->setLegendSize(12);
    view->setBoxVisible(true);
    view->setLegendVisible(false);
    view->setLegendOrientation(velorinPlot3DView::LegendHorizontal);
    view->setBackgroundColor(QColor(10, 10, 40));
    view->setForegroundColor(QColor(230, 230, 230));

    form->setView(view.get());

    EXPECT_EQ(title("Main")->text(), "Saddle");
    EXPECT_EQ(title("X-axis")->text(), "emission");
    EXPECT_EQ(title("Y-axis")->text(), "spot");
    EXPECT_EQ(title("Z-axis")->text(), "value");
    EXPECT_EQ(title("Legend")->text(), "level");
    EXPECT_EQ(size("Title")->value(), 25);
    EXPECT_EQ(size("Axes title")->value(), 9);
    EXPECT_EQ(size("Legend")->value(), 12);
    EXPECT_EQ(state("Box")->checkedId(), 1);
    EXPECT_EQ(state("Legend")->checkedId(), 0);
    // LegendHorizontal corresponds to the second item, and the hidden combo box still carries the
    // value.
    EXPECT_EQ(orientation()->currentIndex(), 1);
    EXPECT_EQ(color("Background")->color(), QColor(10, 10, 40));
    EXPECT_EQ(color("Foreground")->color(), QColor(230, 230, 230));
    EXPECT_EQ(view->titleSize(), 30);

    // The next change writes all thirteen settings, the clamped size among them.
    clickSpinArrow(size("Legend"), 1);
    EXPECT_EQ(view->legendSize(), 13);
    EXPECT_EQ(view->titleSize(), 25);
    // The orientation and the hidden legend make the round trip unchanged, though the user touched
    // neither.
    EXPECT_EQ(view->legendOrientation(), 1);
    EXPECT_FALSE(view->isLegendVisible());
    EXPECT_EQ(view->title(), "Saddle");
    EXPECT_FALSE(isBlank(saveScreenshot(&window, "plot3DInspector")));
}

TEST_F(Plot3DInspector, EachFieldChangedByTheUserReachesTheSurface)
{
    form->setView(view.get());
    // Read after setView, when the field shows the view's size; three clicks up must then give
    // this value plus 3.
    const int legendSize = size("Legend")->value();
    struct Case
    {
        const char *what;
        std::function<void()> act;
        std::function<bool()> reached;
    };
    // The cases share one form and build on each other, so their order matters. Box and legend are
    // each switched one way and then back, which makes the second click a real change whatever
    // state the view started in.
    const std::vector<Case> cases = {
        {"main title", [&] { typeText(title("Main"), "Value function", true); },
         [&] { return view->title() == "Value function"; }},
        {"x title", [&] { typeText(title("X-axis"), "E", true); }, [&] { return view->axisTitleX() == "E"; }},
        {"y title", [&] { typeText(title("Y-axis"), "S", true); }, [&] { return view->axisTitleY() == "S"; }},
        {"z title", [&] { typeText(title("Z-axis"), "V", true); }, [&] { return view->axisTitleZ() == "V"; }},
        {"legend title", [&] { typeText(title("Legend"), "utility", true); },
         [&] { return view->legendTitle() == "utility"; }},
        {"title size", [&] { typeSpinValue(size("Title"), 16); }, [&] { return view->titleSize() == 16; }},
        {"axes title size", [&] { typeSpinValue(size("Axes title"), 11); },
         [&] { return view->axisTitleSize() == 11; }},
        {"legend size", [&] { clickSpinArrow(size("Legend"), 3); }, [&] { return view->legendSize() == legendSize + 3; }},
        {"box shown", [&] { clickCheckBox(state("Box"), 1); }, [&] { return view->isBoxVisible(); }},
        {"box hidden", [&] { clickCheckBox(state("Box"), 0); }, [&] { return !view->isBoxVisible(); }},
        {"legend hidden", [&] { clickCheckBox(state("Legend"), 0); }, [&] { return !view->isLegendVisible(); }},
        {"legend shown", [&] { clickCheckBox(state("Legend"), 1); }, [&] { return view->isLegendVisible(); }},
        {"background", [&] { pickColor(color("Background"), QColor(0, 32, 0)); },
         [&] { return view->backgroundColor() == QColor(0, 32, 0); }},
        {"foreground", [&] { pickColor(color("Foreground"), QColor(255, 200, 0)); },
         [&] { return view->foregroundColor() == QColor(255, 200, 0); }},
    };
    for (const Case &c : cases) {
        // Names the case in a failure message, since all of them fail on the same line below.
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_TRUE(c.reached());
    }
    // Each later change wrote the whole form again, so the first title and size would be lost here
    // if the form held stale values.
    EXPECT_EQ(view->title(), "Value function");
    EXPECT_EQ(view->titleSize(), 16);
    EXPECT_EQ(view->legendOrientation(), 0);
    EXPECT_FALSE(isBlank(saveScreenshot(&window, "plot3DInspectorEdited")));
}

TEST_F(Plot3DInspector, TitlesApplyOnReturnOnlyAndThenTakeEveryUnfinishedEdit)
{
    form->setView(view.get());
    typeText(title("Z-axis"), "unfinished", false);
    // Clicking into this field takes the focus from the Z-axis field. Neither leaving a field nor
    // typing in one is enough to reach the view.
    typeText(title("Main"), "typed", false);
    EXPECT_EQ(view->title(), "Saddle");
    EXPECT_EQ(view->axisTitleZ(), "value");

    // A change of any other kind writes all fields, so both pending titles go along with the box
    // state.
    clickCheckBox(state("Box"), 1);
    EXPECT_EQ(view->title(), "typed");
    EXPECT_EQ(view->axisTitleZ(), "unfinished");
}

TEST_F(Plot3DInspector, RefreshAfterTheViewChangedElsewhereWritesNothingBack)
{
    form->setView(view.get());
    view->setTitle("Second run");
    // Outside the range of the field, which shows 25. The view still having 40 at the end proves
    // that the refresh wrote nothing.
    view->setLegendSize(40);
    view->setBoxVisible(false);
    ASSERT_TRUE(QMetaObject::invokeMethod(form, "update"));
    EXPECT_EQ(title("Main")->text(), "Second run");
    EXPECT_EQ(size("Legend")->value(), 25);
    // Checked in the form and in the view, because a write-back of the old state would show in
    // either.
    EXPECT_EQ(state("Box")->checkedId(), 0);
    EXPECT_FALSE(view->isBoxVisible());
    EXPECT_EQ(view->legendSize(), 40);
    EXPECT_EQ(view->title(), "Second run");
}

TEST_F(Plot3DInspector, AViewOfAnotherClassLeavesTheFormWithoutTarget)
{
    form->setView(view.get());
    // The state is read first so that the click below picks the other box: 1 - 0 = 1, or 1 - 1 =
    // 0. It is a change in both cases.
    const int box = state("Box")->checkedId();
    velorinPlotView plot;
    // The form also lets go of the surface it had, so the edits below must reach neither the old
    // view nor the new one.
    form->setView(&plot);
    clickCheckBox(state("Box"), 1 - box);
    typeText(title("Main"), "ignored", true);
    EXPECT_EQ(view->title(), "Saddle");
    EXPECT_EQ(view->isBoxVisible(), box == 1);
    // The plot was never given a title, so any text here would have come from the form.
    EXPECT_EQ(plot.title(), "");
}

TEST(velorinViewSettingsForms, LayoutGivesEachFormItsViewAndRefreshesIt)
{
    jnxContainerVector<double> x, y, z;
    x << 0.0 << 1.0;
    y << 0.0 << 1.0;
    // Four values for the 2 by 2 grid, x running fastest: z = x + y gives 0, 1, 1, 2.
    z << 0.0 << 1.0 << 1.0 << 2.0;
    velorinPlotView plot;
    plot.setTitle("Prices");
    velorinPlot3DView surface;
    surface.setData(&x, &y, &z);
    surface.setTitle("Value");
    velorinChartView chart;
    chart.setTitle("Shares");
    velorinChartView coal, gas;
    coal.setTitle("Coal");
    gas.setTitle("Gas");
    velorinMultipleViews multiple;
    multiple.setTitle("Fleet");
    multiple.addView(&coal);
    multiple.addView(&gas);
    jnxAbstractView other;

    // Declared after the views, so at the end of the test the window goes first and its forms with
    // it, while the views still exist.
    QWidget window;
    auto *layout = new velorinViewLayout(&window);
    (new QHBoxLayout(&window))->addWidget(layout);
    window.resize(900, 600);
    ASSERT_TRUE(showActive(&window));
    // The settings panel is made by the layout and found among its children; the test does not own
    // it.
    velorinViewSettings *settings = layout->findChild<velorinViewSettings *>();
    ASSERT_NE(settings, nullptr);

    struct Case
    {
        const char *what;
        jnxAbstractView *view;
        const char *form; // null: no form
        const char *title;
    };
    const Case cases[] = {
        {"plot view", &plot, "velorinPlotViewInspectorSettings", "Prices"},
        {"3-D view", &surface, "velorinPlot3DViewInspectorSettings", "Value"},
        {"chart view", &chart, "velorinChartViewInspectorSettings", "Shares"},
        {"multiple views", &multiple, "velorinChartViewInspectorSettings", "Fleet"},
        {"view of another class", &other, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The layout chooses the form by the class of the view. A chart and a multiple view get
        // the same form class.
        layout->setView(c.view);
        velorinAbstractViewInspectorSettings *form = settings->currentViewInspector();
        // A view without a form must give null, and not leave the form of the case before it
        // current.
        if (!c.form) {
            EXPECT_EQ(form, nullptr);
            continue;
        }
        ASSERT_NE(form, nullptr);
        EXPECT_STREQ(form->metaObject()->className(), c.form);
        // The chart form calls its first box "Title", the two plot forms call theirs "Titles".
        const QString box = form->metaObject()->className() == QByteArray("velorinChartViewInspectorSettings")
                                ? "Title"
                                : "Titles";
        EXPECT_EQ(field<QLineEdit>(form, box, "Main")->text(), c.title);
    }

    // The loop ended with the view that has no form, so the multiple view has to be set again
    // before its form can be asked for.
    layout->setView(&multiple);
    auto *chartForm = qobject_cast<velorinChartViewInspectorSettings *>(settings->currentViewInspector());
    ASSERT_NE(chartForm, nullptr);
    // gas was added second and so fills row 2.
    EXPECT_EQ(field<QLineEdit>(chartForm, "Charts name", "Chart 2")->text(), "Gas");

    // A refresh of the layout reads the view again.
    multiple.setTitle("Fleet, second run");
    // The form pointer taken above is used again: the refresh updates the form in place.
    layout->updateView();
    EXPECT_EQ(field<QLineEdit>(chartForm, "Title", "Main")->text(), "Fleet, second run");
}
