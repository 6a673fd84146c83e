/*
 * Drives the HJB tab through its widgets with mouse clicks, key presses and answered dialogs, then
 * checks what the form shows, which message stops a run and which signal a permitted run emits.
 * The fixture builds a fresh tab for each test and links it to a spot tab and a portfolio tab,
 * because the run checks read those forms too. The typical path is to set a valid grid, change one
 * input, click a button, and compare the messages shown and the signals counted. A run that is let
 * through is seen only as its signal, so results of the solver are not checked here.
 */
#include "guiToolkitTestSupport.h"
#include "guimarketTestSupport.h"
#include "velorinWaitUntil.h"

#include "velorinCheckBoxGroup.h"
#include "velorinGroupBox.h"
#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinPlot3DView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPluginTestSuite.h"
#include "velorinPortfolioTab.h"
#include "velorinRunFiles.h"
#include "velorinRunTarget.h"
#include "velorinSpotTab.h"

#include <jnxContainerVector.h>
#include <jnxLogger.h>
#include <velorinStructuredGrid.h>
#include <velorinValueFunctionFile.h>
#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace {

// An empty array also stands for a file that cannot be opened, so a comparison with non-empty
// bytes fails for a missing file as well as for a changed one. It cannot tell an empty file from a
// missing one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Owns the three linked tabs and the arrays of the test surface. The helpers find widgets by the
// titles and labels shown on the form, so renaming a label there makes them return null here.
class HJBTabTest : public velorinPluginTestSuite
{
protected:
    // The links are made before the other two forms are filled, so the HJB tab is already
    // connected to them when their values arrive. A window that is not exposed within the deadline
    // fails the ASSERT, and googletest then skips the test body but still calls TearDown.
    void SetUp() override
    {
        tab.reset(new velorinHJBTab);
        spot.reset(new velorinSpotTab);
        portfolio.reset(new velorinPortfolioTab);
        tab->setSpotTab(spot.get());
        tab->setPortfolioTab(portfolio.get());
        fillSpotParameters(spot.get());
        fillPortfolioNumbers(portfolio.get());
        tab->resize(1300, 900);
        // Without a window manager the X server never activates the window: exposure is enough.
        tab->show();
        tab->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get(), velorinWaitDeadlineMs));
    }
    void TearDown() override
    {
        // The HJB tab goes first because it was handed plain pointers to the other two; it must
        // not outlive them.
        tab.reset();
        portfolio.reset();
        spot.reset();
    }

    // Gives null when the label leads to no widget or to one of another type, as do the three
    // lookups below. Tests that use the result straight away rely on the exact box title and
    // label.
    QLineEdit *field(const QString &box, const QString &label) const
    {
        return qobject_cast<QLineEdit *>(formField(tab.get(), box, label));
    }
    QComboBox *combo(const QString &box, const QString &label) const
    {
        return qobject_cast<QComboBox *>(formField(tab.get(), box, label));
    }
    velorinCheckBoxGroup *group(const QString &box, const QString &label) const
    {
        return qobject_cast<velorinCheckBoxGroup *>(formField(tab.get(), box, label));
    }
    QPushButton *button(const QString &box, const QString &label) const
    {
        return qobject_cast<QPushButton *>(formField(tab.get(), box, label));
    }
    // The keys arrive one by one, so the form passes through unfinished texts: "0.35" is seen as
    // empty, "0", "0.", "0.3" and then "0.35". An empty text presses no key and just leaves the
    // field cleared, which the cases for missing numbers use.
    void type(QLineEdit *edit, const QString &text) const
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Picks the item of a combo box as a user does, with the keyboard on the open list.
    void choose(QComboBox *box, int index) const
    {
        // The list must be open before its view can take the keys.
        QTest::mouseClick(box, Qt::LeftButton);
        QWidget *popup = box->view();
        // The distance is signed and counted from the current item: from 0 to 2 it sends two
        // Downs, from 2 to 1 one Up. Choosing the current item sends only Return.
        int steps = index - box->currentIndex();
        for (; steps > 0; --steps)
            QTest::keyClick(popup, Qt::Key_Down);
        for (; steps < 0; ++steps)
            QTest::keyClick(popup, Qt::Key_Up);
        QTest::keyClick(popup, Qt::Key_Return);
    }
    // Clicks the box of that id in a check-box group.
    void click(velorinCheckBoxGroup *boxes, int id) const
    {
        // The search for children promises no order on screen, so the buttons are sorted by x + y.
        // For a single row or column this gives left to right or top to bottom: buttons at (0, 0)
        // and (60, 0) get the sums 0 and 60 and become ids 0 and 1.
        QList<QAbstractButton *> buttons = boxes->findChildren<QAbstractButton *>();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton *a, QAbstractButton *b) { return a->x() + a->y() < b->x() + b->y(); });
        // Without a point the click would land in the middle of the widget, which can lie past the
        // box and its text when the widget is wide. Four pixels from the left edge at half height
        // aims at the box itself.
        QTest::mouseClick(buttons.at(id), Qt::LeftButton, {}, QPoint(4, buttons.at(id)->height() / 2));
    }
    // The known good start for the run checks: 0 to 100 in 11 points and 10 to 90 in 9 points,
    // both a spacing of 10. Tests that expect a refusal then spoil a single input, so the message
    // can only come from that one.
    void validGrid() const
    {
        tab->setEmissionMinValue(0);
        tab->setEmissionMaxValue(100);
        tab->setEmissionNumberOfValues(11);
        tab->setSpotMinValue(10);
        tab->setSpotMaxValue(90);
        tab->setSpotNumberOfValues(9);
    }
    // Null if the view has no surface under that name; feedSurface uses the result without a
    // check.
    velorinPlot3DView *valueSurface() const
    {
        return qobject_cast<velorinPlot3DView *>(tab->hjbView()->views().value("HJBValueFunctionSurface"));
    }
    // Gives the value function surface 2 x 2 points, which is enough for the runs that need a
    // surface that is not empty. Call it once in a test: the values are appended, so a second call
    // would leave four x, four y and eight z values, which no longer fit together.
    void feedSurface()
    {
        for (double v : {0.0, 1.0})
            x << v, y << v;
        for (double v : {1.0, 2.0, 3.0, 5.0})
            z << v;
        valueSurface()->setData(&x, &y, &z);
    }

    // A field of the portfolio tab, typed into as a user does.
    QLineEdit *portfolioField(const QString &box, const QString &label) const
    {
        return qobject_cast<QLineEdit *>(formField(portfolio.get(), box, label));
    }
    // Clicks the button and returns the messages shown.
    QStringList click(QPushButton *button, QMessageBox::StandardButton answer = QMessageBox::Ok) const
    {
        // The answerer must exist before the click, because a modal dialog keeps mouseClick from
        // returning until something answers it. The empty list means that no file name is
        // supplied. An empty result tells the caller that the click raised no message.
        DialogAnswerer answerer(QStringList(), answer);
        QTest::mouseClick(button, Qt::LeftButton);
        return answerer.messages();
    }

    // The surface is given the addresses of these arrays. They are declared before the tab, and
    // TearDown destroys the tab while they still exist, so the order keeps those addresses valid
    // for as long as the surface lives.
    jnxContainerVector<double> x, y, z;
    std::unique_ptr<velorinSpotTab> spot;
    std::unique_ptr<velorinPortfolioTab> portfolio;
    std::unique_ptr<velorinHJBTab> tab;
};

