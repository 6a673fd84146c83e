// The 2-D plot form driven as a user meets it: a shown window holding the
// form beside its plot, fields changed by clicks and key presses.
#include "inspectorTestSupport.h"

#include "velorinChartView.h"
#include "velorinCheckBoxGroup.h"
#include "velorinGroupBox.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPlotViewInspectorSettings.h"

#include "jnxColorButton.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <qwt_plot.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {
const QStringList plotBoxes = {"Titles", "Sizes", "Grid", "Legend", "Curves name", "Curves color", "Colors"};

// A shown window: the form left of a plot of three curves.
class PlotInspector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&window);
        form = new velorinPlotViewInspectorSettings;
        layout->addWidget(form);
        view = std::make_unique<velorinPlotView>();
        layout->addWidget(view->widget());
        window.resize(900, 700);
        for (const char *title : {"Spot", "Mean", "Quantile"})
            addCurve(title);
        view->updateAxes();
        ASSERT_TRUE(showActive(&window));
    }

    velorinPlotCurve *addCurve(const QString &title)
    {
        curves.push_back(std::make_unique<velorinPlotCurve>(title));
        velorinPlotCurve *curve = curves.back().get();
        curve->setData({QPointF(0, curves.size()), QPointF(1, 2.0 * curves.size()), QPointF(2, 1)});
        *view << curve;
        return curve;
    }

    void removeCurve(int i) { curves.erase(curves.begin() + i); }

    // Curves up to count in all, each of a long title: a row costs its share
    // of a slice.
    void addLongCurves(int count)
    {
        while (int(curves.size()) < count)
            addCurve(QString("curve %1 ").arg(curves.size()) + QString(150, 'c'));
    }

    // The form set to the view of count long curves and refreshed: the rows
    // of "Curves name" come in slices. Gives the rows the first slice made.
    int refreshIntoSlices(int count)
    {
        form->setView(view.get());
        addLongCurves(count);
        form->update();
        return groupBox(form, "Curves name")->numberOfRows();
    }

    template <typename Field>
    Field *row(const QString &box, const QString &label)
    {
        return field<Field>(form, box, label);
    }
    QLineEdit *title(const QString &label) { return row<QLineEdit>("Titles", label); }
    QSpinBox *size(const QString &label) { return row<QSpinBox>("Sizes", label); }
    velorinCheckBoxGroup *state(const QString &box) { return row<velorinCheckBoxGroup>(box, "State"); }
    QComboBox *position() { return row<QComboBox>("Legend", "Position"); }
    QSpinBox *alpha() { return row<QSpinBox>("Curves color", "Alpha color area"); }
    jnxColorButton *color(const QString &label) { return row<jnxColorButton>("Colors", label); }
    QLineEdit *curveName(int i) { return row<QLineEdit>("Curves name", "Curve " + QString::number(i)); }
    jnxColorButton *curveColor(int i) { return row<jnxColorButton>("Curves color", "Curve " + QString::number(i)); }

    QWidget window;
    velorinPlotViewInspectorSettings *form = nullptr;
    std::unique_ptr<velorinPlotView> view;
    std::vector<std::unique_ptr<velorinPlotCurve>> curves;
};
} // namespace

