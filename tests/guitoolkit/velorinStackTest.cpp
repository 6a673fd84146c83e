/*
 * Tests the page stack in three respects: who owns a page, how its "width" property behaves, and
 * how it slides open and shut. Pages are plain labels with a minimum width, so a test can make the
 * stack narrower or wider than its page. The width tests put the stack into a shown window beside
 * a second page and let pending events run before they read the geometry, because a layout applies
 * new size limits only then.
 */
#include "guiToolkitTestSupport.h"
#include "velorinStack.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaProperty>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The label has no parent, so it belongs to the caller until a stack or a layout takes it. Its
// minimum width is what forces a scroll bar in a narrower stack.
QWidget *page(const QString &text, int width = 120)
{
    auto *label = new QLabel(text);
    label->setMinimumWidth(width);
    return label;
}

// Slides the stack's "width" from 0 to the end value, or back, as the settings pane does.
void slide(velorinStack *stack, double end, bool open)
{
    // The animation finds its target by property name, so it moves the stack only if "width" is
    // writable.
    auto *animation = new QPropertyAnimation(stack, "width");
    animation->setDuration(150);
    animation->setStartValue(0);
    animation->setEndValue(end);
    animation->setEasingCurve(open ? QEasingCurve::OutQuad : QEasingCurve::Linear);
    // Backward plays the same range from the end value down to 0, so the start and end values stay
    // as they are for closing.
    animation->setDirection(open ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    // The spy must be connected before the start. After the wait the animation may already be
    // deleted, so it is not touched again.
    QSignalSpy finished(animation, &QAbstractAnimation::finished);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // A failed assertion returns from this helper only; the calling test goes on and its own width
    // checks then fail too.
    ASSERT_TRUE(finished.wait(velorinWaitDeadlineMs));
}
} // namespace

TEST(Stack, showsOnePageAtATimeAndHandsRemovedPagesBack)
{
    auto stack = std::make_unique<velorinStack>();
    EXPECT_EQ(stack->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(stack->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    auto *area = stack->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(area->widgetResizable());

    // An empty stack accepts the call and stays empty.
    stack->removeWidgets();
    EXPECT_EQ(stack->count(), 0);

    // A QPointer turns null when its widget is deleted, which lets the test tell a page handed
    // back from a page destroyed.
    QPointer<QWidget> a = page("plot"), b = page("chart"), c = page("surface");
    EXPECT_EQ(stack->addWidget(a), 0);
    EXPECT_EQ(stack->addWidget(b), 1);
    EXPECT_EQ(stack->addWidget(c), 2);
    EXPECT_EQ(stack->count(), 3);
    EXPECT_TRUE(stack->isAncestorOf(b));
    EXPECT_EQ(stack->widget(1), b);

    stack->setCurrentIndex(2);
    EXPECT_EQ(stack->currentWidget(), c);
    stack->setCurrentWidget(b);
    EXPECT_EQ(stack->currentIndex(), 1);

    stack->removeWidget(b);
    EXPECT_EQ(stack->count(), 2);
    // The page must have no parent before a unique_ptr takes it, or two owners would delete it.
    // Hence an assertion that stops the test.
    ASSERT_EQ(b->parent(), nullptr);
    std::unique_ptr<QWidget> returned(b.data());

    stack->removeWidgets();
    EXPECT_EQ(stack->count(), 0);
    ASSERT_EQ(a->parent(), nullptr);
    ASSERT_EQ(c->parent(), nullptr);
    std::unique_ptr<QWidget> first(a.data()), third(c.data());
    stack.reset();
    // Removed pages outlive the stack; the caller owns them.
    EXPECT_FALSE(a.isNull());
    EXPECT_FALSE(b.isNull());
    EXPECT_FALSE(c.isNull());

    // The opposite case: a page still in the stack when the stack is destroyed goes with it.
    auto owner = std::make_unique<velorinStack>();
    QPointer<QWidget> kept = page("kept");
    owner->addWidget(kept);
    owner.reset();
    EXPECT_TRUE(kept.isNull());
}

TEST(Stack, widthIsAWritableIntPropertyThatFixesTheFrame)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *stack = new velorinStack;
    stack->addWidget(page("form"));
    layout->addWidget(stack);
    layout->addWidget(page("view"));
    window.resize(500, 200);
    ASSERT_TRUE(showActive(&window));

    // QWidget has a read-only "width" of its own. The lookup prefers the most derived class, and
    // the enclosing meta object below proves that the stack declares the property anew.
    const QMetaProperty width = stack->metaObject()->property(stack->metaObject()->indexOfProperty("width"));
    ASSERT_TRUE(width.isValid());
    EXPECT_EQ(width.enclosingMetaObject(), &velorinStack::staticMetaObject);
    EXPECT_EQ(width.type(), QVariant::Int);
    EXPECT_TRUE(width.isWritable());
    EXPECT_TRUE(width.isStored());
    EXPECT_TRUE(width.isDesignable());

    EXPECT_TRUE(stack->setProperty("width", 0));
    EXPECT_EQ(stack->minimumWidth(), 0);
    EXPECT_EQ(stack->maximumWidth(), 0);
    // Minimum and maximum change at once, but the real width follows only when the layout has
    // handled its pending event.
    QTest::qWait(0);
    EXPECT_EQ(stack->width(), 0);
    EXPECT_EQ(stack->property("width").toInt(), 0);
}

TEST(Stack, slidesOpenToTheEndWidthAndShutAgainWithScrollBarsWhileNarrow)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *stack = new velorinStack;
    // The width is fixed at 0 before the window is shown, so the stack starts closed although its
    // page asks for 160.
    stack->setWidth(0);
    stack->addWidget(page("inspector", 160));
    layout->addWidget(stack);
    layout->addWidget(page("view", 200));
    window.resize(600, 300);
    ASSERT_TRUE(showActive(&window));
    EXPECT_EQ(stack->width(), 0);

    // While narrower than its page, the scroll area shows a horizontal bar.
    stack->setWidth(60);
    QTest::qWait(0);
    EXPECT_TRUE(stack->findChild<QScrollArea *>()->horizontalScrollBar()->isVisible());

    // The end value is a double, converted to the property's int.
    slide(stack, 170.0, true);
    QTest::qWait(0);
    // 170 exceeds the page's minimum of 160, so the horizontal bar seen at 60 is no longer needed.
    EXPECT_EQ(stack->width(), 170);
    EXPECT_FALSE(stack->findChild<QScrollArea *>()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(isBlank(saveScreenshot(&window, "stackOpen")));

    slide(stack, 170.0, false);
    QTest::qWait(0);
    EXPECT_EQ(stack->width(), 0);
}
