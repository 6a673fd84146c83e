/*
 * Tests the library's styled input widgets with simulated mouse and key events under the
 * application's style sheet. Most tests share a fixture that shows one of each widget in a form,
 * since focus, pop-ups and click positions need an active window. The central rule is that the
 * pickers take no focus, so typing goes on in the line edit while they are used. Other tests cover
 * how out-of-range values are treated, which changes emit a signal, and how the scroll area sizes
 * its content.
 */
#include "guiToolkitTestSupport.h"
#include "velorinCheckBoxGroup.h"
#include "velorinComboBox.h"
#include "velorinDateEdit.h"
#include "velorinLineEdit.h"
#include "velorinPushButton.h"
#include "velorinScrollArea.h"
#include "velorinSpinBox.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {
// A form with a line edit being typed into and one of each picker beside it.
class StyledForm : public ::testing::Test
{
protected:
    // Runs before each test of the fixture; if the form does not become active, the test body is
    // not run.
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&form);
        // The list type is spelled out because the pointers differ in type and no common one could
        // be deduced. Adding a widget to the layout makes the form its parent.
        for (QWidget *widget : std::initializer_list<QWidget *>{line, button, combo, spin, date, group})
            layout->addWidget(widget);
        // Set before showing, so that the positions computed for clicks belong to the styled
        // geometry.
        form.setStyleSheet(applicationStyleSheet());
        ASSERT_TRUE(showActive(&form));
    }

    // Owns the widgets below once SetUp has laid them out, so they have no delete of their own.
    QWidget form;
    velorinLineEdit *line = new velorinLineEdit("12");
    velorinPushButton *button = new velorinPushButton("Run");
    velorinComboBox *combo = new velorinComboBox({"Tax", "Quota with market"});
    // Minimum 8, maximum 25, value 20, suffix and step 1.
    velorinSpinBox *spin = new velorinSpinBox(8, 25, 20, " px", 1);
    velorinDateEdit *date = new velorinDateEdit(QDate(2011, 1, 1));
    // The second argument is the id of the item checked at first, counted from 0, so 1 checks
    // "No".
    velorinCheckBoxGroup *group = new velorinCheckBoxGroup({"Yes", "No"}, 1);
};

// Asks the current style where it draws the up arrow, in the spin box's own coordinates, so that a
// click hits it under any style sheet.
QRect spinUpButton(QSpinBox *spin)
{
    QStyleOptionSpinBox option;
    // This fills in only the state common to all widgets; the fields particular to a spin box have
    // to be set by hand below.
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = spin->hasFrame();
    return spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
}

QCheckBox *box(velorinCheckBoxGroup *group, int i)
{
    // Relies on the check boxes being listed as children in item order. An index beyond them gives
    // null.
    return group->findChildren<QCheckBox *>().value(i);
}
} // namespace

TEST_F(StyledForm, pickersTakeNoFocusSoTypingGoesOnInTheLineEdit)
{
    struct Case
    {
        const char *name;
        QWidget *widget;
    };
    // The check box inside the group is listed apart from the group, because focus policy is set
    // per widget and the group's own does not cover its children.
    const Case cases[] = {{"push button", button}, {"combo box", combo}, {"spin box", spin},
                          {"date edit", date}, {"check-box group", group}, {"check box", box(group, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(line->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(line->alignment(), Qt::AlignRight);
    EXPECT_EQ(spin->alignment(), Qt::AlignRight);
    EXPECT_FALSE(line->testAttribute(Qt::WA_MacShowFocusRect));
    EXPECT_FALSE(spin->testAttribute(Qt::WA_MacShowFocusRect));

    // The constructor's text is inserted: the cursor stands after it.
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(line->width() - 3, line->height() / 2));
    ASSERT_TRUE(line->hasFocus());
    // Keys go to whichever widget has the focus, not straight to the line edit; if a picker had
    // taken the focus, the text would show it.
    QTest::keyClicks(QApplication::focusWidget(), "3");
    EXPECT_EQ(line->text(), "123");

    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    // One step up from 20, so 21 is expected below.
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, spinUpButton(spin).center());
    QTest::mouseClick(box(group, 0), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(spin->value(), 21);
    EXPECT_EQ(group->checkedId(), 0);
    // After clicks on three pickers the focus is still where it was, and the next key lands behind
    // "123".
    EXPECT_EQ(QApplication::focusWidget(), line);
    QTest::keyClicks(QApplication::focusWidget(), "4");
    EXPECT_EQ(line->text(), "1234");

    EXPECT_FALSE(isBlank(saveScreenshot(&form, "styledWidgets")));
}

TEST_F(StyledForm, comboBoxIndexIsTheItemsListPosition)
{
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->sizeAdjustPolicy(), QComboBox::AdjustToContents);
    EXPECT_EQ(combo->view()->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(combo->view()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    ASSERT_EQ(combo->count(), 2);
    // The first item is current without having been chosen.
    EXPECT_EQ(combo->currentIndex(), 0);

    // The user opens the list and picks the second item.
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    // The list opens in a window of its own, which must be on screen before its item rectangles
    // can be clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window(), velorinWaitDeadlineMs));
    // A release right after the opening press is taken as the end of that press.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Row 1 is the second item. The rectangle is in viewport coordinates, so the click goes to the
    // viewport and not to the list.
    const QRect item = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->currentText(), "Quota with market");

    // Without items the list's vertical policy is Minimum, whereas the filled box above has
    // Expanding.
    velorinComboBox empty;
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(empty.view()->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
}

TEST_F(StyledForm, dateIsPickedFromThePopUpCalendar)
{
    EXPECT_TRUE(date->calendarPopup());
    QCalendarWidget *calendar = date->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isGridVisible());

    // A click on the arrow opens the calendar; a click on the 15th picks it.
    QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier, QPoint(date->width() - 6, date->height() / 2));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar->window(), velorinWaitDeadlineMs));
    auto *days = calendar->findChild<QTableView *>();
    ASSERT_NE(days, nullptr);
    QModelIndex fifteenth;
    // Row 0 is skipped as the row of weekday names. Days of the neighbouring months shown here
    // come from their last or first days, so 15 occurs once, and the week numbers of January do
    // not reach 15 either. A later month such as April could have a week 15.
    for (int row = 1; row < days->model()->rowCount() && !fifteenth.isValid(); ++row)
        for (int column = 0; column < days->model()->columnCount(); ++column) {
            const QModelIndex index = days->model()->index(row, column);
            if (index.data().toInt() == 15)
                fifteenth = index;
        }
    ASSERT_TRUE(fifteenth.isValid());
    // The calendar stands at January 2011, the month of the date given to the constructor, so the
    // pick changes only the day.
    QTest::mouseClick(days->viewport(), Qt::LeftButton, Qt::NoModifier, days->visualRect(fifteenth).center());
    EXPECT_EQ(date->date(), QDate(2011, 1, 15));
}

