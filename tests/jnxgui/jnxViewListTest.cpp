// The view list and the view layout: the factory's views listed, an entry
// dragged onto the layout shows its view, and borrowed widgets go back home.
// The factory's remove() never deletes a widget that a multiple view holds.
#include "jnxAbstractView.h"
#include "jnxAbstractViewFactory.h"
#include "jnxViewLayout.h"
#include "jnxViewList.h"
#include "velorinMultipleViews.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTest>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include <memory>

namespace {
// A view whose widget is a label; the view deletes its widget.
class LabelView : public jnxAbstractView
{
public:
    LabelView() : m_label(new QLabel) { m_label->setText("label view"); }
    ~LabelView() override { delete m_label.data(); }
    QWidget *widget() override { return m_label; }
    QString description() const override { return "A label"; }

private:
    QPointer<QLabel> m_label;
};

jnxAbstractView *createLabelView()
{
    return new LabelView;
}

const bool labelViewRegistered =
    jnxAbstractViewFactory::instance()->registerViewType("LabelView", createLabelView, "LabelView");

QStringList entries(const jnxViewList &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

std::unique_ptr<jnxAbstractView> createView(const QString &name)
{
    return std::unique_ptr<jnxAbstractView>(jnxAbstractViewFactory::instance()->create("LabelView", name));
}

// A window with a view list and a view layout side by side, and a home frame
// whose box layout holds two labels with a view's widget between them.
class ShownViewList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(labelViewRegistered);
        first = createView("first");
        second = createView("second");

        auto *homeBox = new QHBoxLayout(&home);
        homeBox->addWidget(new QLabel("left"));
        homeBox->addWidget(first->widget());
        homeBox->addWidget(new QLabel("right"));

        list = new jnxViewList;
        area = new jnxViewLayout;
        auto *splitter = new QSplitter(&window);
        splitter->addWidget(list);
        splitter->addWidget(area);
        window.resize(600, 300);
        splitter->resize(window.size());
        splitter->setSizes({200, 400});
        window.show();
        home.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
    }

