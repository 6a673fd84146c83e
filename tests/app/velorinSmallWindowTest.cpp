// The window as a user meets it on a small screen and on the "Plot" page: at
// 800 x 600 every tab, the last control of each form and every view of each
// result grid are brought into sight by the mouse; the "Plot" page opens
// with its view area two thirds of its width, and a name taken from its list
// shows its view there.
#include "velorinWindowTestSuite.h"

#include "velorinHJBView.h"
#include "velorinPlot3DView.h"
#include "velorinTabView.h"

#include <jnxAbstractView.h>
#include <jnxContainerVector.h>
#include <jnxViewLayout.h>
#include <jnxViewList.h>

#include <QGLWidget>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QWheelEvent>

#include <qwt_abstract_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>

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

QRect placeIn(QWidget *window, QWidget *widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

bool wholeInSight(QWidget *window, QWidget *widget)
{
    return widget->isVisible() && shownPart(window, widget) == placeIn(window, widget);
}

// Whether a 3-D view's frame shows its title: a row of the frame's top
// sixth holds dark pixels of text (the colour bar's are coloured, the box
// lies lower).
bool titleDrawn(const QImage &frame)
{
    for (int y = 0; y < frame.height() / 6; ++y) {
        int dark = 0;
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            dark += std::max({qRed(p), qGreen(p), qBlue(p)}) < 90;
        }
        if (dark >= 3)
            return true;
    }
    return false;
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

// Drags the handle of a scroll bar by the mouse towards one end of the bar,
// as far as it goes.
void dragHandle(QScrollBar *bar, bool towardsEnd)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QPoint from =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
    const bool across = bar->orientation() == Qt::Horizontal;
    const int far = towardsEnd ? (across ? bar->width() : bar->height()) - 1 : 0;
    const QPoint to = across ? QPoint(far, from.y()) : QPoint(from.x(), far);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
}

// Brings the widget of the scroll area into sight as a user does: the wheel
// over the area scrolls up or down, the horizontal scroll bar's handle is
// dragged left or right; until the widget is wholly in sight or the area
// scrolls no more.
void scrollIntoSight(QWidget *window, QScrollArea *area, QWidget *widget)
{
    QScrollBar *down = area->verticalScrollBar();
    QScrollBar *across = area->horizontalScrollBar();
    auto scrolled = [&] { return QPoint(across->value(), down->value()); };
    for (int step = 0; step < 100 && !wholeInSight(window, widget); ++step) {
        const QRect place = placeIn(area->viewport(), widget);
        const QRect shown = area->viewport()->rect();
        const QPoint before = scrolled();
        if (place.top() < shown.top() || place.bottom() > shown.bottom())
            turnWheel(area->viewport(), place.top() < shown.top() ? 120 : -120);
        if (scrolled() == before && across->isVisible()
            && (place.left() < shown.left() || place.right() > shown.right()))
            dragHandle(across, place.right() > shown.right());
        if (scrolled() == before)
            break;
    }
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
        auto tabPlace = [&] {
            return QRect(bar->mapTo(window.get(), bar->tabRect(index).topLeft()), bar->tabRect(index).size());
        };
        for (int clicks = 0; !tabsPart().contains(tabPlace()) && clicks < 20; ++clicks) {
            const Qt::ArrowType towards = tabPlace().left() < tabsPart().left() ? Qt::LeftArrow : Qt::RightArrow;
            QToolButton *arrow = nullptr;
            for (QToolButton *button : bar->findChildren<QToolButton *>())
                if (button->arrowType() == towards)
                    arrow = button;
            ASSERT_TRUE(arrow && arrow->isEnabled() && wholeInSight(window.get(), arrow))
                << pages->tabText(index).toStdString() << ": out of sight and no arrow leads to it";
            QTest::mouseClick(arrow, Qt::LeftButton);
        }
        ASSERT_TRUE(tabsPart().contains(tabPlace())) << pages->tabText(index).toStdString() << " never came into sight";
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        ASSERT_EQ(pages->currentIndex(), index);
    }
};

} // namespace

