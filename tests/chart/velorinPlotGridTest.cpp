/*
 * Checks how the plot grid places its widgets in rows and columns, and what it does to them on
 * adding, removing and clearing. The fixture adds numbered widgets and keeps guarded pointers to
 * them, because the grid deletes widgets on its own. Positions are read back from the viewport's
 * layout as cells and compared with the expected ones. Placement and ownership are separate
 * matters: clear() empties the layout but keeps the widgets, while the remove methods delete them.
 */
#include "velorinPlotGrid.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVector>

namespace {
// Where a widget sits. The row span is left out because cellOf() expects it to be 1.
struct Cell
{
    int row, column, columnSpan;
    bool operator==(const Cell &o) const { return row == o.row && column == o.column && columnSpan == o.columnSpan; }
};

// Lets the test framework print cells in a failed comparison; it is found because it shares the
// namespace of Cell.
std::ostream &operator<<(std::ostream &os, const Cell &c)
{
    return os << "(" << c.row << "," << c.column << " span " << c.columnSpan << ")";
}

class PlotGrid : public ::testing::Test
{
protected:
    velorinPlotGrid grid{1};
    // Entries turn null when the grid deletes a widget, and they keep their index, so widgets[2]
    // remains the third one added.
    QVector<QPointer<QWidget>> widgets;

    void add(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto *w = new QWidget;
            w->setObjectName(QString::number(widgets.size()));
            widgets << w;
            grid.addWidget(w);
        }
    }

    QGridLayout *layout() const { return qobject_cast<QGridLayout *>(grid.viewport()->layout()); }

    // The widget must be placed at the time: for one outside the layout, indexOf() gives -1, which
    // is no position.
    Cell cellOf(QWidget *w) const
    {
        int row, column, rowSpan, columnSpan;
        layout()->getItemPosition(layout()->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(rowSpan, 1);
        return {row, column, columnSpan};
    }

    QVector<Cell> cells() const
    {
        QVector<Cell> result;
        for (int i = 0; i < grid.numberOfWidgets(); ++i)
            result << cellOf(grid.widget(i));
        return result;
    }
};
} // namespace

// A widget with index i goes to row i / columns and column i % columns, and the last one also
// takes the columns left in its row. With 4 widgets in 3 columns, index 3 goes to row 1, column 0
// and spans 3; with 3 in 3 the last row is full and the span stays 1.
TEST_F(PlotGrid, PlacesRowAfterRowAndLastWidgetSpansToEndOfRow)
{
    struct Case
    {
        int count, columns;
        QVector<Cell> expected;
    };
    const QVector<Case> cases = {
        {1, 1, {{0, 0, 1}}},
        {2, 1, {{0, 0, 1}, {1, 0, 1}}},
        {1, 2, {{0, 0, 2}}},
        {2, 2, {{0, 0, 1}, {0, 1, 1}}},
        {3, 3, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}}},
        {5, 2, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 2}}},
        {4, 3, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 3}}},
    };
    for (const Case &c : cases) {
        velorinPlotGrid g(c.columns);
        for (int i = 0; i < c.count; ++i)
            g.addWidget(new QWidget);
        auto *l = qobject_cast<QGridLayout *>(g.viewport()->layout());
        ASSERT_EQ(g.numberOfWidgets(), c.count);
        for (int i = 0; i < c.count; ++i) {
            int row, column, rowSpan, columnSpan;
            l->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            EXPECT_EQ((Cell{row, column, columnSpan}), c.expected.at(i))
                << c.count << " widgets in " << c.columns << " columns, widget " << i;
        }
    }
}

