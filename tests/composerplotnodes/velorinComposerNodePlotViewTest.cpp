#include "ComposerNodeTestSupport.h"
#include "MessageCapture.h"

#include <velorinComposerNodePlotCurves.h>
#include <velorinComposerNodePlotHistogram.h>
#include <velorinComposerNodePlotView.h>

#include <jnxAbstractViewFactory.h>
#include <velorinPlotCurve.h>
#include <velorinPlotView.h>

#include <qwt_plot.h>
#include <qwt_scale_div.h>

#include <iterator>
#include <memory>
#include <vector>

namespace {

// A plot view filed in the view factory under a name, as a tab files its own.
class PlotViewNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        velorinPlotView::registered();
        view.reset(static_cast<velorinPlotView *>(
            jnxAbstractViewFactory::instance()->create("velorinPlotView", "plotViewNodeTest")));
        ASSERT_TRUE(view);
    }
    void TearDown() override { jnxAbstractViewFactory::instance()->remove("plotViewNodeTest"); }

    QwtInterval scaleX() const
    {
        auto *plot = qobject_cast<QwtPlot *>(view->widget());
        return plot->axisScaleDiv(QwtPlot::xBottom).interval().normalized();
    }

    std::unique_ptr<velorinPlotView> view;
    velorinComposerNodePlotView node;
    Source<QString> name{"plotViewNodeTest"};
};

TEST_F(PlotViewNodeTest, Identity)
{
    EXPECT_EQ(node.type(), "velorinPlotView");
    EXPECT_EQ(node.titleHint(), "Plot view");
    EXPECT_TRUE(node.isAbstractView());
    EXPECT_EQ(node.abstractViewType(), "velorinPlotView");
    EXPECT_EQ(node.inputLabelHint(4), "Curves");
    EXPECT_EQ(node.outputLabelHint(0), "View");
    EXPECT_STREQ(node.metaObject()->className(), "velorinComposerNodePlotView");
    EXPECT_EQ(node.qt_metacast("jnxComposerNodeLeafView"), static_cast<jnxComposerNodeLeafView *>(&node));
}

TEST_F(PlotViewNodeTest, MissingInputsAndView)
{
    MessageCapture capture;
    Source<QString> title("T");
    link(node, 5, name);
    link(node, 0, title);
    node.run();
    EXPECT_EQ(capture.messages(), QStringList{"no curve or histogram specified in PlotView node!"});
    EXPECT_TRUE(view->title().isEmpty());

    capture.messages().clear();
    velorinComposerNodePlotView other;
    velorinComposerNodePlotCurves curves;
    Source<QString> unknown("nobodyHasThisName");
    link(other, 4, curves, 0);
    link(other, 5, unknown);
    other.run();
    EXPECT_EQ(capture.messages(), QStringList{"no implementation specified in PlotView node!"});
    EXPECT_EQ(output<jnxAbstractView>(other), nullptr);
}

// A run that draws nothing (its curve list empty) leaves the axis titles of
// the empty view: they name nothing shown, and an emptied view must not
// bring them back.
TEST_F(PlotViewNodeTest, AxisTitlesOnlyWithSomethingDrawn)
{
    view->setAxisTitleX("empty x");
    Source<velorinPlotCurves> none;
    Source<QString> xTitle("Emission"), yTitle("Spot");
    link(node, 1, xTitle);
    link(node, 2, yTitle);
    link(node, 4, none);
    link(node, 5, name);
    node.run();
    EXPECT_TRUE(view->plotCurveList().isEmpty());
    EXPECT_EQ(view->axisTitleX(), "empty x");
    EXPECT_EQ(view->axisTitleY(), "");
    view->clearToEmpty();
    EXPECT_EQ(view->axisTitleX(), "empty x");
    EXPECT_EQ(view->axisTitleY(), "");
}

