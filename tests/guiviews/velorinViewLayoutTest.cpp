// The view layout with its settings pane and side pane, driven by clicks on
// the side pane's buttons: settings form picked by the view's class and slid
// open and shut, export reaching the view shown, full-screen requests.
#include "guiViewsTestSupport.h"
#include "velorinWaitUntil.h"

#include "velorinAbstractViewInspectorSettings.h"
#include "velorinChartView.h"
#include "velorinChartViewInspectorSettings.h"
#include "velorinGridView.h"
#include "velorinMultipleViews.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewInspectorSettings.h"
#include "velorinPlotView.h"
#include "velorinPlotViewInspectorSettings.h"
#include "velorinStack.h"
#include "velorinViewLayout.h"
#include "velorinViewSettings.h"
#include "velorinViewSidePane.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// A settings form 150 pixels wide that records the view it is given and its reads.
class RecordingInspector : public velorinAbstractViewInspectorSettings
{
    Q_OBJECT

public:
    explicit RecordingInspector(const char *kind, QWidget *parent) : velorinAbstractViewInspectorSettings(parent), kind(kind)
    {
    }
    void setView(jnxAbstractView *shown) override
    {
        view = shown;
        update();
    }
    QSize sizeHint() const override { return QSize(150, 200); }

    QString kind;
    jnxAbstractView *view = nullptr;
    int reads = 0;

public slots:
    void update() override { ++reads; }
};

velorinAbstractViewInspectorSettings *createPlotForm(QWidget *parent)
{
    return new RecordingInspector("plot", parent);
}

velorinAbstractViewInspectorSettings *createChartForm(QWidget *parent)
{
    return new RecordingInspector("chart", parent);
}

template <typename Form>
velorinAbstractViewInspectorSettings *createProgramForm(QWidget *parent)
{
    return new Form(parent);
}

// A view without a settings form that counts its exports.
class ExportCountingView : public jnxAbstractView
{
    Q_OBJECT

public:
    ExportCountingView() : label(new QWidget) {}
    ~ExportCountingView() override { delete label; }
    QWidget *widget() override { return label; }

    int exports = 0;

public slots:
    void onExport() { ++exports; }

private:
    QPointer<QWidget> label;
};

// A shown view layout whose plot views get the recording form, charts and
// multiple views the chart form, and 3-D views none; the program's forms are
// registered again afterwards.
class ShownViewLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(velorinViewSettings::registerInspector(velorinPlotView::staticMetaObject, createPlotForm));
        ASSERT_TRUE(velorinViewSettings::registerInspector(velorinChartView::staticMetaObject, createChartForm));
        ASSERT_TRUE(velorinViewSettings::registerInspector(velorinPlot3DView::staticMetaObject, nullptr));
        layout = new velorinViewLayout(&window);
        auto *box = new QHBoxLayout(&window);
        box->addWidget(layout);
        window.resize(700, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
    }
    void TearDown() override
    {
        velorinViewSettings::registerInspector(velorinPlotView::staticMetaObject,
                                               createProgramForm<velorinPlotViewInspectorSettings>);
        velorinViewSettings::registerInspector(velorinChartView::staticMetaObject,
                                               createProgramForm<velorinChartViewInspectorSettings>);
        velorinViewSettings::registerInspector(velorinPlot3DView::staticMetaObject,
                                               createProgramForm<velorinPlot3DViewInspectorSettings>);
    }

    velorinViewSettings *settings() const { return layout->findChild<velorinViewSettings *>(); }
    velorinStack *stack() const { return layout->findChild<velorinStack *>(); }
    RecordingInspector *form() const { return qobject_cast<RecordingInspector *>(settings()->currentViewInspector()); }
    // Waits until the one-second slide has brought the form to that width
    // and the pane has followed; false when it has not by the deadline.
    bool slidTo(int stackWidth, int settingsWidth) const
    {
        return velorinWaitUntil(
            [&] { return stack()->width() == stackWidth && settings()->width() == settingsWidth; });
    }

    QWidget window;
    velorinViewLayout *layout = nullptr;
};
} // namespace

