/*
 * Checks the chart view's data side without painting: how update() turns values, names and colours
 * into pieces, how values become text, and how the view registers with the factory. The setters
 * store what they are given, and update() derives the pieces from it. The tests therefore compare
 * the getters with the input and the private pieces with the derived result.
 */
#include "velorinChartView.h"
#include "velorinChartViewPrivate.h"
#include "velorinColorMap.h"

#include "jnxAbstractViewFactory.h"

#include <gtest/gtest.h>

#include <QMetaMethod>

#include <memory>

namespace {
velorinChartViewPrivate *privateOf(velorinChartView &view)
{
    return static_cast<velorinChartViewPrivate *>(view.widget());
}
} // namespace

TEST(ChartView, PiecesFromValues)
{
    struct Case
    {
        QVector<double> values;
        QVector<double> percentages;
        QVector<double> rounded;
    };
    // In the third last row's successor, the values add up to 0.12623..., so the first share is
    // 99.02 percent and rounds to 99. In the last row -0.125 lies below both thresholds and is
    // rounded to eight decimals, which leaves it unchanged, while 1.125 becomes 1.13.
    const QVector<Case> cases = {
        {{2, 6}, {25, 75}, {2, 6}},
        // Percentages are never corrected to sum to 100.
        {{1, 2, 3}, {16.7, 33.3, 50}, {1, 2, 3}},
        // A total of 0 counts as 1.
        {{0, 0}, {0, 0}, {0, 0}},
        // Two decimals from 0.01 up, five from 0.00001, eight below; halves away from zero.
        {{0.125, 0.0012345678, 0.000001234567891}, {99, 1, 0}, {0.13, 0.00123, 0.00000123}},
        {{-0.125, 1.125}, {-12.5, 112.5}, {-0.125, 1.13}},
    };
    for (const Case &c : cases) {
        velorinChartView view;
        view.setData(c.values);
        view.update();
        const auto &pieces = privateOf(view)->pieces;
        ASSERT_EQ(pieces.size(), c.values.size());
        for (int i = 0; i < pieces.size(); ++i) {
            EXPECT_DOUBLE_EQ(pieces[i].percentage, c.percentages[i]) << "value " << c.values[i];
            EXPECT_DOUBLE_EQ(pieces[i].value, c.rounded[i]) << "value " << c.values[i];
        }
    }
}

TEST(ChartView, AutomaticNamesAndColoursFillWhatIsMissing)
{
    velorinChartView view;
    view.setData(QVector<double>{2, 6});
    view.update();
    // Comparing with a second call works because randomColors() with false gives the same list for
    // the same count.
    const QStringList panel = velorinColorMap::randomColors(2, false);
    // A reference to the live list: after the second update() below it shows the new pieces.
    const auto &pieces = privateOf(view)->pieces;
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].name, "Data1");
    EXPECT_EQ(pieces[1].name, "Data2");
    EXPECT_EQ(pieces[0].color, QColor(panel[0]));
    EXPECT_EQ(pieces[1].color, QColor(panel[1]));
    // The getters return what was set, not what update() made up.
    EXPECT_TRUE(view.names().isEmpty());
    EXPECT_TRUE(view.colors().isEmpty());

    // Lists shorter than the values are completed the same way.
    view.setData(QVector<double>{1, 1, 2});
    view.setNames({"Coal"});
    view.setColors({"#123456", "#654321"});
    view.update();
    EXPECT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].name, "Coal");
    EXPECT_EQ(pieces[2].name, "Data3");
    EXPECT_EQ(pieces[1].color, QColor("#654321"));
    // Missing entries are filled by position, so the third piece takes the third automatic colour,
    // not the first, just as its name is Data3.
    EXPECT_EQ(pieces[2].color, QColor(velorinColorMap::randomColors(3, false)[2]));
}