// Steps of one hour over the previous calendar year, from its first hour to its last: 365 x 24 - 1
// = 8759, or 366 x 24 - 1 = 8783 in a leap year. It is worked out from today's date because the
// default period moves with the year.
int defaultSteps()
{
    const int year = QDate::currentDate().year() - 1;
    return QDate::isLeapYear(year) ? 8783 : 8759;
}

TEST_F(HJBTabTest, viewHoldsThreeSurfacesAndTheIsolines)
{
    // The names are listed in ascending order, and the comparison is between ordered lists, so a
    // new view has to be added at its sorted place.
    const QStringList names = {"HJBIndifferencePriceSurface", "HJBInitialValueFunctionSurface", "HJBIsolines",
                               "HJBValueFunctionSurface"};
    EXPECT_EQ(tab->hjbView()->views().keys(), names);
    for (const char *name : {"HJBIndifferencePriceSurface", "HJBInitialValueFunctionSurface", "HJBValueFunctionSurface"}) {
        auto *surface = qobject_cast<velorinPlot3DView *>(tab->hjbView()->views().value(name));
        ASSERT_TRUE(surface) << name;
        EXPECT_EQ(surface->axisTitleX(), "Emission");
        EXPECT_EQ(surface->axisTitleY(), "Spot");
    }
    auto *isolines = qobject_cast<velorinPlotView *>(tab->hjbView()->views().value("HJBIsolines"));
    ASSERT_TRUE(isolines);
    EXPECT_EQ(isolines->title(), "Isolines");
    EXPECT_EQ(valueSurface()->title(), "Value function");

    feedSurface();
    // The curve is a local that the plot only refers to. Cleaning the tab takes it off the plot
    // before it goes out of scope.
    velorinPlotCurve curve("iso");
    curve.setData({QPointF(0, 1), QPointF(1, 2)});
    *isolines << &curve;
    EXPECT_FALSE(isBlank(saveScreenshot(tab.get(), "hjbTab")));
    tab->clean();
    EXPECT_TRUE(isolines->plotCurveList().isEmpty());
    EXPECT_EQ(valueSurface()->numberOfPointsX(), 0) << "a cleaned tab shows nothing of its earlier runs";
}

TEST_F(HJBTabTest, initialFormAfterTheMarketTabIsLinked)
{
    // Theta decides the scheme: 0 is the implicit one, where the field is locked because there is
    // nothing to choose.
    EXPECT_EQ(combo("Parameters", "Scheme")->currentText(), "Implicit");
    EXPECT_FALSE(field("Parameters", "Theta")->isEnabled());
    EXPECT_EQ(field("Parameters", "Theta")->text(), "0");
    EXPECT_EQ(field("Parameters", "CFL number")->text(), "0.7");
    EXPECT_EQ(field("Parameters", "Tolerance")->text(), "1e-05");
    // In the yes/no groups choice 0 is yes and 1 is no. Here the number of steps is not imposed,
    // so the maximum is locked and filled by the form with the steps of the default period.
    EXPECT_EQ(tab->numberOfTimeStepsImposed(), 1);
    EXPECT_FALSE(field("Parameters", "Maximum number of time steps")->isEnabled());
    EXPECT_EQ(tab->maximumNumberOfTimeSteps(), defaultSteps());
    EXPECT_EQ(tab->gridDimension(), 1);
    // Again 1 means no: the value function is not saved, so its file button is disabled.
    EXPECT_EQ(tab->writeValueFunctionHJBFile(), 1);
    EXPECT_FALSE(button("Solver", "Value function file name")->isEnabled());
    EXPECT_EQ(tab->isolinesGraph(), "Indifference price");
    EXPECT_EQ(tab->isolinesXaxis(), 0);
    EXPECT_EQ(tab->isolinesYaxis(), 2);
    EXPECT_EQ(tab->allowedSize(), 1.0);
    for (velorinGroupBox *box : tab->findChildren<velorinGroupBox *>())
        EXPECT_EQ(box->fieldFromTag("Dimension"), nullptr) << "the grid box is never shown";
}

TEST_F(HJBTabTest, gettersAndSettersRoundTrip)
{
    // The fields show six significant digits and the getters read the text back, so digits beyond
    // those are lost: 0.123456789 returns as 0.123457, and 1234567 further down returns as
    // 1234570.
    tab->setCFL(0.123456789);
    EXPECT_EQ(field("Parameters", "CFL number")->text(), "0.123457");
    EXPECT_DOUBLE_EQ(tab->cfl(), 0.123457);

    // Setting a theta other than 0 moves the scheme to Explicit and unlocks the field; setting 0
    // moves it back and locks it again.
    tab->setTheta(0.5);
    EXPECT_EQ(combo("Parameters", "Scheme")->currentText(), "Explicit");
    EXPECT_TRUE(field("Parameters", "Theta")->isEnabled());
    EXPECT_DOUBLE_EQ(tab->theta(), 0.5);
    tab->setTheta(0);
    EXPECT_EQ(combo("Parameters", "Scheme")->currentText(), "Implicit");
    EXPECT_FALSE(field("Parameters", "Theta")->isEnabled());

    struct Case
    {
        const char *box;
        const char *label;
        const char *text;
        long long read;
    };
    // Whole numbers are read from the text by cutting the fraction towards zero, so 8759.9 gives
    // 8759 and -3.9 gives -3. Text that is no number, nan, or a value too large for the type gives
    // 0.
    const Case counts[] = {
        {"Parameters", "Maximum number of time steps", "8759.9", 8759},
        {"Parameters", "Maximum number of time steps", "1e30", 0},
        {"Parameters", "Number of policy iterations", "15.7", 15},
        {"Emission interval", "Number of values", "abc", 0},
        {"Spot price interval", "Number of values", "-3.9", -3},
        {"Solver", "View refresh time step", "nan", 0},
    };
    // Choice 0 leaves the maximum to the user; under choice 1 the form fills that field itself.
    tab->setNumberOfTimeStepsImposed(0);
    for (const Case &c : counts) {
        field(c.box, c.label)->setText(c.text);
        const QString label = c.label;
        const QString box = c.box;
        // "Number of values" occurs in two boxes, so the label alone does not tell which getter to
        // call. The box decides for those two, and what is left over is the view refresh step.
        long long read = label == "Maximum number of time steps" ? tab->maximumNumberOfTimeSteps()
                         : label == "Number of policy iterations" ? tab->numberOfPolicyIterations()
                         : box == "Emission interval"             ? tab->emissionNumberOfValues()
                         : box == "Spot price interval"           ? tab->spotNumberOfValues()
                                                                  : tab->viewRefreshTimeStep();
        EXPECT_EQ(read, c.read) << c.label << " " << c.text;
    }

    // Set in one block and read back afterwards, so that a setter which disturbs another field
    // would show up.
    tab->setTolerance(0.00001);
    tab->setNumberOfPolicyIterations(20);
    tab->setLinearSolver(3);
    tab->setEmissionMinValue(-1.5);
    tab->setEmissionMaxValue(1234567.0);
    tab->setEmissionNumberOfValues(41);
    tab->setSpotMinValue(2);
    tab->setSpotMaxValue(200);
    tab->setSpotNumberOfValues(31);
    tab->setViewRefreshTimeStep(5);
    tab->setAllowedSize(2.5);
    tab->setIsolinesXaxis(1);
    tab->setIsolinesYaxis(0);
    tab->setIsolinesZvalues("1 2  3");
    EXPECT_EQ(field("Parameters", "Tolerance")->text(), "1e-05");
    EXPECT_EQ(tab->numberOfPolicyIterations(), 20);
    EXPECT_EQ(tab->linearSolver(), 3);
    EXPECT_EQ(combo("Parameters", "Linear solver")->currentText(), "Jacobi");
    EXPECT_DOUBLE_EQ(tab->emissionMinValue(), -1.5);
    EXPECT_DOUBLE_EQ(tab->emissionMaxValue(), 1.23457e6);
    EXPECT_EQ(tab->emissionNumberOfValues(), 41);
    EXPECT_DOUBLE_EQ(tab->spotMinValue(), 2);
    EXPECT_DOUBLE_EQ(tab->spotMaxValue(), 200);
    EXPECT_EQ(tab->spotNumberOfValues(), 31);
    EXPECT_EQ(tab->viewRefreshTimeStep(), 5);
    EXPECT_DOUBLE_EQ(tab->allowedSize(), 2.5);
    EXPECT_EQ(tab->isolinesXaxis(), 1);
    EXPECT_EQ(tab->isolinesYaxis(), 0);
    EXPECT_EQ(tab->isolinesZvalues(), "1 2  3");

    // The getter answers 1 whatever index is set, so a value stored for this setting cannot change
    // the dimension.
    for (int index : {0, 1, 2}) {
        tab->setGridDimension(index);
        EXPECT_EQ(tab->gridDimension(), 1);
    }

    tab->setIsolinesGraph("Value function");
    EXPECT_EQ(tab->isolinesGraph(), "Value function");
    tab->setIsolinesGraph("Indifference price");
    EXPECT_EQ(tab->isolinesGraph(), "Indifference price");
    EXPECT_EQ(combo("Isolines", "Surface plot")->currentIndex(), 1);
    // A name that matches no item leaves the earlier choice in place instead of clearing it.
    tab->setIsolinesGraph("value function");
    EXPECT_EQ(tab->isolinesGraph(), "Indifference price") << "the match is case-sensitive";

    tab->setValueFunctionHJBFileName("/tmp/some.dir/value.function.txt");
    EXPECT_EQ(tab->valueFunctionHJBFileName(), "/tmp/some.dir/value.function.txt");
    // Shown quoted: whole in the tool tip, cut to the field's width on the button.
    EXPECT_EQ(button("Solver", "Value function file name")->toolTip(), "\"/tmp/some.dir/value.function.txt\"");
    EXPECT_TRUE(button("Solver", "Value function file name")->text().endsWith("txt\""));
    tab->setValueFunctionHJBFileName("");
    EXPECT_EQ(button("Solver", "Value function file name")->text(), "");
}