    // Drags the entry of the list onto the middle of the area: a click selects
    // the entry, and the list's drag data for it goes to the area as the drag
    // enter, move and drop events of a mouse drag (the offscreen platform runs
    // no drag loop of its own). True when the area accepted the drop.
    bool dragOntoArea(const QString &name)
    {
        const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        if (found.size() != 1)
            return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(found.first()).center());
        std::unique_ptr<QMimeData> data(list->model()->mimeData(list->selectionModel()->selectedIndexes()));
        const QPoint target = area->rect().center();
        QDragEnterEvent enter(target, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(target, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QDropEvent drop(target, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        return drop.isAccepted();
    }

    QWidget window;
    QWidget home;
    jnxViewList *list = nullptr;
    jnxViewLayout *area = nullptr;
    std::unique_ptr<jnxAbstractView> first;
    std::unique_ptr<jnxAbstractView> second;
};
} // namespace

TEST_F(ShownViewList, ListsTheFiledViewsAndRefreshesOnUpdateTitles)
{
    EXPECT_EQ(entries(*list), (QStringList{"first", "second"}));
    EXPECT_EQ(list->item(0)->toolTip(), "A label");

    list->setCurrentRow(1);
    auto third = createView("a third");
    EXPECT_EQ(entries(*list), (QStringList{"first", "second"}));
    list->updateTitles();
    EXPECT_EQ(entries(*list), (QStringList{"a third", "first", "second"}));
    EXPECT_EQ(list->currentItem()->text(), "second");

    // A destroyed view and an unfiled one leave the list at the next refresh.
    third.reset();
    jnxAbstractViewFactory::instance()->remove("second");
    list->updateTitles();
    EXPECT_EQ(entries(*list), (QStringList{"first"}));
    EXPECT_EQ(list->currentItem(), nullptr);
}

TEST_F(ShownViewList, DraggedEntryIsShownAndTheWidgetGoesBackToItsPlace)
{
    QWidget *firstWidget = first->widget();
    QWidget *secondWidget = second->widget();
    ASSERT_EQ(home.layout()->indexOf(firstWidget), 1);

    ASSERT_TRUE(dragOntoArea("first"));
    EXPECT_EQ(area->view(), first.get());
    EXPECT_EQ(firstWidget->parentWidget(), area);
    EXPECT_TRUE(firstWidget->isVisible());
    EXPECT_EQ(home.layout()->indexOf(firstWidget), -1);

    // Showing another view gives the first widget back to the same place.
    ASSERT_TRUE(dragOntoArea("second"));
    EXPECT_EQ(area->view(), second.get());
    EXPECT_EQ(secondWidget->parentWidget(), area);
    EXPECT_EQ(firstWidget->parentWidget(), &home);
    EXPECT_EQ(home.layout()->indexOf(firstWidget), 1);
    EXPECT_TRUE(firstWidget->isVisible());

    // A view destroyed while shown leaves the area empty.
    QPointer<QWidget> watched(secondWidget);
    second.reset();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(area->view(), nullptr);
}

TEST_F(ShownViewList, DestroyedAreaGivesTheWidgetBack)
{
    ASSERT_TRUE(dragOntoArea("first"));
    ASSERT_EQ(first->widget()->parentWidget(), area);
    delete area;
    area = nullptr;
    EXPECT_EQ(first->widget()->parentWidget(), &home);
    EXPECT_EQ(home.layout()->indexOf(first->widget()), 1);
}

TEST_F(ShownViewList, DropOfAnUnfiledNameIsRefused)
{
    ASSERT_EQ(list->count(), 2);
    jnxAbstractViewFactory::instance()->remove("first");
    EXPECT_FALSE(dragOntoArea("first"));
    EXPECT_EQ(area->view(), nullptr);
    EXPECT_EQ(first->widget()->parentWidget(), &home);
}

// showView() by name: a filed view is shown as a drop shows it; a name that
// no view is filed under is refused and leaves the view shown.
TEST_F(ShownViewList, ShowViewByNameShowsFiledViewsOnly)
{
    ASSERT_TRUE(area->showView("first"));
    EXPECT_EQ(area->view(), first.get());
    EXPECT_EQ(first->widget()->parentWidget(), area);
    EXPECT_TRUE(area->showView("first"));
    EXPECT_EQ(area->view(), first.get());

    jnxAbstractViewFactory::instance()->remove("second");
    for (const char *refused : {"no such view", "", "second"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(area->showView(refused));
        EXPECT_EQ(area->view(), first.get());
        EXPECT_EQ(first->widget()->parentWidget(), area);
    }
}

// remove() only unfiles: the views, their widgets and the multiple view that
// holds them are each deleted once, by their owners, in any order.
TEST(jnxAbstractViewFactoryRemove, NeverDeletesWhatAMultipleViewHolds)
{
    ASSERT_TRUE(velorinMultipleViews::registered() || jnxAbstractViewFactory::instance()->viewTypes().contains(
                                                          "velorinMultipleViews"));
    jnxAbstractViewFactory *factory = jnxAbstractViewFactory::instance();
    for (bool clearFirst : {true, false}) {
        SCOPED_TRACE(clearFirst ? "multiple view cleared before its views go" : "views go first");
        std::unique_ptr<jnxAbstractView> multiple(factory->create("velorinMultipleViews", "multiple"));
        std::unique_ptr<jnxAbstractView> inner = createView("inner");
        std::unique_ptr<jnxAbstractView> other = createView("other");
        auto *views = static_cast<velorinMultipleViews *>(multiple.get());
        views->addView(inner.get());
        views->addView(other.get());
        multiple->widget()->show();
        QPointer<QWidget> innerWidget(inner->widget());

        factory->remove("inner");
        factory->remove("multiple");
        EXPECT_EQ(factory->view("inner"), nullptr);
        EXPECT_FALSE(innerWidget.isNull());
        EXPECT_EQ(views->views().size(), 2);

        if (clearFirst) {
            multiple->clear();
            EXPECT_FALSE(innerWidget.isNull());
            inner.reset();
            factory->remove("other");
            other.reset();
        } else {
            inner.reset();
            EXPECT_EQ(views->views().size(), 1);
            factory->remove("other");
            other.reset();
            EXPECT_TRUE(views->views().isEmpty());
        }
        EXPECT_TRUE(innerWidget.isNull());
        multiple.reset();
    }
}
