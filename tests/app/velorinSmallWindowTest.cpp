// The window as a user meets it on a small screen and on the "Plot" page: at
// 800 x 600 every tab, the last row of each form and the last view of each
// result grid are brought into sight by the mouse; the "Plot" page opens
// with its view area two thirds of its width, and a name taken from its list
// shows its view there.
#include "velorinWindowTestSuite.h"

#include "velorinTabView.h"

#include <jnxAbstractView.h>
#include <jnxViewLayout.h>
#include <jnxViewList.h>

#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The part of the widget that the window shows: its rectangle in the
// window's coordinates, cut by every ancestor's rectangle.
QRect shownPart(QWidget *window, QWidget *widget)
{
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (QWidget *outer = widget->parentWidget(); outer && outer != window; outer = outer->parentWidget())
        shown &= QRect(outer->mapTo(window, QPoint(0, 0)), outer->size());
    return shown & window->rect();
}

bool wholeInSight(QWidget *window, QWidget *widget)
{
    return widget->isVisible() && shownPart(window, widget) == QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// A turn of the mouse wheel over the widget, as the window system delivers
// it: what the widget ignores goes on to its parents.
void turnWheel(QWidget *widget, int delta)
{
    const QPoint at = widget->rect().center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel);
}

// Drags the handle of a scroll bar by the mouse to the bar's far end.
void dragToTheEnd(QScrollBar *bar)
{
    const bool across = bar->orientation() == Qt::Horizontal;
    // The handle sits at the start of the groove while the value is 0.
    const QPoint from = across ? QPoint(2, bar->height() / 2) : QPoint(bar->width() / 2, 2);
    const QPoint to = across ? QPoint(bar->width() - 1, bar->height() / 2) : QPoint(bar->width() / 2, bar->height() - 1);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
}

class SmallWindow : public velorinWindowTestSuite
{
protected:
    // Makes the page current as a user does at any width: the tab bar's
    // arrows are clicked towards the page's tab until it is wholly in sight,
    // then the tab.
    void reachPage(int index)
    {
        QTabBar *bar = pages->tabBar();
        // The part of the bar that its arrows leave to the tabs, in the window.
        auto tabsPart = [&] {
            QRect free = bar->rect();
            for (QToolButton *arrow : bar->findChildren<QToolButton *>())
                if (arrow->isVisible())
                    free.setRight(std::min(free.right(), arrow->geometry().left() - 1));
            return QRect(bar->mapTo(window.get(), free.topLeft()), free.size()) & shownPart(window.get(), bar);
        };
        auto tabPlace = [&] { return QRect(bar->mapTo(window.get(), bar->tabRect(index).topLeft()), bar->tabRect(index).size()); };
        for (int clicks = 0; !tabsPart().contains(tabPlace()) && clicks < 20; ++clicks) {
            const Qt::ArrowType towards = tabPlace().left() < tabsPart().left() ? Qt::LeftArrow : Qt::RightArrow;
            QToolButton *arrow = nullptr;
            for (QToolButton *button : bar->findChildren<QToolButton *>())
                if (button->arrowType() == towards)
                    arrow = button;
            ASSERT_TRUE(arrow && arrow->isVisible() && arrow->isEnabled()
                        && wholeInSight(window.get(), arrow))
                << pages->tabText(index).toStdString() << ": out of sight and no arrow leads to it";
            QTest::mouseClick(arrow, Qt::LeftButton);
        }
        ASSERT_TRUE(tabsPart().contains(tabPlace())) << pages->tabText(index).toStdString() << " never came into sight";
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        ASSERT_EQ(pages->currentIndex(), index);
    }

    // Turns the wheel over the area's viewport, towards its end, until the
    // widget is wholly in sight or the area scrolls no more.
    void wheelTo(QScrollArea *area, QWidget *widget)
    {
        for (int turns = 0; !wholeInSight(window.get(), widget) && turns < 100; ++turns) {
            const int before = area->verticalScrollBar()->value();
            turnWheel(area->viewport(), -120);
            if (area->verticalScrollBar()->value() == before)
                break;
        }
    }
};

} // namespace