// At 800 x 600, with the example project open (distributions of 200 paths,
// their legends under the plots), each page's tab is reached by the tab bar's
// arrows; on each analysis page the last control of the form comes into
// sight by the wheel, and every view of the result grid, its panel whole, by
// the wheel and the grid's horizontal scroll bar: a 2-D plot keeps room to
// draw in and every legend entry reads whole, a 3-D view shows its title.
TEST_F(SmallWindow, EveryFormAndViewIsReachedAt800x600)
{
    window->resize(800, 600);
    ASSERT_TRUE(velorinWaitUntil([&] { return window->size() == QSize(800, 600); }));
    ASSERT_EQ(openProject(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq")), QStringList());
    QTest::qWait(100);
    const struct
    {
        QWidget *tab;
        const char *name;
    } analysisPages[] = {{spot, "Market"}, {portfolio, "Portfolio"}, {pdf, "Distribution"}, {hjb, "HJB"}};
    for (int index = pages->count() - 1; index >= 0; --index) {
        SCOPED_TRACE(pages->tabText(index).toStdString());
        ASSERT_NO_FATAL_FAILURE(reachPage(index));
        QTest::qWait(50);
        for (const auto &page : analysisPages) {
            if (page.tab != pages->widget(index))
                continue;
            auto *results = page.tab->findChild<velorinTabView *>();
            ASSERT_TRUE(results);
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
            scrollIntoSight(window.get(), form, last);
            EXPECT_TRUE(wholeInSight(window.get(), last))
                << last->metaObject()->className() << " at the form's foot stays out of sight";

            auto *grid = results->findChild<QScrollArea *>();
            ASSERT_TRUE(grid);
            for (jnxAbstractView *view : results->views()) {
                QWidget *shown = view ? view->widget() : nullptr;
                if (!shown || !shown->isVisible())
                    continue;
                SCOPED_TRACE(view->objectName().toStdString());
                QWidget *panel = shown->parentWidget();
                scrollIntoSight(window.get(), grid, panel);
                EXPECT_TRUE(wholeInSight(window.get(), panel)) << "the view's panel stays out of sight";
                if (dynamic_cast<velorinPlot3DView *>(view)) {
                    auto *drawing = shown->findChild<QGLWidget *>();
                    ASSERT_TRUE(drawing);
                    EXPECT_TRUE(velorinWaitUntil([&] {
                        return drawing->isValid() && drawing->isVisible() && titleDrawn(drawing->grabFrameBuffer(false));
                    })) << "the surface's title is not drawn";
                    continue;
                }
                auto *plot = qobject_cast<QwtPlot *>(shown);
                if (!plot)
                    continue;
                EXPECT_GE(plot->canvas()->height(), 40) << "the plot has almost no room to draw";
                EXPECT_GE(plot->canvas()->width(), 80) << "the plot has almost no room to draw";
                for (QwtLegendLabel *label : plot->findChildren<QwtLegendLabel *>()) {
                    if (!label->isVisible())
                        continue;
                    const std::string text = label->text().text().toStdString();
                    EXPECT_GE(label->width(), label->sizeHint().width()) << text << ": cut";
                    EXPECT_GE(label->height(), label->sizeHint().height()) << text << ": cut";
                    EXPECT_TRUE(wholeInSight(window.get(), label)) << text << ": cut";
                }
            }
            saveScreenshot(QString("smallWindow%1").arg(page.name));
        }
    }
}

// At its first show the "Plot" page gives its view area two thirds of its
// width; a name of the list, double-clicked or chosen with Return, shows its
// view in the area, whole and drawn, its legend clear of the area's edges
// (the example project's plots: a legend beside the canvas, one under it).
TEST_F(SmallWindow, PlotPageShowsTheViewTakenFromItsList)
{
    ASSERT_EQ(openProject(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq")), QStringList());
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
        const char *name;
    } gestures[] = {{"double click", "ControlPathPowerPlantsProductionCapacity"},
                    {"Return", "PDFElectricitySpotPrice"}};
    for (const auto &g : gestures) {
        SCOPED_TRACE(g.gesture);
        const QList<QListWidgetItem *> found = list->findItems(g.name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << g.name;
        QListWidgetItem *item = found.first();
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
        auto *plot = qobject_cast<QwtPlot *>(shown);
        ASSERT_TRUE(plot && plot->legend() && plot->legend()->isVisible());
        const QRect legend = placeIn(area, plot->legend());
        EXPECT_GE(legend.left(), 2);
        EXPECT_LE(legend.right(), area->width() - 3) << "the legend touches the area's right edge";
        EXPECT_LE(legend.bottom(), area->height() - 3) << "the legend touches the area's lower edge";
        saveScreenshot(QString("plotPage%1").arg(g.name));
    }
}

// At 1024 x 700 a surface in the HJB page's indifference-price view is drawn
// as large as its room allows: its coloured part, left of the colour bar,
// spans a quarter of the view's width at least (the box with its numbers and
// axis titles fills the room between the title and the bar).
TEST_F(SmallWindow, IndifferencePriceSurfaceFillsItsViewAt1024x700)
{
    window->resize(1024, 700);
    ASSERT_TRUE(velorinWaitUntil([&] { return window->size() == QSize(1024, 700); }));
    ASSERT_NO_FATAL_FAILURE(reachPage(pages->indexOf(hjb)));
    auto *surface =
        qobject_cast<velorinPlot3DView *>(hjb->hjbView()->views().value("HJBIndifferencePriceSurface"));
    ASSERT_TRUE(surface);
    // A bowl over an 11 x 11 grid of emissions and spot prices.
    jnxContainerVector<double> emissions, prices, values;
    for (int i = 0; i < 11; ++i) {
        emissions.append(600.0 * i);
        prices.append(15.0 * i);
    }
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i)
            values.append(4.7 + 0.003 * (i - 5) * (i - 5) + 0.002 * j);
    surface->setData(&emissions, &prices, &values);
    auto *drawing = surface->widget()->findChild<QGLWidget *>();
    ASSERT_TRUE(drawing);
    // Drawn once the view has its context and its place in the page.
    ASSERT_TRUE(velorinWaitUntil([&] { return drawing->isValid() && drawing->isVisible() && drawing->width() > 100; }));
    surface->update();
    // A column of the surface or of the colour bar holds a run of coloured
    // pixels (the fringes of smoothed text hold a few).
    auto coloured = [](QRgb p) {
        return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 80;
    };
    // The columns of the surface, left of the colour bar: first and last, -1
    // when none is coloured.
    int left = -1, right = -1, width = 0;
    auto measure = [&] {
        const QImage frame = drawing->grabFrameBuffer(false);
        width = frame.width();
        QVector<bool> colouredColumn(frame.width(), false);
        for (int x = 0; x < frame.width(); ++x) {
            int count = 0;
            for (int y = 0; y < frame.height(); ++y)
                count += coloured(frame.pixel(x, y));
            colouredColumn[x] = count >= 10;
        }
        // The colour bar: the run of coloured columns furthest right.
        int bar = frame.width() - 1;
        while (bar >= 0 && !colouredColumn[bar])
            --bar;
        while (bar >= 0 && colouredColumn[bar])
            --bar;
        left = right = -1;
        for (int x = 0; x <= bar; ++x)
            if (colouredColumn[x]) {
                left = left < 0 ? x : left;
                right = x;
            }
        return width > 0 && right - left + 1 >= width / 4;
    };
    const bool spans = velorinWaitUntil(measure);
    saveScreenshot("indifferencePriceAt1024x700");
    ASSERT_GE(left, 0) << "no surface drawn";
    EXPECT_TRUE(spans) << "the surface spans " << right - left + 1 << " of " << width << " pixels";
}