TEST_F(PlotInspector, NewFormShowsItsDefaultsOnTheCommonPage)
{
    QStringList titles;
    for (velorinGroupBox *box : form->findChildren<velorinGroupBox *>())
        titles << box->title();
    EXPECT_EQ(titles, plotBoxes);

    EXPECT_EQ(size("Title")->value(), 20);
    EXPECT_EQ(size("Axes title")->value(), 15);
    EXPECT_EQ(size("Legend")->value(), 20);
    EXPECT_EQ(size("Title")->suffix(), " px");
    EXPECT_EQ(state("Grid")->checkedId(), 0);
    EXPECT_EQ(state("Legend")->checkedId(), 1);
    EXPECT_EQ(position()->currentText(), "Right");
    EXPECT_EQ(alpha()->value(), 0);
    EXPECT_EQ(alpha()->maximum(), 255);
    EXPECT_EQ(groupBox(form, "Curves name")->numberOfRows(), 0);
    EXPECT_EQ(groupBox(form, "Curves color")->numberOfRows(), 1);

    EXPECT_EQ(title("Main")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    for (QWidget *field : {static_cast<QWidget *>(title("Main")), static_cast<QWidget *>(size("Legend")),
                           static_cast<QWidget *>(color("Foreground")), static_cast<QWidget *>(alpha())})
        EXPECT_EQ(field->width(), 125);
    auto *scrollArea = form->findChild<QScrollArea *>();
    ASSERT_NE(scrollArea, nullptr);
    EXPECT_EQ(scrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scrollArea->minimumWidth(), scrollArea->maximumWidth());
    EXPECT_EQ(form->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(form->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    // Nothing to write to before a view is set.
    form->updateView();
    EXPECT_FALSE(view->isGridVisible());
}

TEST_F(PlotInspector, SetViewShowsTheViewThenWritesTheFormBackOnce)
{
    view->setTitle("A rather long title of the price plot");
    view->setTitleSize(30);
    view->setAxisTitleX("hours");
    view->setAxisTitleY("EUR/MWh");
    view->setAxisTitleSizeX(12);
    view->setLegendVisible(true);
    view->setLegendSize(11);
    view->setLegendPosition(velorinPlotView::LegendBottom);
    view->setGridVisible(true);
    view->setAlphaCurveAreaColor(40);
    view->setBackgroundColor(QColor(20, 30, 40));
    view->setForegroundColor(QColor(250, 240, 230));
    curves[1]->setColor(QColor(0, 128, 0));

    form->setView(view.get());

    EXPECT_EQ(title("Main")->text(), "A rather long title of the price plot");
    EXPECT_EQ(title("Main")->cursorPosition(), 0);
    EXPECT_EQ(title("X-axis")->text(), "hours");
    EXPECT_EQ(title("Y-axis")->text(), "EUR/MWh");
    EXPECT_EQ(size("Title")->value(), 25);
    EXPECT_EQ(size("Axes title")->value(), 12);
    EXPECT_EQ(size("Legend")->value(), 11);
    EXPECT_EQ(state("Legend")->checkedId(), 1);
    EXPECT_EQ(position()->currentText(), "Bottom");
    EXPECT_EQ(state("Grid")->checkedId(), 1);
    EXPECT_EQ(alpha()->value(), 40);
    EXPECT_EQ(color("Background")->color(), QColor(20, 30, 40));
    EXPECT_EQ(color("Foreground")->color(), QColor(250, 240, 230));
    EXPECT_EQ(groupBox(form, "Curves name")->numberOfRows(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(curveName(i + 1)->text(), curves[i]->title());
        EXPECT_EQ(curveColor(i + 1)->color(), curves[i]->color());
    }

    // The closing write-back: the clamped size reached the view, the legend
    // was made again at the right and moved back to the bottom.
    EXPECT_EQ(view->titleSize(), 25);
    EXPECT_EQ(view->axisTitleSize(QwtPlot::yLeft), 12);
    EXPECT_TRUE(view->isLegendVisible());
    EXPECT_EQ(view->legendPosition(), velorinPlotView::LegendBottom);
    EXPECT_EQ(view->title(), "A rather long title of the price plot");
    EXPECT_EQ(curves[1]->color(), QColor(0, 128, 0));

    const QImage picture = saveScreenshot(&window, "plotInspector");
    EXPECT_FALSE(isBlank(picture));
    EXPECT_FALSE(isBlank(form->grab().toImage()));
}

TEST_F(PlotInspector, EachFieldChangedByTheUserReachesThePlot)
{
    form->setView(view.get());
    const int titleSize = view->titleSize();
    struct Case
    {
        const char *what;
        std::function<void()> act;
        std::function<bool()> reached;
    };
    const std::vector<Case> cases = {
        {"main title", [&] { typeText(title("Main"), "Day-ahead prices", true); },
         [&] { return view->title() == "Day-ahead prices"; }},
        {"x title", [&] { typeText(title("X-axis"), "time", true); }, [&] { return view->axisTitleX() == "time"; }},
        {"y title", [&] { typeText(title("Y-axis"), "price", true); }, [&] { return view->axisTitleY() == "price"; }},
        {"title size", [&] { clickSpinArrow(size("Title"), 2); }, [&] { return view->titleSize() == titleSize + 2; }},
        {"axes title size", [&] { typeSpinValue(size("Axes title"), 12); },
         [&] { return view->axisTitleSize(QwtPlot::xBottom) == 12 && view->axisTitleSize(QwtPlot::yLeft) == 12; }},
        {"legend size", [&] { typeSpinValue(size("Legend"), 9); }, [&] { return view->legendSize() == 9; }},
        {"legend shown", [&] { clickCheckBox(state("Legend"), 1); }, [&] { return view->isLegendVisible(); }},
        {"legend position", [&] { chooseComboItem(position(), 3); },
         [&] { return position()->currentIndex() == 3 && view->legendPosition() == velorinPlotView::LegendTop; }},
        {"legend hidden", [&] { clickCheckBox(state("Legend"), 0); }, [&] { return !view->isLegendVisible(); }},
        {"legend shown again at its place", [&] { clickCheckBox(state("Legend"), 1); },
         [&] { return view->isLegendVisible() && view->legendPosition() == velorinPlotView::LegendTop; }},
        {"grid shown", [&] { clickCheckBox(state("Grid"), 1); }, [&] { return view->isGridVisible(); }},
        {"area alpha", [&] { typeSpinValue(alpha(), 128); }, [&] { return view->alphaCurveAreaColor() == 128.0; }},
        {"background", [&] { pickColor(color("Background"), QColor(0, 0, 64)); },
         [&] { return view->backgroundColor() == QColor(0, 0, 64); }},
        {"foreground", [&] { pickColor(color("Foreground"), QColor(255, 255, 0)); },
         [&] { return view->foregroundColor() == QColor(255, 255, 0); }},
        {"curve name", [&] { typeText(curveName(2), "Average", true); },
         [&] { return curves[1]->title() == "Average" && curves[0]->title() == "Spot"; }},
        {"curve colour", [&] { pickColor(curveColor(3), QColor(200, 0, 200)); },
         [&] { return curves[2]->color() == QColor(200, 0, 200) && curves[0]->color() != QColor(200, 0, 200); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_TRUE(c.reached());
    }
    // Every earlier change is still in place after the later ones re-applied the form.
    EXPECT_EQ(view->title(), "Day-ahead prices");
    EXPECT_EQ(view->titleSize(), titleSize + 2);
    EXPECT_TRUE(view->isGridVisible());
    EXPECT_EQ(curves[1]->title(), "Average");
    EXPECT_FALSE(isBlank(saveScreenshot(&window, "plotInspectorEdited")));
}

TEST_F(PlotInspector, TitlesApplyOnReturnOnlyAndThenTakeEveryUnfinishedEdit)
{
    view->setTitle("before");
    form->setView(view.get());

    typeText(title("X-axis"), "unfinished", false);
    typeText(title("Main"), "typed", false);
    EXPECT_EQ(view->title(), "before");
    EXPECT_EQ(view->axisTitleX(), "");

    QTest::keyClick(title("Main"), Qt::Key_Return);
    EXPECT_EQ(view->title(), "typed");
    EXPECT_EQ(view->axisTitleX(), "unfinished");
}

TEST_F(PlotInspector, RefreshAfterTheViewChangedElsewhereShowsItWithoutRestoringOldValues)
{
    form->setView(view.get());
    view->setTitle("New run");
    view->setTitleSize(14);
    view->setGridVisible(true);
    view->setLegendVisible(false);
    view->setAlphaCurveAreaColor(90);
    view->setBackgroundColor(Qt::darkGray);

    // The way a refresh reaches the form: by name, through the meta-object system.
    ASSERT_TRUE(QMetaObject::invokeMethod(form, "update"));

    EXPECT_EQ(title("Main")->text(), "New run");
    EXPECT_EQ(size("Title")->value(), 14);
    EXPECT_EQ(state("Grid")->checkedId(), 1);
    EXPECT_EQ(state("Legend")->checkedId(), 0);
    EXPECT_EQ(alpha()->value(), 90);
    EXPECT_EQ(color("Background")->color(), QColor(Qt::darkGray));
    EXPECT_EQ(view->title(), "New run");
    EXPECT_EQ(view->titleSize(), 14);
    EXPECT_TRUE(view->isGridVisible());
    EXPECT_FALSE(view->isLegendVisible());
    EXPECT_EQ(view->alphaCurveAreaColor(), 90.0);
    EXPECT_EQ(view->backgroundColor(), QColor(Qt::darkGray));
}

TEST_F(PlotInspector, AViewOfAnotherClassLeavesTheFormWithoutTarget)
{
    velorinChartView chart;
    form->setView(&chart);
    typeText(title("Main"), "ignored", true);
    clickCheckBox(state("Grid"), 1);
    EXPECT_EQ(title("Main")->text(), "ignored");
    EXPECT_EQ(state("Grid")->checkedId(), 1);
    EXPECT_EQ(groupBox(form, "Curves name")->numberOfRows(), 0);
    EXPECT_EQ(view->title(), "");
    EXPECT_FALSE(view->isGridVisible());
}

TEST_F(PlotInspector, CurveRowsGrowWithTheCurvesAndAreHiddenWhenTheyBecomeFewer)
{
    form->setView(view.get());
    velorinGroupBox *names = groupBox(form, "Curves name");

    removeCurve(2);
    form->update();
    EXPECT_EQ(names->numberOfRows(), 3);
    EXPECT_TRUE(curveName(2)->isVisible());
    EXPECT_FALSE(curveName(3)->isVisible());
    EXPECT_FALSE(names->labelFromWidget(curveName(3))->isVisible());
    EXPECT_EQ(curveName(3)->text(), "");
    EXPECT_FALSE(curveColor(3)->isVisible());

    curves[1]->setTitle("Mean, second run");
    addCurve("Low");
    addCurve("High");
    form->update();
    EXPECT_EQ(names->numberOfRows(), 4);
    const QStringList expected = {"Spot", "Mean, second run", "Low", "High"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(curveName(i + 1)->isVisible());
        EXPECT_TRUE(curveColor(i + 1)->isVisible());
        EXPECT_EQ(curveName(i + 1)->text(), expected.at(i));
        EXPECT_EQ(curveColor(i + 1)->color(), curves[i]->color());
    }

    // With the rows shown and the count kept, a name typed in the form and
    // the colours are written into the curves; a row not typed in shows the
    // title the curve was given since (a run's legend).
    typeText(curveName(2), "Average", true);
    curves[0]->setTitle("renamed elsewhere");
    curves[1]->setTitle("from the run");
    curves[3]->setColor(Qt::cyan);
    form->update();
    EXPECT_EQ(curves[0]->title(), "renamed elsewhere");
    EXPECT_EQ(curveName(1)->text(), "renamed elsewhere");
    EXPECT_EQ(curves[1]->title(), "Average");
    EXPECT_EQ(curveName(2)->text(), "Average");
    EXPECT_EQ(curves[3]->color(), curveColor(4)->color());

    curves.clear();
    form->update();
    EXPECT_FALSE(names->isVisible());
    EXPECT_FALSE(groupBox(form, "Curves color")->isVisible());
    typeSpinValue(size("Title"), 18);
    EXPECT_EQ(view->titleSize(), 18);
}

// Curve rows added to a shown form in numbers are made a slice at a time,
// the event loop turning between slices (2 000 rows made at once, each shown
// in a shown box, froze the window); each row shows at once with its curve's
// title and colour, and all are there once the loop turned. A refresh of
// fewer curves meanwhile drops the slices still to come.
TEST_F(PlotInspector, ManyCurveRowsComeASliceATimeWithTheirCurves)
{
    const int count = 1200;
    const int first = refreshIntoSlices(count);
    velorinGroupBox *names = groupBox(form, "Curves name");
    EXPECT_GT(first, 3);
    EXPECT_LT(first, count);
    for (int i = 0; i < first; ++i) {
        ASSERT_TRUE(curveName(i + 1)->isVisible()) << i;
        ASSERT_TRUE(curveColor(i + 1)->isVisible()) << i;
    }
    ASSERT_TRUE(velorinWaitUntil([&] { return names->numberOfRows() == count; })) << names->numberOfRows();
    for (int i : {0, 1, first, count / 2, count - 1}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(curveName(i + 1)->isVisible());
        EXPECT_TRUE(curveColor(i + 1)->isVisible());
        EXPECT_EQ(curveName(i + 1)->text(), curves[i]->title());
        EXPECT_EQ(curveColor(i + 1)->color(), curves[i]->color());
    }
    EXPECT_TRUE(names->isVisible());
    EXPECT_TRUE(groupBox(form, "Curves color")->isVisible());

    // Grown again and cut short before the slices came.
    while (int(curves.size()) < 2 * count)
        addCurve("more");
    form->update();
    curves.resize(5);
    form->update();
    const int cut = names->numberOfRows();
    EXPECT_LT(cut, 2 * count);
    QTest::qWait(200);
    EXPECT_EQ(names->numberOfRows(), cut);
    EXPECT_TRUE(curveName(5)->isVisible());
    EXPECT_FALSE(curveName(6)->isVisible());
}

// Each slice sets its own rows only: a row made by an earlier slice is not
// set again while the later ones come (setting a row's text would clear the
// mark of a change the user made), and a name typed into it meanwhile stays
// there and in its curve.
TEST_F(PlotInspector, LaterSlicesLeaveTheRowsMadeBeforeThemAlone)
{
    const int count = 600;
    const int first = refreshIntoSlices(count);
    velorinGroupBox *names = groupBox(form, "Curves name");
    ASSERT_LT(first, count);
    typeText(curveName(2), "Typed meanwhile", true);
    for (int i = 0; i < first; ++i)
        curveName(i + 1)->setModified(true);
    ASSERT_TRUE(velorinWaitUntil([&] { return names->numberOfRows() == count; })) << names->numberOfRows();
    for (int i = 0; i < first; ++i)
        ASSERT_TRUE(curveName(i + 1)->isModified()) << "row " << i + 1 << " was set again";
    EXPECT_EQ(curveName(2)->text(), "Typed meanwhile");
    EXPECT_EQ(curves[1]->title(), "Typed meanwhile");
    EXPECT_EQ(curveName(count)->text(), curves[count - 1]->title());

    // Nor does a refresh of the rows in line set any whose text it holds.
    for (int i = 0; i < count; ++i)
        curveName(i + 1)->setModified(true);
    form->update();
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(curveName(i + 1)->isModified()) << "row " << i + 1 << " was set again";
}

// A slice looks at its own rows only, so the slices together cost one pass
// over the rows however many there are: a title or colour a curve of an
// earlier slice's row takes meanwhile, without a refresh, shows once the
// refresh comes, not before.
TEST_F(PlotInspector, SlicesLookAtTheirOwnRowsOnlyAndARefreshAtAllOfThem)
{
    const int count = 600;
    const int first = refreshIntoSlices(count);
    ASSERT_LT(first, count);
    const QString before = curves[0]->title();
    const QColor colorBefore = curves[0]->color();
    curves[0]->setTitle("Taken meanwhile");
    curves[0]->setColor(QColor(1, 2, 3));
    ASSERT_TRUE(velorinWaitUntil([&] { return curveName(count) && curveName(count)->isVisible(); }));
    EXPECT_EQ(curveName(1)->text().toStdString(), before.toStdString());
    EXPECT_EQ(curveColor(1)->color().name().toStdString(), colorBefore.name().toStdString());

    form->update();
    EXPECT_EQ(curveName(1)->text().toStdString(), "Taken meanwhile");
    EXPECT_EQ(curveColor(1)->color().name().toStdString(), "#010203");
}

// A refresh of as many curves while the rows still come in slices shows the
// titles and colours the curves took meanwhile: in the rows made already and
// in those still to come.
TEST_F(PlotInspector, ARefreshDuringTheSlicesShowsWhatTheCurvesTookMeanwhile)
{
    const int count = 600;
    const int first = refreshIntoSlices(count);
    ASSERT_LT(first, count);
    const auto titleOf = [](int i) { return QString("run %1").arg(i); };
    const auto colorOf = [](int i) { return QColor(i % 256, 17, 200); };
    const std::vector<int> changed = {0, 1, first - 1, first, count - 1};
    for (int i : changed) {
        curves[i]->setTitle(titleOf(i));
        curves[i]->setColor(colorOf(i));
    }
    form->update();
    ASSERT_TRUE(velorinWaitUntil([&] { return curveName(count) && curveName(count)->isVisible(); }));
    for (int i : changed) {
        SCOPED_TRACE(i);
        EXPECT_EQ(curveName(i + 1)->text().toStdString(), titleOf(i).toStdString());
        EXPECT_EQ(curveColor(i + 1)->color().name().toStdString(), colorOf(i).name().toStdString());
        EXPECT_EQ(curves[i]->title().toStdString(), titleOf(i).toStdString());
        EXPECT_EQ(curves[i]->color().name().toStdString(), colorOf(i).name().toStdString());
    }
}

// A colour picked in the form survives a refresh of as many curves: its
// curve takes it again. The other rows show the colours their curves were
// given since (a project's stored colours), which the curves keep.
TEST_F(PlotInspector, AColourPickedSurvivesARefreshAndTheOthersFollowTheirCurves)
{
    form->setView(view.get());
    pickColor(curveColor(2), QColor(200, 0, 200));
    ASSERT_EQ(curves[1]->color(), QColor(200, 0, 200));
    curves[1]->setColor(Qt::darkCyan);
    curves[2]->setColor(QColor(0, 0, 0x61));
    form->update();
    EXPECT_EQ(curveColor(2)->color(), QColor(200, 0, 200));
    EXPECT_EQ(curves[1]->color(), QColor(200, 0, 200));
    EXPECT_EQ(curveColor(3)->color(), QColor(0, 0, 0x61));
    EXPECT_EQ(curves[2]->color(), QColor(0, 0, 0x61));
}

namespace {

// Adds up the rows of the box at each layout request its rows receive while
// their layout is on: the rows its passes laid out (a request that comes
// while it is off lays out nothing).
class RowsLaidOut : public QObject
{
public:
    RowsLaidOut(velorinGroupBox *box, QWidget *rows) : box(box) { rows->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QLayout *rows = static_cast<QWidget *>(watched)->layout();
        if (event->type() == QEvent::LayoutRequest && rows && rows->isEnabled())
            count += box->numberOfRows();
        return false;
    }

private:
    velorinGroupBox *box;
};

} // namespace

// The rows of many curves are laid out a few times only, not once a slice
// (each pass costs time that grows with the rows, so passes once a slice
// added up to time growing with their square: 6 s for 2 000 curves, 1 s for
// 1 000); between the passes, every
// row shown stands below the row before it, never over another, at the
// place the next pass gives it.
TEST_F(PlotInspector, ManyCurveRowsAreLaidOutAFewTimesAndStandInPlaceMeanwhile)
{
    form->setView(view.get());
    const int count = 1200;
    while (int(curves.size()) < count)
        addCurve(QString("curve %1").arg(curves.size()));
    velorinGroupBox *names = groupBox(form, "Curves name");
    velorinGroupBox *colors = groupBox(form, "Curves color");
    const auto field = [](velorinGroupBox *box, int i) { return box->fieldFromTag("Curve " + QString::number(i)); };
    const RowsLaidOut laidOut(names, field(names, 1)->parentWidget());
    // Rows 1 to the last one shown, each below the one before it.
    const auto rowsInPlace = [&](const char *kind, const std::function<QWidget *(int)> &cell) {
        for (int i = 2; i <= names->numberOfRows() && cell(i)->isVisible(); ++i) {
            const QRect above = cell(i - 1)->geometry();
            const QRect here = cell(i)->geometry();
            if (here.x() != above.x() || here.top() <= above.bottom())
                return QString("%1 row %2 at %3,%4 under row %5 at %6,%7")
                    .arg(kind).arg(i).arg(here.x()).arg(here.y()).arg(i - 1).arg(above.x()).arg(above.y());
        }
        return QString();
    };
    const auto allInPlace = [&] {
        QString misplaced = rowsInPlace("name", [&](int i) { return field(names, i); });
        if (misplaced.isEmpty())
            misplaced = rowsInPlace("label", [&](int i) { return names->labelFromWidget(field(names, i)); });
        if (misplaced.isEmpty())
            misplaced = rowsInPlace("colour", [&](int i) { return field(colors, i); });
        return misplaced;
    };
    form->update();
    QString misplaced;
    const QDeadlineTimer deadline(60000);
    while (misplaced.isEmpty() && names->numberOfRows() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        misplaced = allInPlace();
    }
    EXPECT_EQ(misplaced.toStdString(), "");
    EXPECT_TRUE(velorinWaitUntil([&] { return field(names, count) && field(names, count)->isVisible(); }));
    EXPECT_EQ(allInPlace().toStdString(), "");
    // A pass each time the rows doubled: the passes laid out the rows
    // twice or so, not once a slice.
    EXPECT_LE(laidOut.count, 3 * count);
}

// A refresh while the form is hidden keeps the names typed in it: a name
// typed is not given up for the title the run gave the curve since.
TEST_F(PlotInspector, NamesTypedSurviveARefreshWhileTheFormIsHidden)
{
    form->setView(view.get());
    typeText(curveName(2), "Average", true);
    QTest::mouseClick(title("Main"), Qt::LeftButton);
    ASSERT_EQ(curves[1]->title(), "Average");
    curves[0]->setTitle("from the run");
    curves[1]->setTitle("from the run too");

    form->hide();
    form->update();
    form->show();

    EXPECT_EQ(curveName(1)->text(), "from the run");
    EXPECT_EQ(curveName(2)->text(), "Average");
    EXPECT_EQ(curves[1]->title(), "Average");
    EXPECT_EQ(curveName(3)->text(), "Quantile");
    EXPECT_EQ(groupBox(form, "Curves name")->numberOfRows(), 3);
}

TEST_F(PlotInspector, CurveCountDroppingWhileAHiddenRowHasTheFocusRenamesNothing)
{
    form->setView(view.get());
    QLineEdit *third = curveName(3);
    typeText(third, "Renamed", false);
    ASSERT_TRUE(third->hasFocus());
    QSignalSpy finished(third, &QLineEdit::editingFinished);

    removeCurve(2);
    removeCurve(1);
    form->update();

    EXPECT_GE(finished.count(), 1);
    EXPECT_FALSE(third->isVisible());
    EXPECT_EQ(third->text(), "");
    ASSERT_EQ(view->plotCurveList().size(), 1);
    EXPECT_EQ(curves[0]->title(), "Spot");
    EXPECT_EQ(curveName(1)->text(), "Spot");
}

TEST_F(PlotInspector, AViewDestroyedBeforeItsFormIsNoLongerTouched)
{
    form->setView(view.get());
    view.reset();
    clickCheckBox(state("Grid"), 1);
    typeText(curveName(1), "after the view", true);
    form->update();
    EXPECT_EQ(state("Grid")->checkedId(), 1);
    EXPECT_EQ(curves[0]->title(), "Spot");
}