TEST_F(HJBTabTest, imposedStepsOrderRule)
{
    // Turning the imposed count off makes the form work out the maximum again, so the 100 set just
    // before is lost. Code that restores a saved form must therefore set the choice first and the
    // number second.
    tab->setMaximumNumberOfTimeSteps(100);
    tab->setNumberOfTimeStepsImposed(1);
    EXPECT_EQ(tab->maximumNumberOfTimeSteps(), defaultSteps());

    // In this order the 100 stands, although its field is locked, until a change that makes the
    // form count again.
    tab->setNumberOfTimeStepsImposed(1);
    tab->setMaximumNumberOfTimeSteps(100);
    EXPECT_EQ(tab->maximumNumberOfTimeSteps(), 100);
    EXPECT_FALSE(field("Parameters", "Maximum number of time steps")->isEnabled());

    // A change on the spot tab triggers that count: with steps of two hours the whole-number
    // division gives 8759 / 2 = 4379, or 8783 / 2 = 4391 after a leap year.
    spot.get()->setSimulationTimeStep(2);
    EXPECT_EQ(tab->maximumNumberOfTimeSteps(), defaultSteps() / 2);
}

TEST_F(HJBTabTest, formRulesFollowUserInput)
{
    QComboBox *scheme = combo("Parameters", "Scheme");
    QLineEdit *theta = field("Parameters", "Theta");
    // Item 1 is Explicit. Switching to it unlocks theta but leaves its 0; going back to item 0
    // below throws away the 0.25 typed in between.
    choose(scheme, 1);
    EXPECT_TRUE(theta->isEnabled());
    EXPECT_EQ(theta->text(), "0");
    type(theta, "0.25");
    EXPECT_DOUBLE_EQ(tab->theta(), 0.25);
    choose(scheme, 0);
    EXPECT_FALSE(theta->isEnabled());
    EXPECT_EQ(theta->text(), "0");

    QLineEdit *maximum = field("Parameters", "Maximum number of time steps");
    click(group("Parameters", "Number of time steps imposed"), 0);
    EXPECT_EQ(tab->numberOfTimeStepsImposed(), 0);
    EXPECT_TRUE(maximum->isEnabled());
    type(maximum, "500");
    // The period is shortened while the user's own maximum is in force, so the 500 must stay. Only
    // giving up the imposed count, two lines on, makes the form adopt the new period.
    spot->setEndDate(velorinWallClock::dateText(QDate(QDate::currentDate().year() - 1, 6, 30)));
    EXPECT_EQ(tab->maximumNumberOfTimeSteps(), 500);
    click(group("Parameters", "Number of time steps imposed"), 1);
    EXPECT_FALSE(maximum->isEnabled());
    const int year = QDate::currentDate().year() - 1;
    // The last day counts up to its 23rd hour. From 1 January to 30 June are 180 days, so 180 x 24
    // + 23 = 4343 steps, or 181 x 24 + 23 = 4367 in a leap year.
    const int hours = QDate(year, 1, 1).daysTo(QDate(year, 6, 30)) * 24 + 23;
    EXPECT_EQ(tab->maximumNumberOfTimeSteps(), hours);
    // The HJB tab repeats the period of the spot tab, so the date set there must appear here.
    EXPECT_EQ(qobject_cast<QDateEdit *>(formField(tab.get(), "Reference period for the simulation", "End date"))->date(),
              QDate(year, 6, 30));

    QPushButton *file = button("Solver", "Value function file name");
    // The name is set while saving is off and must survive switching it on and off, so a user who
    // changes their mind does not have to choose the file again.
    tab->setValueFunctionHJBFileName("/tmp/kept.txt");
    click(group("Solver", "Save value function"), 0);
    EXPECT_TRUE(file->isEnabled());
    click(group("Solver", "Save value function"), 1);
    EXPECT_FALSE(file->isEnabled());
    EXPECT_EQ(tab->valueFunctionHJBFileName(), "/tmp/kept.txt");
}

