// The node library: a factory's kinds listed in catalogue order, narrowed by
// tag and filter text as a user clicks and types, and dragged out with the
// kind's type key.
#include "jnxComposerFactoryView.h"
#include "jnxComposerWidgetsTestSupport.h"
#include "velorinWaitUntil.h"

#include "jnxComposerFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace {
// A catalogue of four kinds, two of which share the "number" tag; "Plot
// Curves" is listed twice, as merged catalogues may do.
class SmallFactory : public jnxComposerFactory
{
public:
    // The order is deliberately not alphabetical, so a view that sorted the titles would fail the
    // order check.
    QList<QString> nodes() const override { return {"Real", "Integer", "Spot", "Plot Curves", "Plot Curves"}; }
    QHash<QString, QString> descriptions() const override
    {
        return {{"Real", "A real number"},
                {"Integer", "A 64-bit integer"},
                {"Spot", "Spot price model"},
                {"Plot Curves", "Curves drawn in a plot"}};
    }
    QHash<QString, QStringList> tags() const override
    {
        return {{"Real", {"number", "data"}},
                {"Integer", {"number", "data"}},
                {"Spot", {"market", "model"}},
                {"Plot Curves", {"plot", "view"}}};
    }
    QHash<QString, QString> types() const override
    {
        return {{"Real", "real"}, {"Integer", "integer"}, {"Spot", "velorinSpot"}, {"Plot Curves", "velorinPlotCurves"}};
    }
};

// With visibleOnly, rows are skipped by their hidden flag, which filtering sets; a row merely
// scrolled out of sight still counts.
QStringList texts(const QListWidget *list, bool visibleOnly)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        if (!visibleOnly || !list->item(row)->isHidden())
            result << list->item(row)->text();
    return result;
}