// At 800 x 600 each page's tab is reached by the tab bar's arrows; on each
// analysis page the last control of the form comes into sight by the wheel,
// and the last view of the result grid, with all of its panel, by the wheel
// and the grid's horizontal scroll bar.
TEST_F(SmallWindow, EveryPageReachesItsLastControlAt800x600)
{
    window->resize(800, 600);
    ASSERT_TRUE(velorinWaitUntil([&] { return window->size() == QSize(800, 600); }));
    QTest::qWait(100);
    const struct
    {
        QWidget *tab;
        const velorinTabView *view;
        const char *name;
    } analysisPages[] = {{spot, spot->findChild<velorinTabView *>(), "Market"},
                         {portfolio, portfolio->findChild<velorinTabView *>(), "Portfolio"},
                         {pdf, pdf->findChild<velorinTabView *>(), "Distribution"},
                         {hjb, hjb->findChild<velorinTabView *>(), "HJB"}};
    for (int index = pages->count() - 1; index >= 0; --index) {
        SCOPED_TRACE(pages->tabText(index).toStdString());
        ASSERT_NO_FATAL_FAILURE(reachPage(index));
        QTest::qWait(50);
        for (const auto &page : analysisPages) {
            if (page.tab != pages->widget(index))
                continue;
            ASSERT_TRUE(page.view);
            // The form's last control: the lowest of its fields and buttons.
            auto *form = page.tab->findChild<QScrollArea *>();
            ASSERT_TRUE(form && form->widget());
            QWidget *last = nullptr;
            for (QWidget *field : form->widget()->findChildren<QWidget *>()) {
                if (!field->isVisible() || field->focusPolicy() == Qt::NoFocus)
                    continue;
                const int bottom = field->mapTo(form->widget(), QPoint(0, field->height())).y();
                if (!last || bottom >= last->mapTo(form->widget(), QPoint(0, last->height())).y())
                    last = field;
            }
            ASSERT_TRUE(last);
            wheelTo(form, last);
            EXPECT_TRUE(wholeInSight(window.get(), last))
                << last->metaObject()->className() << " at the form's foot stays out of sight";

            // The grid's last view, in its panel.
            auto *grid = page.view->findChild<QScrollArea *>();
            ASSERT_TRUE(grid);
            QWidget *panel = nullptr;
            QWidget *lastView = nullptr;
            for (jnxAbstractView *view : page.view->views()) {
                QWidget *cell = view && view->widget() ? view->widget()->parentWidget() : nullptr;
                if (!cell || !view->widget()->isVisible())
                    continue;
                const QPoint corner = cell->mapTo(grid->widget(), QPoint(cell->width(), cell->height()));
                if (!panel || corner.y() > panel->mapTo(grid->widget(), QPoint(0, panel->height())).y()
                    || (corner.y() == panel->mapTo(grid->widget(), QPoint(0, panel->height())).y()
                        && corner.x() > panel->mapTo(grid->widget(), QPoint(panel->width(), 0)).x()))
                {
                    panel = cell;
                    lastView = view->widget();
                }
            }
            ASSERT_TRUE(panel);
            wheelTo(grid, panel);
            if (grid->horizontalScrollBar()->isVisible())
                dragToTheEnd(grid->horizontalScrollBar());
            QTest::qWait(50);
            saveScreenshot(QString("smallWindowEnd%1").arg(page.name));
            EXPECT_TRUE(wholeInSight(window.get(), panel)) << "the grid's last view stays out of sight";
            const QRect shown = shownPart(window.get(), lastView);
            EXPECT_GE(shown.width(), 150) << "the last view has almost no room";
            EXPECT_GE(shown.height(), 120) << "the last view has almost no room";
        }
    }
}

// At its first show the "Plot" page gives its view area two thirds of its
// width; a name of the list, double-clicked or chosen with Return, shows its
// view in the area, whole and drawn.
TEST_F(SmallWindow, PlotPageShowsTheViewTakenFromItsList)
{
    const int plotIndex = pages->count() - 1;
    ASSERT_EQ(pages->tabText(plotIndex), "Plot");
    ASSERT_NO_FATAL_FAILURE(reachPage(plotIndex));
    QTest::qWait(50);
    auto *splitter = qobject_cast<QSplitter *>(pages->widget(plotIndex));
    ASSERT_TRUE(splitter);
    auto *list = splitter->findChild<jnxViewList *>();
    auto *area = splitter->findChild<jnxViewLayout *>();
    ASSERT_TRUE(list && area);
    const double page = splitter->width() - splitter->handleWidth();
    EXPECT_NEAR(area->width() / page, 2.0 / 3.0, 0.02) << area->width() << " of " << page;
    EXPECT_NEAR(list->width() / page, 1.0 / 3.0, 0.02) << list->width() << " of " << page;
    ASSERT_GE(list->count(), 2);

    const struct
    {
        const char *gesture;
        int row;
    } gestures[] = {{"double click", 0}, {"Return", 1}};
    for (const auto &g : gestures) {
        SCOPED_TRACE(g.gesture);
        QListWidgetItem *item = list->item(g.row);
        const QString name = item->text();
        const QPoint at = list->visualItemRect(item).center();
        if (QString(g.gesture) == "Return") {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // The events of a double click: a click, then the second press
            // that the window system reports as a double click.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        ASSERT_TRUE(area->view()) << name.toStdString() << " shows nothing";
        EXPECT_EQ(area->view()->objectName(), name);
        QWidget *shown = area->view()->widget();
        ASSERT_TRUE(shown);
        QTest::qWait(50);
        EXPECT_TRUE(wholeInSight(window.get(), shown));
        EXPECT_GE(shown->width(), area->width() - 10);
        saveScreenshot(QString("plotPage%1").arg(g.row));
    }
}