TEST_F(HJBTabTest, valueFunctionDialogAppendsTheFilterSuffix)
{
    QTemporaryDir dir;
    tab->setWriteValueFunctionHJBFile(0);
    {
        // The name is given without a suffix, and the dialog's only filter supplies ".txt".
        DialogAnswerer answerer({dir.filePath("result")});
        QTest::mouseClick(button("Solver", "Value function file name"), Qt::LeftButton);
        ASSERT_EQ(answerer.fileDialogs.size(), 1);
        EXPECT_EQ(answerer.fileDialogs.first().caption, "Value function file name");
        EXPECT_EQ(answerer.fileDialogs.first().nameFilters, QStringList("TXT file (*.txt)"));
    }
    EXPECT_EQ(tab->valueFunctionHJBFileName(), dir.filePath("result.txt"));
    // The getter keeps the path as it was chosen, while the tool tip shows it with links in the
    // folder resolved. The two differ where the temporary folder is itself reached through a link.
    EXPECT_EQ(button("Solver", "Value function file name")->toolTip(),
              '"' + QDir::toNativeSeparators(QFileInfo(dir.path()).canonicalFilePath() + "/result.txt") + '"');
    {
        // A dialog that yields no name changes nothing: the file chosen before stays.
        DialogAnswerer answerer({QString()});
        QTest::mouseClick(button("Solver", "Value function file name"), Qt::LeftButton);
    }
    EXPECT_EQ(tab->valueFunctionHJBFileName(), dir.filePath("result.txt"));
}

TEST_F(HJBTabTest, hjbRunCheckMessagesInOrder)
{
    QTemporaryDir dir;
    struct Case
    {
        std::function<void(velorinHJBTab *)> set;
        QString message;
    };
    const QString missingFolder = dir.filePath("missing/value.txt");
    // Each entry spoils one thing in a valid form. Equal bounds are refused like reversed ones: 0
    // and 0 for the emission, 10 and 10 for the spot price. The entries with inf, 1e10 and nan
    // write the text directly, since the point is that the message quotes what the field holds,
    // not the 0 a getter would make of it.
    const Case cases[] = {
        {[](velorinHJBTab *t) { t->setEmissionMinValue(0); t->setEmissionMaxValue(0); },
         "Emission interval: minimum value must be less than maximum value"},
        {[](velorinHJBTab *t) { t->setEmissionMaxValue(-1); }, "Emission interval: minimum value must be less than maximum value"},
        {[](velorinHJBTab *t) { t->setEmissionNumberOfValues(1); }, "Emission interval: number of values must be at least 2"},
        {[](velorinHJBTab *t) { t->setSpotNumberOfValues(0); }, "Spot price interval: number of values must be at least 2"},
        {[](velorinHJBTab *t) { t->setSpotMaxValue(10); }, "Spot price interval: minimum value must be less than maximum value"},
        {[this](velorinHJBTab *) { field("Spot price interval", "Maximum value")->setText("inf"); },
         "\"Maximum value\" in \"Spot price interval\" holds inf, which is out of range."},
        {[this](velorinHJBTab *) { field("Emission interval", "Number of values")->setText("1e10"); },
         "\"Number of values\" in \"Emission interval\" holds 1e10, which is out of range: it must lie between 2 "
         "and 2147483647."},
        {[this](velorinHJBTab *) { field("Solver", "View refresh time step")->setText("nan"); },
         "\"View refresh time step\" in \"Solver\" holds nan, which is out of range: it must lie between "
         "-2147483648 and 2147483647."},
        {[](velorinHJBTab *t) { t->setNumberOfTimeStepsImposed(0); t->setMaximumNumberOfTimeSteps(0); },
         "\"Maximum number of time steps\" in \"Parameters\" must be greater than 0."},
        {[](velorinHJBTab *t) { t->setWriteValueFunctionHJBFile(0); t->setValueFunctionHJBFileName(""); },
         "Value function file name must be specified."},
        {[missingFolder](velorinHJBTab *t) { t->setWriteValueFunctionHJBFile(0); t->setValueFunctionHJBFileName(missingFolder); },
         "Wrong value function file name: the folder " + QDir::toNativeSeparators(dir.filePath("missing"))
             + " takes no file"},
        {[&dir](velorinHJBTab *t) { t->setWriteValueFunctionHJBFile(0); t->setValueFunctionHJBFileName(dir.path()); },
         "Wrong value function file name: " + QDir::toNativeSeparators(dir.path()) + " is a folder"},
    };
    for (const Case &c : cases) {
        // The form is shared by the cases, so what an earlier one spoiled is put right first. The
        // file name is not reset; with saving off it is not asked about.
        validGrid();
        tab->setWriteValueFunctionHJBFile(1);
        tab->setNumberOfTimeStepsImposed(1);
        field("Solver", "View refresh time step")->setText("10");
        c.set(tab.get());
        QSignalSpy spy(tab.get(), &velorinHJBTab::hjbClicked);
        DialogAnswerer answerer;
        QTest::mouseClick(button("Solver", "Simulate"), Qt::LeftButton);
        // Comparing the whole list also proves that the check stops at the first problem and shows
        // a single message.
        EXPECT_EQ(answerer.messages(), QStringList(c.message));
        ASSERT_FALSE(answerer.messageBoxes.isEmpty());
        EXPECT_EQ(answerer.messageBoxes.first().title, "Velorin");
        EXPECT_EQ(spy.count(), 0);
    }
    // The refusal must not create the missing folder or the file in it.
    EXPECT_FALSE(QFile::exists(missingFolder));
}

TEST_F(HJBTabTest, passingHjbCheckKeepsTheValueFunctionFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("value.txt");
    // A small grid of 2 x 2 points, needed only to write the header by which a file is recognised
    // as one from a run.
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(2);
    for (int dimension : {0, 1}) {
        grid.setNumberOfPoints(dimension, 2);
        jnxContainerVector<double> coordinates;
        coordinates << 0.0 << 1.0;
        grid.setCoordinates(dimension, coordinates);
    }
    {
        // The block closes the file at its end, so the header is on disk before its bytes are read
        // for the later comparison.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(velorinValueFunctionFile::writeHeader(file, grid, 4));
    }
    const QByteArray written = fileBytes(path);

    validGrid();
    tab->setWriteValueFunctionHJBFile(0);
    tab->setValueFunctionHJBFileName(path);
    QSignalSpy spy(tab.get(), &velorinHJBTab::hjbClicked);
    // No message at all: a file with the header of a run may be overwritten without asking. The
    // check itself must leave its bytes alone, as the comparison below shows.
    EXPECT_EQ(click(button("Solver", "Simulate")), QStringList());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(fileBytes(path), written);

    // A missing file is left to the run, which writes it whole: the check
    // leaves nothing in the folder.
    const QString fresh = dir.filePath("fresh.txt");
    tab->setValueFunctionHJBFileName(fresh);
    EXPECT_EQ(click(button("Solver", "Simulate")), QStringList());
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(QFile::exists(fresh));
    // Hidden entries are listed too, so a temporary file left behind by the check would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList("value.txt"));
}