TEST_F(StyledForm, spinBoxKeepsItsValueInRangeAndShowsTheSuffix)
{
    EXPECT_EQ(spin->minimum(), 8);
    EXPECT_EQ(spin->maximum(), 25);
    EXPECT_EQ(spin->singleStep(), 1);
    EXPECT_EQ(spin->text(), "20 px");
    // Eight clicks from 20 reach 25 at the fifth; the other three must leave the value there.
    for (int i = 0; i < 8; ++i)
        QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, spinUpButton(spin).center());
    EXPECT_EQ(spin->value(), 25);

    struct Case
    {
        int value, shown;
    };
    // A start value outside the range moves to the nearer limit: 40 becomes 25 and 2 becomes 8,
    // while 12 stays.
    for (const Case &c : {Case{40, 25}, Case{2, 8}, Case{12, 12}}) {
        velorinSpinBox built(8, 25, c.value, " hour(s)", 2);
        EXPECT_EQ(built.value(), c.shown) << c.value;
        EXPECT_EQ(built.singleStep(), 2);
    }
}

TEST_F(StyledForm, checkBoxGroupReportsTheUsersClicksOnly)
{
    EXPECT_EQ(group->objectName(), "none");
    EXPECT_EQ(group->checkedId(), 1);
    EXPECT_EQ(group->currentText(), "No");
    QSignalSpy clicks(group, &velorinCheckBoxGroup::checkBoxClicked);

    QTest::mouseClick(box(group, 0), Qt::LeftButton);
    EXPECT_EQ(group->checkedId(), 0);
    EXPECT_FALSE(box(group, 1)->isChecked());
    // The checked box clicked again stays checked and is reported again.
    QTest::mouseClick(box(group, 0), Qt::LeftButton);
    EXPECT_EQ(group->checkedId(), 0);
    // Stops the test before the second signal is read if fewer arrived.
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 0);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), 0);

    // Set by the program: no signal; ids out of range are ignored.
    group->setCheckedId(1);
    EXPECT_EQ(group->checkedId(), 1);
    // With two items the valid ids are 0 and 1, so these are the first values beyond either end.
    group->setCheckedId(2);
    group->setCheckedId(-1);
    EXPECT_EQ(group->checkedId(), 1);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(CheckBoxGroup, checkedIdBeyondTheItemsLeavesAllUncheckedUntilAClick)
{
    // Three items have the ids 0 to 2, so 3 checks none, and the group reports -1 and an empty
    // text.
    velorinCheckBoxGroup group({"Implicit", "Explicit", "Theta"}, 3);
    ASSERT_TRUE(showActive(&group));
    EXPECT_EQ(group.checkedId(), -1);
    EXPECT_EQ(group.currentText(), "");
    QTest::mouseClick(group.findChildren<QCheckBox *>().at(2), Qt::LeftButton);
    EXPECT_EQ(group.checkedId(), 2);
    EXPECT_EQ(group.currentText(), "Theta");
}

TEST(ScrollArea, isFramelessWithoutMarginsAndResizesItsWidget)
{
    velorinScrollArea area;
    EXPECT_EQ(area.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(area.contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_TRUE(area.widgetResizable());
    EXPECT_FALSE(area.testAttribute(Qt::WA_MacShowFocusRect));

    // The column is taller than the area, 600 against 200, so it has to scroll vertically. Its
    // width must follow the viewport, not the whole area, whose width may include a scroll bar.
    auto *column = new QWidget;
    column->setMinimumSize(100, 600);
    area.setWidget(column);
    area.resize(300, 200);
    ASSERT_TRUE(showActive(&area));
    EXPECT_EQ(column->width(), area.viewport()->width());
}