// Two curve lists in link order; the x scale spans all curves; a named view is never cleared.
TEST_F(PlotViewNodeTest, CurvesScalesAndNamedView)
{
    velorinComposerNodePlotCurves first, second;
    Source<QVector<double> > x1(QVector<double>{0, 1}), y1(QVector<double>{0, 1});
    Source<QVector<double> > x2(QVector<double>{-3, 7}), y2(QVector<double>{2, 3});
    link(first, 1, x1);
    link(first, 2, y1);
    link(second, 1, x2);
    link(second, 2, y2);
    first.run();
    second.run();
    link(node, 4, first, 0);
    link(node, 4, second, 0);
    link(node, 5, name);
    Source<QString> title("Prices"), xTitle("t"), yTitle("p");
    link(node, 0, title);
    link(node, 1, xTitle);
    link(node, 2, yTitle);
    node.run();
    const QList<velorinPlotCurve *> shown = view->plotCurveList();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0), output<velorinPlotCurves>(first)->first());
    EXPECT_EQ(shown.at(1), output<velorinPlotCurves>(second)->first());
    EXPECT_EQ(scaleX(), QwtInterval(-3, 7));
    EXPECT_EQ(view->title(), "Prices");
    EXPECT_EQ(view->axisTitleX(), "t");
    EXPECT_EQ(view->axisTitleY(), "p");
    EXPECT_EQ(output<jnxAbstractView>(node), view.get());
    node.run();
    EXPECT_EQ(view->plotCurveList().size(), 4);
}

// Each curve keeps a colour given that is no panel colour (one a document
// stores), the same for two curves too; a panel colour is kept while no
// curve before has it, else the curve takes the first free one (the panel
// starts blue, red, green). A curve keeping its own colour takes no panel
// colour from the curves after it.
TEST_F(PlotViewNodeTest, CurvesKeepTheColoursGivenOutsideThePanel)
{
    const struct
    {
        const char *given;
        const char *drawn;
    } cases[] = {
        {"#0000ff", "#0000ff"}, {"#0000ff", "#ff0000"}, {"#000000", "#000000"},
        {"#000061", "#000061"}, {"#0000c2", "#0000c2"}, {"#000061", "#000061"}, {"#00ff00", "#00ff00"},
    };
    std::vector<std::unique_ptr<velorinPlotCurve>> owned;
    Source<velorinPlotCurves> curves;
    for (const auto &c : cases) {
        owned.push_back(std::make_unique<velorinPlotCurve>(QString(c.given)));
        owned.back()->setColor(QColor(c.given));
        curves.value << owned.back().get();
    }
    link(node, 4, curves);
    link(node, 5, name);
    node.run();
    const QList<velorinPlotCurve *> shown = view->plotCurveList();
    ASSERT_EQ(shown.size(), int(std::size(cases)));
    for (int k = 0; k < shown.size(); ++k)
        EXPECT_EQ(shown.at(k)->color().name().toStdString(), cases[k].drawn) << "curve " << k;
}

TEST_F(PlotViewNodeTest, UnnamedViewIsClearedAndOnePointSetsNoScale)
{
    // Without a name the view comes from the implementation; choose one through the node.
    node.setImplementation("velorinPlotView");
    velorinComposerNodePlotCurves curves;
    Source<QVector<double> > x(QVector<double>{2, 2}), y(QVector<double>{0, 1});
    link(curves, 1, x);
    link(curves, 2, y);
    curves.run();
    link(node, 4, curves, 0);
    node.run();
    auto *own = qobject_cast<velorinPlotView *>(output<jnxAbstractView>(node));
    ASSERT_TRUE(own);
    own->setAxisScaleX(QwtInterval(10, 20));
    node.run();
    EXPECT_EQ(own->plotCurveList().size(), 1);
    auto *plot = qobject_cast<QwtPlot *>(own->widget());
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::xBottom).interval().normalized(), QwtInterval(10, 20));
}

TEST_F(PlotViewNodeTest, HistogramTicksAndFirstViewKept)
{
    velorinComposerNodePlotHistogram histogram;
    QVector<double> xs, ys;
    for (int i = 0; i < 12; ++i) {
        xs.append(i);
        ys.append(i * i);
    }
    Source<QVector<double> > x(xs), y(ys);
    link(histogram, 0, x);
    link(histogram, 1, y);
    histogram.run();
    link(node, 3, histogram, 0);
    link(node, 5, name);
    node.run();
    auto *plot = qobject_cast<QwtPlot *>(view->widget());
    EXPECT_EQ(plot->axisMaxMinor(QwtPlot::xBottom), 0);
    EXPECT_EQ(plot->axisMaxMajor(QwtPlot::xBottom), 12);
    EXPECT_EQ(scaleX(), QwtInterval(-0.5, 11.5));

    std::unique_ptr<jnxAbstractView> other(jnxAbstractViewFactory::instance()->create("velorinPlotView", "otherPlot"));
    name.value = "otherPlot";
    node.run();
    EXPECT_EQ(output<jnxAbstractView>(node), view.get());
    jnxAbstractViewFactory::instance()->remove("otherPlot");
}

} // namespace