TEST(velorinViewSidePane, ActionsTextsAndShape)
{
    velorinViewSidePane pane;
    const QList<QAction *> actions = pane.actions();
    ASSERT_EQ(actions.size(), 4); // settings, export, the spacer's widget action, full screen
    EXPECT_EQ(actions.at(0)->text(), "Setting...");
    EXPECT_EQ(actions.at(0)->toolTip(), "Plot view settings");
    EXPECT_TRUE(actions.at(0)->isCheckable());
    EXPECT_FALSE(actions.at(0)->isChecked());
    EXPECT_EQ(actions.at(1)->text(), "Export...");
    EXPECT_EQ(actions.at(1)->toolTip(), "Export graph");
    EXPECT_FALSE(actions.at(0)->icon().isNull());
    EXPECT_FALSE(actions.at(1)->icon().isNull());
    EXPECT_EQ(actions.at(3)->text(), "Show fullscreen");
    EXPECT_FALSE(actions.at(3)->isCheckable());
    EXPECT_EQ(pane.orientation(), Qt::Vertical);
    EXPECT_EQ(pane.sizeHint(), QSize(30, 100));
    EXPECT_EQ(pane.maximumWidth(), 25);
    EXPECT_FALSE(pane.isMovable());
    EXPECT_FALSE(pane.isFloatable());
    EXPECT_FALSE(pane.fullScreenState());
}

TEST_F(ShownViewLayout, FullScreenActionTogglesAndTravelsToTheLayout)
{
    QSignalSpy requests(layout, &velorinViewLayout::switchFullScreen);
    clickSidePaneAction(layout, "Show fullscreen");
    EXPECT_TRUE(layout->fullScreenState());
    EXPECT_NE(sidePaneAction(layout, "Restore view"), nullptr);
    clickSidePaneAction(layout, "Restore view");
    EXPECT_FALSE(layout->fullScreenState());
    EXPECT_NE(sidePaneAction(layout, "Show fullscreen"), nullptr);

    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).at(0).value<velorinViewLayout *>(), layout);
    EXPECT_TRUE(requests.at(0).at(1).toBool());
    EXPECT_FALSE(requests.at(1).at(1).toBool());
}

TEST_F(ShownViewLayout, SettingsFormIsPickedByTheViewClass)
{
    velorinPlotView plot;
    velorinChartView chart;
    velorinMultipleViews multiple;
    velorinPlot3DView surface;
    ExportCountingView other;
    struct Case
    {
        const char *what;
        jnxAbstractView *view;
        const char *form; // null: no form
    };
    const Case cases[] = {
        {"plot view", &plot, "plot"},
        {"chart view", &chart, "chart"},
        {"multiple views take the chart form", &multiple, "chart"},
        {"3-D view whose form was unregistered", &surface, nullptr},
        {"view of another class", &other, nullptr},
        {"plot view again", &plot, "plot"},
    };
    QPointer<velorinAbstractViewInspectorSettings> previous;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        layout->setView(c.view);
        EXPECT_EQ(layout->view(), c.view);
        EXPECT_TRUE(previous.isNull()); // the former form is destroyed
        if (!c.form) {
            EXPECT_EQ(settings()->currentViewInspector(), nullptr);
            EXPECT_EQ(stack()->count(), 0);
            continue;
        }
        ASSERT_NE(form(), nullptr);
        EXPECT_EQ(form()->kind, c.form);
        EXPECT_EQ(form()->view, c.view);
        EXPECT_EQ(form()->reads, 1);
        EXPECT_EQ(stack()->count(), 1);
        previous = form();
    }

    layout->updateView();
    EXPECT_EQ(form()->reads, 2);
    // The view's widget stands right of the pane.
    EXPECT_TRUE(velorinWaitUntil([&] { return plot.widget()->geometry().left() > settings()->geometry().right(); }));
    EXPECT_GT(plot.widget()->geometry().left(), settings()->geometry().right());
    EXPECT_EQ(layout->objectName(), "frameViewLayout");

    EXPECT_FALSE(velorinViewSettings::registerInspector(velorinMultipleViews::staticMetaObject, createChartForm));
    EXPECT_FALSE(velorinViewSettings::registerInspector(QObject::staticMetaObject, createChartForm));
}