// A project names its value-function file: a file that is not one a run
// wrote is overwritten only when the user answers Yes.
TEST_F(HJBTabTest, aFileNotOfARunIsOverwrittenOnlyWhenTheUserAgrees)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    const QByteArray notes("earlier result\n1 2 3\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(notes);
    // Closed here so that the text is on disk before the tab looks at the file and before its
    // bytes are compared.
    file.close();

    validGrid();
    tab->setWriteValueFunctionHJBFile(0);
    tab->setValueFunctionHJBFileName(path);
    // The question names the file by its canonical path, so the expected text is built from that
    // and not from the path given to the tab.
    const QString question = "The value function file \"" + QFileInfo(path).canonicalFilePath()
                             + "\" is not a value function file written by a run: the run would overwrite it. "
                               "Overwrite it?";
    QSignalSpy spy(tab.get(), &velorinHJBTab::hjbClicked);
    {
        DialogAnswerer answerer(QStringList(), QMessageBox::No);
        QTest::mouseClick(button("Solver", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), QStringList(question));
        ASSERT_EQ(answerer.messageBoxes.size(), 1);
        EXPECT_EQ(answerer.messageBoxes.first().icon, QMessageBox::Question);
        EXPECT_EQ(answerer.messageBoxes.first().title, "Velorin");
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(fileBytes(path), notes);

    // Return takes the default answer, No.
    QStringList asked;
    QTimer returnKey;
    // The message box runs its own event loop inside mouseClick, so a timer is the way to reach it
    // from here. Each tick looks for a visible message box, notes its text and presses Return.
    // Once the box is closed later ticks find nothing, so a single entry in the list means the
    // question came up once. No DialogAnswerer is used, because it would pick a button itself and
    // the default would go untested.
    QObject::connect(&returnKey, &QTimer::timeout, [&asked] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (box && box->isVisible()) {
                asked << box->text();
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
        }
    });
    returnKey.start(10);
    QTest::mouseClick(button("Solver", "Simulate"), Qt::LeftButton);
    returnKey.stop();
    EXPECT_EQ(asked, QStringList(question));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(fileBytes(path), notes);

    // Agreed, the file is kept until the run puts its own in place.
    EXPECT_EQ(click(button("Solver", "Simulate"), QMessageBox::Yes), QStringList(question));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(fileBytes(path), notes);
}

// The file named was there when it was chosen and went since: the run
// would create it, and asks so, naming it as the question about a file of
// the user's does; "No" creates nothing, "Yes" lets the run start.
TEST_F(HJBTabTest, aFileRemovedSinceItWasChosenIsCreatedOnlyWhenTheUserAgrees)
{
    QTemporaryDir dir;
    // The folder is made canonical first, because the question quotes the path and would otherwise
    // not match where the temporary folder lies behind a link.
    const QString path = QDir(QFileInfo(dir.path()).canonicalFilePath()).filePath("vf.dat");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier result\n");
    file.close();

    validGrid();
    tab->setWriteValueFunctionHJBFile(0);
    // The name is set while the file exists and the file is removed only afterwards. This order is
    // what the test is about: a name that was new from the start raises no question, as the test
    // with "fresh.txt" shows.
    tab->setValueFunctionHJBFileName(path);
    ASSERT_TRUE(QFile::remove(path));
    const QString question = "The HJB page names the value function file \"" + path
                             + "\", which does not exist: the run would create it. Create it?";
    QSignalSpy spy(tab.get(), &velorinHJBTab::hjbClicked);
    EXPECT_EQ(click(button("Solver", "Simulate"), QMessageBox::No), QStringList(question));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(click(button("Solver", "Simulate"), QMessageBox::Yes), QStringList(question));
    EXPECT_EQ(spy.count(), 1);
    // Neither answer leaves a file: after Yes it is for the run to create it, and no run takes
    // place here.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // A link put there since, even one that leads nowhere, is asked about
    // as such: the run would create the file it leads to.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), path));
    // Two spellings of the target appear in the text: the link's own content as it was stored, and
    // the canonical path of the file that would be written.
    EXPECT_EQ(click(button("Solver", "Simulate"), QMessageBox::No),
              QStringList("The value function file \"" + path + "\" was replaced by a link since it was chosen: \""
                          + path + "\" is a link of yours to \"" + dir.filePath("nowhere") + "\". The run would write \""
                          + QDir(QFileInfo(dir.path()).canonicalFilePath()).filePath("nowhere")
                          + "\" through the link, which does not exist: the run would create it. Write through the "
                            "link?"));
    EXPECT_EQ(spy.count(), 1);
}

// Another program put something else in the place of the file chosen (an
// editor's save, a sync tool, a link of the user's): the question names what
// was put there and what the run would write, and what it asks is what the
// run's write then does.
TEST_F(HJBTabTest, whatAnotherProgramPutInPlaceOfTheFileIsAskedAboutAsSuch)
{
    QTemporaryDir dir;
    const QDir folder(QFileInfo(dir.path()).canonicalFilePath());
    // The chosen file, a second file with the header of a run for the link to lead to, and a plain
    // text file that is moved over the chosen one.
    const QString path = folder.filePath("vf.txt");
    const QString run = folder.filePath("vf_run.txt");
    const QString notes = folder.filePath("notes.txt");
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(2);
    for (int dimension : {0, 1}) {
        grid.setNumberOfPoints(dimension, 2);
        jnxContainerVector<double> coordinates;
        coordinates << 0.0 << 1.0;
        grid.setCoordinates(dimension, coordinates);
    }
    // put makes the replacement and tells whether it worked; landing is the path the run's write
    // must end at, which for a link is the file behind it.
    struct Case
    {
        const char *name;
        std::function<bool()> put;
        QString question;
        QString landing;
    };
    // The link holds a relative target, which the question quotes as stored while naming the
    // written file in full. The second case calls the system's rename because it replaces an
    // existing file, whereas QFile::rename refuses to.
    const Case cases[] = {
        {"linkOfTheUsers", [&] { return QFile::remove(path) && QFile::link(QStringLiteral("vf_run.txt"), path); },
         "The value function file \"" + path + "\" was replaced by a link since it was chosen: \"" + path
             + "\" is a link of yours to \"vf_run.txt\". The run would write \"" + run
             + "\" through the link. Write through the link?",
         run},
        {"anotherFile", [&] { return ::rename(QFile::encodeName(notes).constData(), QFile::encodeName(path).constData()) == 0; },
         "The value function file \"" + path + "\" was replaced by another program since it was chosen: the run "
             "would overwrite the file now under its name, which is not a value function file written by a run. "
             "Overwrite it?",
         path},
    };
    validGrid();
    tab->setWriteValueFunctionHJBFile(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // After the first case this path is a link, and opening it for writing would write into
        // the file it leads to. Removing it takes away the link itself, so the loop below creates
        // a plain file again.
        QFile::remove(path);
        // Both files get a valid header, so a question in the link case can only come from the
        // replacement and not from the contents.
        for (const QString &name : {path, run}) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(velorinValueFunctionFile::writeHeader(file, grid, 4));
        }
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("notes\n") == 6);
        file.close();
        // The tab has to learn the name before put changes what lies there, or there would be no
        // change to ask about.
        tab->setValueFunctionHJBFileName(path);
        ASSERT_TRUE(c.put());

        QSignalSpy spy(tab.get(), &velorinHJBTab::hjbClicked);
        EXPECT_EQ(click(button("Solver", "Simulate"), QMessageBox::No), QStringList(c.question));
        EXPECT_EQ(spy.count(), 0);

        // Agreed, the run's write is granted, where the question said.
        QString granted = QStringLiteral("no run");
        QString landing;
        // The handler runs during the click, at the moment a run would start, and takes the target
        // from the tab as a run would. It asks for the grant and then discards it, so the step
        // from the user's answer to the permission is tested without writing a result.
        const QMetaObject::Connection grant = QObject::connect(tab.get(), &velorinHJBTab::hjbClicked, tab.get(), [&] {
            velorinRunFiles files(folder.path());
            const velorinRunTarget target = tab->valueFunctionHJBTarget();
            landing = target.landing();
            QString error;
            granted = files.grant(target, &error) ? QString() : error;
            files.discard();
        });
        EXPECT_EQ(click(button("Solver", "Simulate"), QMessageBox::Yes), QStringList(c.question));
        // The handler refers to variables of this pass of the loop. Left connected, it would be
        // called again in the next case, when those no longer exist.
        QObject::disconnect(grant);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(granted, QString());
        EXPECT_EQ(landing, c.landing);
    }
}

