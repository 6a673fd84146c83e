/*
 * Checks the view that shows several other views in a grid, each within a frame, under a title
 * bar. RecordingView stands in for a real view and writes its name to a journal when updated,
 * which makes the order of updates visible. The fixture owns the views while the multiple view
 * gets plain pointers, so the tests can destroy either side first and see what remains. Frames and
 * grid are looked up through the widget tree.
 */
#include "velorinMultipleViews.h"
#include "velorinMultipleViewsTitle.h"
#include "velorinPlotGrid.h"

#include "jnxAbstractViewFactory.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QPointer>
#include <QMetaMethod>

#include <memory>
#include <vector>

namespace {
// A view that records its updates in a shared journal.
class RecordingView : public jnxAbstractView
{
public:
    RecordingView(const QString &name, QStringList *journal) : journal(journal), own(new QWidget)
    {
        setObjectName(name);
    }
    // A parent widget deletes its children, so own may already be gone here. The QPointer is null
    // in that case, and deleting null does nothing.
    ~RecordingView() override { delete own; }

    QWidget *widget() override { return own; }
    void update() override { *journal << objectName(); }

    QStringList *journal;
    QPointer<QWidget> own;
};

// The default border colour, #c0c0c0, is Qt::lightGray.
const QString borderStyle = "border: 2px solid #c0c0c0; border-radius: 4px; padding: 0px;";

class MultipleViews : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order: the multiple view goes first, then the views it
    // points to, then the journal they write to. Another order would change what the tear-down
    // exercises.
    QStringList journal;
    std::vector<std::unique_ptr<RecordingView>> views;
    std::unique_ptr<velorinMultipleViews> multiple = std::make_unique<velorinMultipleViews>();

    // The index in views equals the order of adding, and it stays valid for the other views when
    // one of them is reset.
    RecordingView *add(const QString &name)
    {
        views.push_back(std::make_unique<RecordingView>(name, &journal));
        multiple->addView(views.back().get());
        return views.back().get();
    }

    velorinPlotGrid *grid() const { return multiple->widget()->findChild<velorinPlotGrid *>(); }
    QWidget *frame(int i) const { return grid()->widget(i); }
};
} // namespace

// The second view also changes the first one's frame, which had no style while it was alone. A new
// border colour reaches frames that already exist but leaves the outer widget's style as it was.
TEST_F(MultipleViews, FramesGetABorderOnlyFromTwoViewsOn)
{
    add("a");
    EXPECT_TRUE(frame(0)->styleSheet().isEmpty());
    EXPECT_EQ(views[0]->own->parentWidget(), frame(0));

    add("b");
    EXPECT_EQ(frame(0)->styleSheet(), borderStyle);
    EXPECT_EQ(frame(1)->styleSheet(), borderStyle);

    multiple->setBorderColor(QColor(255, 0, 0));
    EXPECT_EQ(frame(1)->styleSheet(), "border: 2px solid #ff0000; border-radius: 4px; padding: 0px;");
    EXPECT_EQ(multiple->widget()->styleSheet(), "background: #ffffff; color: #000000;");
}