TEST_F(ShownViewLayout, SettingSlidesTheFormOpenAndShut)
{
    velorinPlotView plot;
    layout->setView(&plot);
    EXPECT_EQ(stack()->width(), 0);
    EXPECT_EQ(settings()->width(), 25);

    clickSidePaneAction(layout, "Setting...");
    EXPECT_TRUE(sidePaneAction(layout, "Setting...")->isChecked());
    EXPECT_TRUE(slidTo(160, 185));
    EXPECT_EQ(stack()->width(), 160); // the form's width plus 10
    EXPECT_EQ(settings()->width(), 185);
    EXPECT_TRUE(form()->isVisible());

    // Hidden for an export, shown again with the width it had.
    layout->showSettings(false);
    EXPECT_FALSE(settings()->isVisible());
    layout->showSettings(true);
    QTest::qWait(50);
    EXPECT_TRUE(settings()->isVisible());
    EXPECT_EQ(stack()->width(), 160);

    clickSidePaneAction(layout, "Setting...");
    EXPECT_TRUE(slidTo(0, 25));
    EXPECT_EQ(stack()->width(), 0);
    EXPECT_EQ(settings()->width(), 25);
}

TEST_F(ShownViewLayout, ExportReachesOnlyTheViewShown)
{
    ExportCountingView first;
    ExportCountingView second;
    layout->setView(&first);
    clickSidePaneAction(layout, "Export...");
    EXPECT_EQ(first.exports, 1);

    layout->setView(&second);
    EXPECT_EQ(layout->layout()->indexOf(first.widget()), -1);
    EXPECT_EQ(first.widget()->parentWidget(), nullptr); // back with its view, not drawn over the new one
    EXPECT_EQ(layout->layout()->indexOf(second.widget()), 1);
    clickSidePaneAction(layout, "Export...");
    EXPECT_EQ(first.exports, 1);
    EXPECT_EQ(second.exports, 1);
}

// The program's forms: each view class gets its own, a multiple view the chart
// form, and the opened pane is as wide as the form plus 10 and the side pane.
TEST(velorinViewSettingsForms, ProgramFormsByViewClass)
{
    velorinPlotView plot;
    velorinPlot3DView surface;
    velorinChartView chart;
    velorinMultipleViews multiple;
    struct Case
    {
        const char *what;
        jnxAbstractView *view;
        const char *form;
    };
    const Case cases[] = {
        {"plot view", &plot, "velorinPlotViewInspectorSettings"},
        {"3-D view", &surface, "velorinPlot3DViewInspectorSettings"},
        {"chart view", &chart, "velorinChartViewInspectorSettings"},
        {"multiple views", &multiple, "velorinChartViewInspectorSettings"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto *layout = new velorinViewLayout(&window);
        auto *box = new QHBoxLayout(&window);
        box->addWidget(layout);
        window.resize(900, 500);
        layout->setView(c.view);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
        auto *settings = layout->findChild<velorinViewSettings *>();
        velorinAbstractViewInspectorSettings *form = settings->currentViewInspector();
        ASSERT_NE(form, nullptr);
        EXPECT_STREQ(form->metaObject()->className(), c.form);

        const int formWidth = form->sizeHint().width();
        clickSidePaneAction(layout, "Setting...");
        EXPECT_TRUE(velorinWaitUntil([&] { return settings->width() == 25 + formWidth + 10; }));
        EXPECT_EQ(settings->width(), 25 + formWidth + 10);
        EXPECT_TRUE(form->isVisible());
    }
}

// Charts and multiple views delete their widgets themselves; a cell, or a
// whole grid of cells, destroyed before its view must not delete them as well.
TEST(velorinViewLayoutLifetime, CellDestroyedBeforeItsViewLeavesTheWidgetToTheView)
{
    for (bool chart : {true, false}) {
        SCOPED_TRACE(chart ? "chart view" : "multiple views");
        std::unique_ptr<jnxAbstractView> view;
        if (chart)
            view = std::make_unique<velorinChartView>();
        else
            view = std::make_unique<velorinMultipleViews>();
        auto grid = std::make_unique<velorinGridView>();
        auto *layout = new velorinViewLayout;
        layout->setView(view.get());
        grid->addViewLayout(layout);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get(), velorinWaitDeadlineMs));
        QPointer<QWidget> widget(view->widget());

        grid.reset();
        ASSERT_FALSE(widget.isNull());
        EXPECT_EQ(widget->parentWidget(), nullptr);
        EXPECT_FALSE(widget->isVisible());
        view.reset();
        EXPECT_TRUE(widget.isNull());
    }
}

#include "velorinViewLayoutTest.moc"