TEST_F(HJBTabTest, surfaceRunsNeedTheValueFunctionSurface)
{
    QSignalSpy price(tab.get(), &velorinHJBTab::hjbIndifferencePriceClicked);
    QSignalSpy isolines(tab.get(), &velorinHJBTab::hjbIsolinesClicked);
    {
        DialogAnswerer answerer;
        // checkView shows the message itself. That is why three are expected: one from this direct
        // call and one from each of the two buttons.
        EXPECT_FALSE(tab->checkView());
        QTest::mouseClick(button("Indifference price", "Update"), Qt::LeftButton);
        QTest::mouseClick(button("Isolines", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(),
                  QStringList({"Surface plot is empty!", "Surface plot is empty!", "Surface plot is empty!"}));
    }
    feedSurface();
    EXPECT_TRUE(tab->checkView());

    // The first three are numbers that are not above 0, while "abc" is no number and gets a
    // different message.
    for (const char *size : {"0", "0.0", "-1", "abc"}) {
        field("Indifference price", "Allowed size")->setText(size);
        DialogAnswerer answerer;
        QTest::mouseClick(button("Indifference price", "Update"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), QStringList(QString(size) == "abc"
                                                       ? "\"Allowed size\" in \"Indifference price\" must hold a number."
                                                       : "\"Allowed size\" in \"Indifference price\" must be greater than 0."))
            << size;
    }
    EXPECT_EQ(price.count(), 0);
    field("Indifference price", "Allowed size")->setText("1");
    QTest::mouseClick(button("Indifference price", "Update"), Qt::LeftButton);
    EXPECT_EQ(price.count(), 1);

    auto *plot = qobject_cast<velorinPlotView *>(tab->hjbView()->views().value("HJBIsolines"));
    // A curve from an earlier run, used to see when the plot is emptied: the refused run must keep
    // it, and the run that is let through must remove it.
    velorinPlotCurve curve("iso");
    *plot << &curve;
    {
        DialogAnswerer answerer;
        QTest::mouseClick(button("Isolines", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), QStringList("One value at least must be defined!"));
    }
    EXPECT_EQ(plot->plotCurveList().size(), 1);
    EXPECT_EQ(isolines.count(), 0);
    type(field("Isolines", "Values"), "   ");
    QTest::mouseClick(button("Isolines", "Simulate"), Qt::LeftButton);
    EXPECT_EQ(isolines.count(), 1);
    EXPECT_TRUE(plot->plotCurveList().isEmpty());
}

// The exponential utility is undefined at an elasticity of 0: every run that
// needs it stops with one message and requests nothing.
TEST_F(HJBTabTest, elasticityAtOrBelowZeroStopsTheThreeRuns)
{
    validGrid();
    feedSurface();
    type(field("Isolines", "Values"), "1 2");
    QSignalSpy hjb(tab.get(), &velorinHJBTab::hjbClicked);
    QSignalSpy price(tab.get(), &velorinHJBTab::hjbIndifferencePriceClicked);
    QSignalSpy isolines(tab.get(), &velorinHJBTab::hjbIsolinesClicked);
    // The label on the form ends with a blank, which the lookup needs, while the messages quote it
    // without one. The box title is likewise spelled as the form has it.
    QLineEdit *elasticity = portfolioField("Financial managment", "Elasticity of the utility function ");
    ASSERT_TRUE(elasticity);
    const QString positive = "\"Elasticity of the utility function\" in \"Financial managment\" must be greater than 0.";
    const QString number = "\"Elasticity of the utility function\" in \"Financial managment\" must hold a number.";
    // Covers both reasons to refuse: numbers at or below 0, and text that is not wholly a number,
    // such as the empty text or "1e-5x", whose beginning alone would be valid.
    const struct
    {
        const char *text;
        QString message;
    } cases[] = {{"0", positive}, {"-1e-5", positive}, {"0.0", positive}, {"", number}, {"1e-5x", number}};
    for (const auto &c : cases) {
        type(elasticity, c.text);
        for (const auto &run : {std::make_pair("Solver", "Simulate"), std::make_pair("Indifference price", "Update"),
                                std::make_pair("Isolines", "Simulate")})
            EXPECT_EQ(click(button(run.first, run.second)), QStringList(c.message)) << c.text << " " << run.first;
    }
    // Five texts at three buttons make fifteen clicks, and none of them may request a run.
    EXPECT_EQ(hjb.count() + price.count() + isolines.count(), 0);

    // A tiny value above 0 is accepted, so the limit is 0 itself and not some small threshold.
    // Each button then requests its run once.
    type(elasticity, "1e-5");
    EXPECT_EQ(click(button("Solver", "Simulate")), QStringList());
    EXPECT_EQ(click(button("Indifference price", "Update")), QStringList());
    EXPECT_EQ(click(button("Isolines", "Simulate")), QStringList());
    EXPECT_EQ(hjb.count() + price.count() + isolines.count(), 3);
}

// Every number a run reads, of this form or of the portfolio, must be one.
TEST_F(HJBTabTest, fieldsThatHoldNoNumberStopTheRunsByName)
{
    feedSurface();
    // The field is found through a function when its case is reached, after the forms have been
    // reset, and not while the table is built. "1 0" is refused as one number, although blanks do
    // separate numbers in the isoline values. The allowed size also stops the solver, not only the
    // indifference price.
    const struct
    {
        std::function<QLineEdit *()> field;
        const char *text;
        const char *run;
        QString message;
    } cases[] = {
        {[this] { return field("Parameters", "CFL number"); }, "abc", "Solver",
         "\"CFL number\" in \"Parameters\" must hold a number."},
        {[this] { return field("Emission interval", "Minimum value"); }, "", "Solver",
         "\"Minimum value\" in \"Emission interval\" must hold a number."},
        {[this] { return field("Indifference price", "Allowed size"); }, "1 0", "Solver",
         "\"Allowed size\" in \"Indifference price\" must hold a number."},
        {[this] { return portfolioField("CO2 regulation rules", ""); }, "p12", "Solver",
         "\"Tax rate\" in \"CO2 regulation rules\" must hold a number."},
        {[this] {
             // The plant's field is reached by its tag inside the box with that object name, while
             // the message uses the label and title the user sees.
             return qobject_cast<QLineEdit *>(
                 portfolio->findChild<velorinGroupBox *>("powerPlant")->fieldFromTag("capacity"));
         },
         "", "Solver", "\"Capacity (MW)\" in \"Power plant 1\" must hold a number."},
        {[this] { return field("Isolines", "Values"); }, "1 x 3", "Isolines",
         "\"Values\" in \"Isolines\" must hold numbers separated by blanks."},
    };
    QSignalSpy hjb(tab.get(), &velorinHJBTab::hjbClicked);
    QSignalSpy isolines(tab.get(), &velorinHJBTab::hjbIsolinesClicked);
    // Every pass first restores the inputs the earlier cases may have spoiled, so the message
    // expected is due to the current field alone.
    for (const auto &c : cases) {
        validGrid();
        tab->setCFL(0.7);
        tab->setAllowedSize(1);
        fillPortfolioNumbers(portfolio.get());
        QLineEdit *edit = c.field();
        ASSERT_TRUE(edit) << c.text;
        type(edit, c.text);
        EXPECT_EQ(click(button(c.run, "Simulate")), QStringList(c.message)) << c.text;
    }
    EXPECT_EQ(hjb.count() + isolines.count(), 0);
}

// Numbers outside what the run can use stop it by name, at every run that
// reads them; the same fields within range run. The implicit scheme (theta
// 0) takes no CFL number: any runs.
TEST_F(HJBTabTest, outOfRangeNumbersStopTheRunsByName)
{
    feedSurface();
    const QString cfl = "\"CFL number\" in \"Parameters\" must be greater than 0 and at most 1.";
    const QString policy = "\"Number of policy iterations\" in \"Parameters\" must be at least 1.";
    const QString size = "\"Allowed size\" in \"Indifference price\" must be greater than 0.";
    // The limits are tested from both sides: a CFL number of 1 runs and 1.0001 does not. An
    // iteration count of 0.9 is refused as not whole, although the getter alone would cut it to 0.
    const struct
    {
        const char *box;
        const char *label;
        const char *text;
        QString message; // empty: the runs go on
        // Most rows leave theta out and get 0.5, the explicit scheme, where the CFL number
        // matters. The two rows with 0.0 show that the same 0 and 5 pass under the implicit
        // scheme.
        double theta = 0.5;
    } cases[] = {
        {"Parameters", "CFL number", "0", cfl},          {"Parameters", "CFL number", "-0.5", cfl},
        {"Parameters", "CFL number", "1.0001", cfl},     {"Parameters", "CFL number", "5", cfl},
        {"Parameters", "CFL number", "1", ""},           {"Parameters", "CFL number", "1e-3", ""},
        {"Parameters", "CFL number", "0", "", 0.0},      {"Parameters", "CFL number", "5", "", 0.0},
        {"Parameters", "Number of policy iterations", "0", policy},
        {"Parameters", "Number of policy iterations", "-2", policy},
        {"Parameters", "Number of policy iterations", "0.9",
         "\"Number of policy iterations\" in \"Parameters\" must hold a whole number, not 0.9."},
        {"Parameters", "Number of policy iterations", "1", ""},
        {"Indifference price", "Allowed size", "0", size}, {"Indifference price", "Allowed size", "-1", size},
        {"Indifference price", "Allowed size", "1e-6", ""},
    };
    QSignalSpy hjb(tab.get(), &velorinHJBTab::hjbClicked);
    QSignalSpy price(tab.get(), &velorinHJBTab::hjbIndifferencePriceClicked);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.text + " theta " + std::to_string(c.theta));
        validGrid();
        tab->setTheta(c.theta);
        tab->setCFL(0.7);
        tab->setNumberOfPolicyIterations(15);
        tab->setAllowedSize(1);
        type(field(c.box, c.label), c.text);
        // The spies count over the whole table, so each case compares with the count before its
        // own click: one more when it runs, the same when it is refused.
        const int runs = hjb.count();
        const int prices = price.count();
        const QStringList expected = c.message.isEmpty() ? QStringList() : QStringList(c.message);
        EXPECT_EQ(click(button("Solver", "Simulate")), expected);
        EXPECT_EQ(hjb.count(), runs + (c.message.isEmpty() ? 1 : 0));
        // Apply reads the CFL number and the allowed size, not the policy iterations.
        if (QString(c.label) != "Number of policy iterations") {
            EXPECT_EQ(click(button("Indifference price", "Update")), expected);
            EXPECT_EQ(price.count(), prices + (c.message.isEmpty() ? 1 : 0));
        }
    }
}