// A widget added to a shown grid takes the next cell; the widgets before
// it keep the places they had (re-placing each of them at every addition
// made a form of many rows cost the square of its rows). A grid that was
// cleared is placed whole again.
TEST_F(PlotGrid, AddingAWidgetLeavesTheOthersWhereTheyWere)
{
    grid.setNumberOfColumns(2);
    grid.resize(200, 300);
    grid.show();
    add(5);
    QVector<QLayoutItem *> items;
    for (int i = 0; i < layout()->count(); ++i)
        items << layout()->itemAt(i);
    // The sixth widget takes row 2, column 1, the place over which the fifth had been stretched,
    // so the fifth shrinks from a span of 2 to 1. Equal item pointers show that the first five
    // were not taken out and wrapped anew.
    add(1);
    ASSERT_EQ(layout()->count(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(layout()->itemAt(i), items.at(i)) << i;
    EXPECT_EQ(cells(), (QVector<Cell>{{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 1}, {2, 1, 1}}));
    add(1);
    EXPECT_EQ(cellOf(widgets[6]), (Cell{3, 0, 2}));

    // Seven widgets remain in the grid but are no longer placed, so the next addition has to place
    // all eight and not just the new one.
    grid.clear();
    add(1);
    EXPECT_EQ(cells(), (QVector<Cell>{{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 1}, {2, 1, 1}, {3, 0, 1},
                                      {3, 1, 1}}));
    for (int i = 0; i < layout()->count(); ++i)
        EXPECT_EQ(grid.widget(i), widgets.at(i).data()) << i;
    grid.hide();
}

TEST_F(PlotGrid, WidgetsLiveInTheScrolledViewport)
{
    add(2);
    EXPECT_EQ(widgets[0]->parentWidget(), grid.viewport());
    auto *scrollArea = grid.findChild<QScrollArea *>();
    ASSERT_NE(scrollArea, nullptr);
    EXPECT_EQ(scrollArea->widget(), grid.viewport());
    EXPECT_TRUE(scrollArea->widgetResizable());
    EXPECT_EQ(scrollArea->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(layout()->spacing(), 0);
    EXPECT_EQ(grid.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_TRUE(grid.styleSheet().isEmpty());
}

// Index 5 moves with the number of columns: in 4 columns it is at row 1, column 1 and spans the
// remaining 3, and in one column it is at row 5.
TEST_F(PlotGrid, ChangingColumnsPlacesAgain)
{
    add(6);
    grid.setNumberOfColumns(3);
    EXPECT_EQ(cells(), (QVector<Cell>{{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 1}, {1, 1, 1}, {1, 2, 1}}));

    // Through the meta-object, as the inspector's spin box does.
    EXPECT_TRUE(QMetaObject::invokeMethod(&grid, "setNumberOfColumns", Q_ARG(int, 4)));
    EXPECT_EQ(cellOf(widgets[5]), (Cell{1, 1, 3}));

    // Fewer than one column places in one column.
    grid.setNumberOfColumns(0);
    EXPECT_EQ(cellOf(widgets[5]), (Cell{5, 0, 1}));
}

// The pointer is null right after the call, so the widget is deleted at once and not later by the
// event loop. The third widget then moves up to index 1 and to row 1.
TEST_F(PlotGrid, RemoveWidgetDeletesItAndMovesTheOthersUp)
{
    add(3);
    grid.removeWidget(widgets[1]);
    EXPECT_TRUE(widgets[1].isNull());
    ASSERT_EQ(grid.numberOfWidgets(), 2);
    EXPECT_EQ(grid.widget(1), widgets[2].data());
    EXPECT_EQ(cellOf(widgets[2]), (Cell{1, 0, 1}));
}

// A widget that the grid does not hold is neither deleted nor counted, so it still belongs to the
// caller, who deletes it here. A null pointer is ignored.
TEST_F(PlotGrid, RemoveWidgetLeavesAWidgetItDoesNotHoldAlone)
{
    add(2);
    auto *outsider = new QWidget;
    QPointer<QWidget> guard(outsider);
    grid.removeWidget(outsider);
    EXPECT_FALSE(guard.isNull());
    delete outsider;
    EXPECT_EQ(grid.numberOfWidgets(), 2);
    grid.removeWidget(nullptr);
    EXPECT_EQ(grid.numberOfWidgets(), 2);
}

TEST_F(PlotGrid, RemoveAllWidgetsDeletesEveryWidget)
{
    add(4);
    grid.removeAllWidgets();
    EXPECT_EQ(grid.numberOfWidgets(), 0);
    for (const auto &w : widgets)
        EXPECT_TRUE(w.isNull());
}

// The widgets stay children of the viewport and in the grid's list, which is why placeWidgets()
// can bring them back to their former cells.
TEST_F(PlotGrid, ClearUnplacesButKeepsWidgets)
{
    add(3);
    grid.clear();
    EXPECT_EQ(layout()->count(), 0);
    EXPECT_EQ(grid.numberOfWidgets(), 3);
    EXPECT_EQ(widgets[2]->parentWidget(), grid.viewport());
    grid.placeWidgets();
    EXPECT_EQ(cellOf(widgets[2]), (Cell{2, 0, 1}));
}

// With one widget showing, no row stretches; with two, each row gets a stretch of 1, even row 1,
// whose widget is hidden. The grid itself is not shown here, so what counts is whether a widget
// was hidden explicitly, not whether it is on screen.
TEST_F(PlotGrid, RowStretchFollowsTheNumberOfVisibleWidgets)
{
    add(3);
    widgets[1]->hide();
    widgets[2]->hide();
    grid.update();
    for (int row = 0; row < layout()->rowCount(); ++row)
        EXPECT_EQ(layout()->rowStretch(row), 0) << row;

    widgets[2]->show();
    grid.update();
    for (int row = 0; row < layout()->rowCount(); ++row)
        EXPECT_EQ(layout()->rowStretch(row), 1) << row;
}

// Setting one colour writes both into the style sheet, the other with its default, black for the
// foreground.
TEST_F(PlotGrid, ColoursMakeTheStyleSheet)
{
    grid.setBackgroundColor(Qt::black);
    EXPECT_EQ(grid.styleSheet(), "background: #000000; color: #000000;");
    grid.setForegroundColor(QColor(255, 0, 0));
    EXPECT_EQ(grid.styleSheet(), "background: #000000; color: #ff0000;");
}

namespace {
// The GUI toolkit's grid is derived like this, with scrolling off for its forms.
class UnscrolledGrid : public velorinPlotGrid
{
public:
    UnscrolledGrid() : velorinPlotGrid(2, false, nullptr) {}
};
} // namespace

// With scrolling off there is no scroll area, and the viewport is a direct child of the grid.
// Placement works as before: the third widget in 2 columns starts row 1 and spans both.
TEST(PlotGridWithoutScrolling, ViewportSitsInTheFrame)
{
    UnscrolledGrid grid;
    EXPECT_EQ(grid.findChild<QScrollArea *>(), nullptr);
    EXPECT_EQ(grid.viewport()->parentWidget(), &grid);
    auto *a = new QWidget;
    auto *b = new QWidget;
    auto *c = new QWidget;
    grid.addWidget(a);
    grid.addWidget(b);
    grid.addWidget(c);
    auto *layout = qobject_cast<QGridLayout *>(grid.viewport()->layout());
    int row, column, rowSpan, columnSpan;
    layout->getItemPosition(layout->indexOf(c), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(columnSpan, 2);
}