// update() leaves the pieces alone when there are no values, so the chart keeps its last pieces
// even though data() is already empty. clear() does not drop them either.
TEST(ChartView, EmptyDataKeepsThePreviousPieces)
{
    velorinChartView view;
    view.setData(QVector<double>{1, 3});
    view.update();
    view.setData(QVector<double>());
    view.update();
    EXPECT_EQ(privateOf(view)->pieces.size(), 2);
    view.clear();
    EXPECT_EQ(privateOf(view)->pieces.size(), 2);
    EXPECT_EQ(view.data(), QVector<double>());
}

// Text that is no number becomes 0 and keeps its place in the list. Values are written with as
// many digits as they need to read back exactly, 16 for a third, rather than a fixed number of
// decimals.
TEST(ChartView, DataAsStrings)
{
    velorinChartView view;
    view.setData(QStringList{"1.5", "abc"});
    EXPECT_EQ(view.data(), (QVector<double>{1.5, 0}));

    view.setData(QVector<double>{1.0 / 3, 1234567.0, 0.00001});
    EXPECT_EQ(view.dataStringList(), (QStringList{"0.3333333333333333", "1234567", "1e-05"}));
    // Each string reads back to its value.
    view.setData(view.dataStringList());
    EXPECT_EQ(view.data(), (QVector<double>{1.0 / 3, 1234567.0, 0.00001}));
}

// Values are in megawatts. From 0.01 up they stay so; from 0.00001 they are multiplied by 1000,
// giving 5 KW for 0.005; anything smaller is multiplied by a million. Negative values fall into
// that last case, and -3000000 has too many digits for the default precision, hence the exponent.
TEST(ChartView, ValueTexts)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {12.5, "12.5 MW"}, {0.01, "0.01 MW"}, {0.005, "5 KW"}, {0.00001, "0.01 KW"},
        {0.000002, "2 W"}, {0, "0 W"},     {-3, "-3e+06 W"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(velorinChartPiece("p", Qt::red, 0, c.value).valueText(), c.text) << c.value;
}

TEST(ChartView, SettingsAndColours)
{
    velorinChartView view;
    EXPECT_EQ(view.titleSize(), 24);
    EXPECT_EQ(view.legendSize(), 12);
    EXPECT_EQ(view.widget()->styleSheet(), "background: #ffffff; color: #000000;");
    view.setBackgroundColor(QColor(0, 0, 128));
    view.setForegroundColor(Qt::yellow);
    EXPECT_EQ(view.widget()->styleSheet(), "background: #000080; color: #ffff00;");
    EXPECT_EQ(view.backgroundColor(), QColor(0, 0, 128));
    view.setTitleSize(30);
    view.setLegendSize(15);
    EXPECT_EQ(view.titleSize(), 30);
    EXPECT_EQ(view.legendSize(), 15);
}

TEST(ChartViewRegistration, FactoryCreatesTheView)
{
    // Registered once per process: by an earlier repetition, maybe.
    const bool known = jnxAbstractViewFactory::instance()->viewTypes().contains("velorinChartView");
    // registered() is true for the call that does the registration and false afterwards, so the
    // state has to be read before the first call.
    EXPECT_EQ(velorinChartView::registered(), !known);
    EXPECT_FALSE(velorinChartView::registered());
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("velorinChartView", "chart"));
    ASSERT_NE(dynamic_cast<velorinChartView *>(view.get()), nullptr);
    EXPECT_EQ(view->identifier(), "velorinChartView");
    EXPECT_EQ(jnxAbstractViewFactory::instance()->view("chart"), view.get());
    const QMetaObject *meta = view->metaObject();
    EXPECT_STREQ(meta->className(), "velorinChartView");
    // methodOffset() is the index of the first method that the class itself declares. A signal, or
    // a slot declared ahead of these two, would shift them.
    EXPECT_EQ(meta->method(meta->methodOffset()).methodSignature(), "update()");
    EXPECT_EQ(meta->method(meta->methodOffset() + 1).methodSignature(), "onExport()");
}