// The form shows how many time steps the run takes, following theta, the
// CFL number and the grid; an imposed maximum below it stops the run with
// that number, one at or above it runs.
TEST_F(HJBTabTest, imposedStepsAreCheckedAgainstTheStepsTheRunTakes)
{
    validGrid();
    // This count is a label and not an input; the form brings it up to date while the fields are
    // typed into.
    auto *shown = qobject_cast<QLabel *>(formField(tab.get(), "Parameters", "Time steps of the run"));
    ASSERT_TRUE(shown);
    // Implicit: one step per simulation time step.
    EXPECT_EQ(shown->text(), QString::number(defaultSteps()));

    choose(combo("Parameters", "Scheme"), 1);
    type(field("Parameters", "Theta"), "0.5");
    const long long explicitSteps = shown->text().toLongLong();
    EXPECT_GT(explicitSteps, defaultSteps()) << "the explicit bound is below an hour here";
    type(field("Parameters", "CFL number"), "0.35");
    // Halving the CFL number from its 0.7 halves the longest step, so the count about doubles.
    // Rounding to whole steps keeps it from being exact: 100.3 rounded up is 101, while 200.6
    // gives 201, which lies between 2 x 101 - 2 = 200 and 2 x 101 = 202.
    const long long halfCFL = shown->text().toLongLong();
    EXPECT_GE(halfCFL, 2 * explicitSteps - 2);
    EXPECT_LE(halfCFL, 2 * explicitSteps);
    // With 17 points in place of 9 over the range of 80, the spacing falls from 10 to 5. Going
    // back to 9 must give the same count again, so the number depends on the form as it stands and
    // not on its history.
    type(field("Spot price interval", "Number of values"), "17");
    EXPECT_GT(shown->text().toLongLong(), halfCFL) << "a finer spot grid, a smaller bound";
    type(field("Spot price interval", "Number of values"), "9");
    EXPECT_EQ(shown->text().toLongLong(), halfCFL);

    click(group("Parameters", "Number of time steps imposed"), 0);
    QSignalSpy spy(tab.get(), &velorinHJBTab::hjbClicked);
    // One step too few is refused and the exact count further down runs, which fixes the limit as
    // inclusive.
    type(field("Parameters", "Maximum number of time steps"), QString::number(halfCFL - 1));
    EXPECT_EQ(click(button("Solver", "Simulate")),
              QStringList(QString("\"Maximum number of time steps\" in \"Parameters\" is %1, but the run takes %2 time "
                                  "steps over the reference period with this theta, CFL number, grid and spot "
                                  "model: impose at least %2, or change those.")
                              .arg(halfCFL - 1)
                              .arg(halfCFL)));
    EXPECT_EQ(spy.count(), 0);
    type(field("Parameters", "Maximum number of time steps"), QString::number(halfCFL));
    EXPECT_EQ(click(button("Solver", "Simulate")), QStringList());
    EXPECT_EQ(spy.count(), 1);
}