class ShownFactoryView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object names are the only link to the view's inner widgets. findChild() gives null
        // for a name that is not there, and the assertion below then stops the test before its
        // body runs.
        view.setFactory(&factory);
        view.resize(420, 360);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, velorinWaitDeadlineMs));
        tags = view.findChild<QListWidget *>("jnxComposerFactoryViewTags");
        items = view.findChild<QListWidget *>("jnxComposerFactoryViewItems");
        filter = view.findChild<QLineEdit *>("jnxComposerFactoryViewFilter");
        ASSERT_TRUE(tags && items && filter);
    }

    // The ASSERT in here leaves only this helper, not the calling test, so callers still have to
    // check which tag became current.
    void clickTag(const QString &tag)
    {
        const QList<QListWidgetItem *> found = tags->findItems(tag, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << tag.toStdString();
        // visualItemRect() is in viewport coordinates and can lie outside the visible part;
        // without scrolling, the click could miss the tag.
        tags->scrollToItem(found.first());
        QTest::mouseClick(tags->viewport(), Qt::LeftButton, Qt::NoModifier, tags->visualItemRect(found.first()).center());
    }

    // Gives (0, 0) unless exactly one item has the title, so a kind listed twice has no usable
    // centre.
    QPoint itemCentre(const QString &title)
    {
        const QList<QListWidgetItem *> found = items->findItems(title, Qt::MatchExactly);
        return found.size() == 1 ? items->visualItemRect(found.first()).center() : QPoint();
    }

    // Presses the left button on the item and moves the held mouse by offset,
    // as the platform delivers a drag gesture. Returns the drag started, if any.
    QDrag *pressAndMove(const QString &title, const QPoint &offset)
    {
        const QPoint start = itemCentre(title);
        QTest::mousePress(items->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        const QPoint end = start + offset;
        // Built by hand to say that no button changed during the move (NoButton) while the left
        // one is still held (LeftButton).
        QMouseEvent move(QEvent::MouseMove, end, items->viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(items->viewport(), &move);
        // A QDrag is a child of its source, so it is looked up under the list, and before the
        // release ends the gesture. findChild() would also return a drag left over from an earlier
        // gesture.
        QDrag *drag = items->findChild<QDrag *>();
        QTest::mouseRelease(items->viewport(), Qt::LeftButton, Qt::NoModifier, end);
        return drag;
    }

    // Declared before the view so that it is destroyed after it.
    SmallFactory factory;
    jnxComposerFactoryView view;
    QListWidget *tags = nullptr;
    QListWidget *items = nullptr;
    QLineEdit *filter = nullptr;
};
} // namespace

TEST_F(ShownFactoryView, ListsTheKindsOnceInCatalogueOrderWithTheirTags)
{
    // Five names from the factory become four rows: the repeated "Plot Curves" is shown once, at
    // its first place.
    EXPECT_EQ(texts(items, false), (QStringList{"Real", "Integer", "Spot", "Plot Curves"}));
    EXPECT_EQ(items->item(2)->toolTip(), "Spot price model");
    // "All" comes first, then the union of the kinds' tags in alphabetical order; "number" and
    // "data" belong to two kinds but appear once.
    EXPECT_EQ(texts(tags, false), (QStringList{"All", "data", "market", "model", "number", "plot", "view"}));
    EXPECT_EQ(tags->currentItem()->text(), "All");

    const QImage shot = saveScreenshot(&view, "jnxComposerFactoryView");
    EXPECT_GT(colourCount(shot), 2);

    // Another factory replaces the list; none empties it.
    jnxComposerFactory framework;
    view.setFactory(&framework);
    EXPECT_EQ(items->count(), framework.nodes().size());
    EXPECT_EQ(items->item(0)->text(), "Integer");
    // The local factory goes out of scope before the fixture's view does, so it is detached here
    // as well as tested.
    view.setFactory(nullptr);
    EXPECT_EQ(items->count(), 0);
    EXPECT_EQ(texts(tags, false), QStringList("All"));
}

TEST_F(ShownFactoryView, TagAndFilterTextNarrowTheList)
{
    struct Case
    {
        const char *tag;
        const char *text;
        QStringList shown;
    };
    // Each row sets both tag and text, so no row depends on the one before, provided
    // typeAndEnter() replaces the old text: "MARKET" added to "curv" would match nothing. For
    // "market" with "integer", Spot has the tag but not the text and Integer the text but not the
    // tag, so nothing is left.
    const Case cases[] = {
        {"All", "", {"Real", "Integer", "Spot", "Plot Curves"}},
        {"number", "", {"Real", "Integer"}},
        {"view", "", {"Plot Curves"}},
        {"All", "curv", {"Plot Curves"}},       // title, any case
        {"All", "MARKET", {"Spot"}},            // a tag
        {"All", "64-bit", {"Integer"}},         // the description
        {"All", "  real ", {"Real"}},           // blanks around the text ignored
        {"number", "integer", {"Integer"}},     // both apply
        {"market", "integer", {}},
        {"All", "nothing like it", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " / " + c.text);
        clickTag(c.tag);
        typeAndEnter(filter, c.text);
        // Catches a click that missed its tag, which clickTag() itself does not notice.
        EXPECT_EQ(tags->currentItem()->text(), c.tag);
        EXPECT_EQ(texts(items, true), c.shown);
    }
}

TEST_F(ShownFactoryView, DraggingAKindCarriesItsTypeKey)
{
    struct Case
    {
        const char *title;
        QPoint offset;
        const char *type; // null: no drag
    };
    // Clearly past the platform's threshold: with a distance of 10 the mouse moves 14 pixels,
    // while the Integer row moves a single one.
    const int far = QApplication::startDragDistance() + 4;
    const Case cases[] = {
        {"Spot", QPoint(far, 0), "velorinSpot"},
        {"Plot Curves", QPoint(0, far), "velorinPlotCurves"},
        {"Integer", QPoint(1, 0), nullptr}, // below the drag distance: a click
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QPointer<QDrag> drag = pressAndMove(c.title, c.offset);
        if (!c.type) {
            EXPECT_TRUE(drag.isNull());
            continue;
        }
        ASSERT_FALSE(drag.isNull());
        ASSERT_TRUE(drag->mimeData());
        // The drag offers exactly one format, and the next check reads it by its literal name.
        // Together they pin mimeType() to that string, so changing it on one side only fails here.
        EXPECT_EQ(drag->mimeData()->formats(), QStringList(jnxComposerFactoryView::mimeType()));
        EXPECT_EQ(QString::fromUtf8(drag->mimeData()->data("application/x-jnx-composer-node")), c.type);
        // The search in pressAndMove() would find this drag again in the next row, and the row
        // that expects none would fail.
        delete drag.data();
    }
    // A press on the empty part of the list starts nothing.
    const QPoint below(10, items->viewport()->height() - 3);
    ASSERT_EQ(items->itemAt(below), nullptr);
    QTest::mousePress(items->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    // Moves as far as a real drag, so only the missing item under the press can keep a drag from
    // starting.
    QMouseEvent move(QEvent::MouseMove, below + QPoint(far, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(items->viewport(), &move);
    EXPECT_EQ(items->findChild<QDrag *>(), nullptr);
    QTest::mouseRelease(items->viewport(), Qt::LeftButton, Qt::NoModifier, below);
}