// The view at index 4 goes to row 4 / 2 = 2, column 0, and as the last one it spans both columns;
// index 3 goes to row 1, column 1. The layout holds the frames, so positions are looked up by the
// parent of a view's widget.
TEST_F(MultipleViews, FiveViewsInTwoColumns)
{
    for (const char *name : {"a", "b", "c", "d", "e"})
        add(name);
    multiple->setNumberOfColumnsOfViews(2);
    auto *layout = qobject_cast<QGridLayout *>(grid()->viewport()->layout());
    int row, column, rowSpan, columnSpan;
    layout->getItemPosition(layout->indexOf(views[4]->own->parentWidget()), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(columnSpan, 2);
    layout->getItemPosition(layout->indexOf(views[3]->own->parentWidget()), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
}

TEST_F(MultipleViews, UpdateReachesEachViewOnceInOrder)
{
    add("a");
    add("b");
    add("c");
    // Leaves just the entries that the update() below writes.
    journal.clear();
    multiple->update();
    EXPECT_EQ(journal, (QStringList{"a", "b", "c"}));
}

TEST_F(MultipleViews, ClearKeepsTheViewsAndTheirWidgets)
{
    add("a");
    add("b");
    // Becomes null when the frame is deleted, which has to happen within clear() itself, as no
    // event loop runs before the check.
    QPointer<QWidget> oldFrame = frame(0);
    multiple->setTitle("Portfolio");

    multiple->clear();
    EXPECT_TRUE(multiple->views().isEmpty());
    EXPECT_EQ(grid()->numberOfWidgets(), 0);
    EXPECT_TRUE(oldFrame.isNull());
    // A frame takes its child widgets with it when it is deleted, so clear() must detach the
    // views' widgets first; they end up alive and without a parent.
    for (const auto &view : views) {
        ASSERT_FALSE(view->own.isNull());
        EXPECT_EQ(view->own->parentWidget(), nullptr);
    }
    EXPECT_EQ(multiple->title(), "Portfolio");

    // A view added afterwards is alone again: no border.
    add("c");
    // The fixture still owns the first two views, so the new one has index 2 here but is alone in
    // the multiple view.
    EXPECT_EQ(multiple->views(), (QList<jnxAbstractView *>{views[2].get()}));
    EXPECT_EQ(grid()->numberOfWidgets(), 1);
    EXPECT_TRUE(frame(0)->styleSheet().isEmpty());
}

// The counterpart of clear(): the frames go with the multiple view, while the widgets inside them
// must survive for the views that own them.
TEST_F(MultipleViews, DestroyingTheMultipleViewLeavesViewWidgetsAlive)
{
    add("a");
    add("b");
    multiple.reset();
    for (const auto &view : views)
        EXPECT_FALSE(view->own.isNull());
}

TEST_F(MultipleViews, ADestroyedViewLeavesTheListAndTheGrid)
{
    add("a");
    add("b");
    add("c");
    QPointer<QWidget> lastWidget = views[2]->own.data();
    // Destroys the view while it is still listed. The entry in views stays as a null pointer, but
    // the multiple view has to drop both the view and its frame, so that c moves up to place 1 and
    // update() skips b.
    views[1].reset();
    EXPECT_EQ(multiple->views(), (QList<jnxAbstractView *>{views[0].get(), views[2].get()}));
    ASSERT_EQ(grid()->numberOfWidgets(), 2);
    EXPECT_EQ(frame(1), lastWidget->parentWidget());
    journal.clear();
    multiple->update();
    EXPECT_EQ(journal, (QStringList{"a", "c"}));
}

TEST_F(MultipleViews, ColoursReachTheTitleBar)
{
    multiple->setBackgroundColor(Qt::black);
    multiple->setForegroundColor(Qt::white);
    auto *title = multiple->widget()->findChild<velorinMultipleViewsTitle *>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(title->styleSheet(), "background: #000000; color: #ffffff;");
    EXPECT_EQ(multiple->widget()->styleSheet(), "background: #000000; color: #ffffff;");
    // The border has a colour of its own, which the other two setters do not touch.
    EXPECT_EQ(multiple->borderColor(), QColor(Qt::lightGray));
}

// The bar starts 100 pixels high and adopts the height of its text when painted, so grab() has to
// come before the measurement. Equal minimum and maximum heights fix it at the text's height plus
// the 5 pixels above it.
TEST_F(MultipleViews, TitleBarTakesTheHeightOfItsTextAtFirstPaint)
{
    auto *title = multiple->widget()->findChild<velorinMultipleViewsTitle *>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->height(), 100);
    EXPECT_EQ(multiple->titleSize(), 24);

    multiple->setTitle("Production by plant");
    multiple->widget()->resize(600, 400);
    multiple->widget()->grab();

    QFont font;
    font.setFamily("verdana");
    font.setPixelSize(24);
    // The text wraps at the bar's own width, so that width is read after the paint.
    const QRect r = QFontMetrics(font).boundingRect(QRect(0, 5, title->width(), 24),
                                                    Qt::AlignCenter | Qt::TextWordWrap, "Production by plant");
    EXPECT_EQ(title->minimumHeight(), 5 + r.height());
    EXPECT_EQ(title->maximumHeight(), 5 + r.height());
}

TEST(MultipleViewsRegistration, FactoryCreatesTheView)
{
    // Registered once per process: by an earlier repetition, maybe.
    const bool known = jnxAbstractViewFactory::instance()->viewTypes().contains("velorinMultipleViews");
    // The same rule as for a single chart view: true for the call that registers, false from then
    // on.
    EXPECT_EQ(velorinMultipleViews::registered(), !known);
    EXPECT_FALSE(velorinMultipleViews::registered());
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("velorinMultipleViews", "mv"));
    ASSERT_NE(dynamic_cast<velorinMultipleViews *>(view.get()), nullptr);
    EXPECT_EQ(view->identifier(), "velorinMultipleViews");
    const QMetaObject *meta = view->metaObject();
    EXPECT_STREQ(meta->className(), "velorinMultipleViews");
    EXPECT_EQ(meta->method(meta->methodOffset()).methodSignature(), "update()");
    EXPECT_EQ(meta->method(meta->methodOffset() + 1).methodSignature(), "onExport()");
}