// Under a contract of 100 MWh/h paid 0, the value function grows by up to
// 1e-5 x 100 x 90 an hour where no plant runs. An imposed maximum below the
// steps the run takes is refused with the steps it needs; the time error of
// those steps is measured by the run itself, not told before it.
TEST_F(HJBTabTest, aRefusedCountUnderAContractNamesTheStepsItNeeds)
{
    validGrid();
    // Both values are set on the portfolio tab, whose form the check reads as well.
    portfolio->setOtcElectricityProduction(100);
    portfolio->setOtcPrice(0);
    click(group("Parameters", "Number of time steps imposed"), 0);
    type(field("Parameters", "Maximum number of time steps"), "100");
    QSignalSpy spy(tab.get(), &velorinHJBTab::hjbClicked);
    const QStringList messages = click(button("Solver", "Simulate"));
    ASSERT_EQ(messages.size(), 1);
    const QString message = messages.first();
    // Only the end of the message is compared, as this is the part that tells the user which count
    // would do. The scheme is still the implicit one, so that count is one step per hour of the
    // period.
    EXPECT_TRUE(message.endsWith(QString("impose at least %1, or change those.").arg(defaultSteps())))
        << message.toStdString();
    EXPECT_EQ(spy.count(), 0);
}

// Under the same contract every count of the steps the form shows finds the
// time error, which the run tells: typing into the eight fields the count
// follows logs nothing, while the count still follows them.
TEST_F(HJBTabTest, theStepsShownUnderAContractLogNothing)
{
    validGrid();
    portfolio->setOtcElectricityProduction(100);
    portfolio->setOtcPrice(0);
    auto *shown = qobject_cast<QLabel *>(formField(tab.get(), "Parameters", "Time steps of the run"));
    ASSERT_TRUE(shown);
    QStringList logged;
    // Listening starts only after the form is set up, so messages logged before the typing are not
    // counted. The key is needed to stop listening again.
    const int key = jnxLogger::instance()->subscribe(
        [&logged](int, const QString &message) { logged << message; });
    // These are the values validGrid has already set. Retyping them sends the count through the
    // half-typed texts and must end at the number it started from.
    type(field("Emission interval", "Minimum value"), "0");
    type(field("Emission interval", "Maximum value"), "100");
    type(field("Emission interval", "Number of values"), "11");
    type(field("Spot price interval", "Minimum value"), "10");
    type(field("Spot price interval", "Maximum value"), "90");
    type(field("Spot price interval", "Number of values"), "9");
    EXPECT_EQ(shown->text(), QString::number(defaultSteps()));
    choose(combo("Parameters", "Scheme"), 1);
    type(field("Parameters", "Theta"), "0.5");
    type(field("Parameters", "CFL number"), "0.35");
    // The listener refers to the local list, so it must be removed before the test ends.
    jnxLogger::instance()->unsubscribe(key);
    EXPECT_EQ(logged, QStringList());
    EXPECT_GT(shown->text().toLongLong(), defaultSteps()) << shown->text().toStdString();
}

// Times are held as unsigned 32-bit seconds: a period starting earlier or
// ending later is refused by name with the limit, and a file cannot count
// more steps than its 32-bit header holds.
TEST_F(HJBTabTest, periodsAndFilesBeyondWhatTheProgramHoldsAreRefused)
{
    validGrid();
    QSignalSpy spy(tab.get(), &velorinHJBTab::hjbClicked);
    const QString start = spot->startDate();
    spot->setStartDate(velorinWallClock::dateText(QDate(1969, 12, 31)));
    EXPECT_EQ(click(button("Solver", "Simulate")),
              QStringList("\"Start date\" in \"Reference period for the simulation\" is before 1 Jan 1970 00:00:00, "
                          "the earliest start of a period the program can hold."));
    EXPECT_EQ(spy.count(), 0);
    // The start is put back before the end is tried, so the next refusal can only concern the end
    // date.
    spot->setStartDate(start);

    // 4294967295 is 2^32 - 1, the largest count of seconds an unsigned 32-bit number holds. The
    // limit falls somewhere within a day, so the tests step a whole day to either side: the day
    // after is wholly past it and the day before wholly within.
    const QDateTime latest = velorinWallClock::dateTime(4294967295LL);
    spot->setEndDate(velorinWallClock::dateText(latest.date().addDays(1)));
    EXPECT_EQ(click(button("Solver", "Simulate")),
              QStringList("\"End date\" in \"Reference period for the simulation\" is past " +
                          QLocale::c().toString(latest, "d MMM yyyy hh:mm:ss") +
                          ", the latest end of a period the program can hold."));
    EXPECT_EQ(spy.count(), 0);

    // A day before the limit the run goes on.
    spot->setEndDate(velorinWallClock::dateText(latest.date().addDays(-1)));
    EXPECT_EQ(click(button("Solver", "Simulate")), QStringList());
    EXPECT_EQ(spy.count(), 1);

    // A fine spot grid bounds the explicit step to a fraction of a second
    // over the previous year: more steps than a run can count, refused
    // before the run, whether or not it writes its value function.
    QTemporaryDir dir;
    // The end goes back to last year first, so the count below is too large because of the step
    // size and not because of a long period.
    spot->setEndDate(velorinWallClock::dateText(QDate(QDate::currentDate().year() - 1, 12, 31)));
    tab->setTheta(0.5);
    // 100000 points over the range of 80 give a spacing of about 0.0008, and the explicit bound
    // shrinks with it.
    tab->setSpotNumberOfValues(100000);
    const QString refusal = "The run would take more than 2147483646 time steps over the reference period with this "
                            "time step, theta, CFL number, grid and spot model, more than a run can take: lengthen "
                            "the time step, shorten the period or change those.";
    EXPECT_EQ(click(button("Solver", "Simulate")), QStringList(refusal));
    tab->setWriteValueFunctionHJBFile(0);
    tab->setValueFunctionHJBFileName(dir.filePath("value.txt"));
    EXPECT_EQ(click(button("Solver", "Simulate")), QStringList(refusal));
    // Still the one run from the day before the limit; both attempts with the fine grid were
    // refused.
    EXPECT_EQ(spy.count(), 1);
}

// CG is listed, but the HJB systems are not symmetric: Run says so and lets the user choose.
TEST_F(HJBTabTest, cgSolverWarnsAtRun)
{
    validGrid();
    // Item 2 of the list is CG; the ASSERT makes sure of it, since a list in another order would
    // make the rest of the test meaningless.
    choose(combo("Parameters", "Linear solver"), 2);
    ASSERT_EQ(tab->linearSolver(), 2);
    QSignalSpy spy(tab.get(), &velorinHJBTab::hjbClicked);
    const QString warning = "The linear solver \"CG\" is meant for symmetric systems; the HJB systems are not "
                            "symmetric, so its solves may fail. Press OK to run with CG all the same, or Cancel to "
                            "choose another solver.";
    {
        DialogAnswerer answerer(QStringList(), QMessageBox::Cancel);
        QTest::mouseClick(button("Solver", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), QStringList(warning));
        ASSERT_EQ(answerer.messageBoxes.size(), 1);
        EXPECT_EQ(answerer.messageBoxes.first().icon, QMessageBox::Warning);
        EXPECT_EQ(answerer.messageBoxes.first().title, "Velorin");
    }
    EXPECT_EQ(spy.count(), 0);
    // The warning comes again after a Cancel and OK lets the run go ahead, so the answer is not
    // remembered from one click to the next.
    EXPECT_EQ(click(button("Solver", "Simulate"), QMessageBox::Ok), QStringList(warning));
    EXPECT_EQ(spy.count(), 1);
    // Another solver raises no question, which ties the warning to CG and not to the run itself.
    choose(combo("Parameters", "Linear solver"), 1);
    EXPECT_EQ(click(button("Solver", "Simulate")), QStringList());
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
