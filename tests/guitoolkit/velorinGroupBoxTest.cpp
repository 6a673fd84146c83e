/*
 * Checks how a group box arranges its rows of label and field, finds them again by key, and
 * resizes, hides and removes them. Most tests fill the fixture's box through addLine and then
 * compare grid cells, width limits or visibility; those about visibility, typing and real
 * positions show the box first, since they depend on a window on the screen. The last tests put
 * several boxes into one form to check their common widths and stacking.
 */
#include "guiToolkitTestSupport.h"
#include "velorinGroupBox.h"
#include "velorinLineEdit.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {
// A position in the grid, counted from 0. Row and column are -1 and the span is 0 when the widget
// is not in a grid layout.
struct Cell
{
    int row, column, columnSpan;
};

// The grid cell of a widget of the box.
Cell cellOf(QWidget *widget)
{
    // The widget must have a parent, as the layout is taken from there.
    auto *layout = qobject_cast<QGridLayout *>(widget->parentWidget()->layout());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    if (layout)
        layout->getItemPosition(layout->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    return {row, column, columnSpan};
}

// Each test gets a fresh, empty box with two columns. It is held by a unique_ptr so that a test
// can destroy it early and see what goes with it.
class GroupBox : public ::testing::Test
{
protected:
    std::unique_ptr<velorinGroupBox> box = std::make_unique<velorinGroupBox>("Calibration (optimizer)", 2);

    // Adds a row with an empty line edit and returns the field, which belongs to the box from then
    // on. Without a tag the label serves as the key, and a width of 0 leaves that width free.
    velorinLineEdit *addLine(const QString &label, const QString &tag = QString(), unsigned labelWidth = 0,
                             unsigned fieldWidth = 0)
    {
        auto *field = new velorinLineEdit("");
        box->addRow(label, field, tag, labelWidth, fieldWidth);
        return field;
    }
};
} // namespace

// Cells are counted row by row, two to a row, so cell n lies in grid row n / 2 and column n % 2.
// "Step" is row 1: its label is cell 2 at (1, 0), its field cell 3 at (1, 1).
TEST_F(GroupBox, placesLabelAndFieldOfRowRInCells2rAnd2rPlus1)
{
    QWidget *tolerance = addLine("Tolerance");
    QWidget *step = addLine("Step");
    EXPECT_EQ(box->title(), "Calibration (optimizer)");
    ASSERT_EQ(box->numberOfRows(), 2);

    QPushButton *label = box->labelFromWidget(step);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Step");
    EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(label->objectName(), "label");
    EXPECT_EQ(label->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(label->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(step->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(step->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    const Cell labelCell = cellOf(label), fieldCell = cellOf(step), first = cellOf(tolerance);
    EXPECT_EQ(first.row, 0);
    EXPECT_EQ(first.column, 1);
    EXPECT_EQ(labelCell.row, 1);
    EXPECT_EQ(labelCell.column, 0);
    EXPECT_EQ(fieldCell.row, 1);
    EXPECT_EQ(fieldCell.column, 1);
    EXPECT_EQ(fieldCell.columnSpan, 1);

    // The cells live in the box itself: destroyed with it.
    EXPECT_TRUE(box->isAncestorOf(step));
    EXPECT_TRUE(box->isAncestorOf(label));
    // A QPointer turns null when its widget is destroyed, so it can be asked after the reset,
    // where the plain pointer would dangle.
    QPointer<QWidget> alive(step);
    box.reset();
    EXPECT_TRUE(alive.isNull());
}

// A row is found by its tag, or by its label if it has no tag. A label next to a tag is no key,
// and an unknown key gives null. When a key is used twice, the later field takes it over, but the
// earlier row stays in the box.
TEST_F(GroupBox, findsFieldsByTagOrLabelAndTheLaterOfTwoEqualKeys)
{
    QWidget *byLabel = addLine("Name");
    QWidget *byTag = addLine("Emission rate (t/MWh)", "emission");
    QWidget *earlier = addLine("Capacity (MW)");
    QWidget *later = addLine("Capacity (MW)");

    EXPECT_EQ(box->fieldFromTag("Name"), byLabel);
    EXPECT_EQ(box->fieldFromTag("emission"), byTag);
    EXPECT_EQ(box->fieldFromTag("Emission rate (t/MWh)"), nullptr);
    EXPECT_EQ(box->fieldFromTag("Capacity (MW)"), later);
    EXPECT_EQ(box->fieldFromTag("unknown"), nullptr);

    // Both rows keep their own label.
    EXPECT_EQ(box->labelFromWidget(earlier)->text(), "Capacity (MW)");
    EXPECT_NE(box->labelFromWidget(earlier), box->labelFromWidget(later));
    QWidget stranger;
    EXPECT_EQ(box->labelFromWidget(&stranger), nullptr);

    // Only registered fields get the fields' width: the replaced one keeps its own.
    const int earlierWidth = earlier->maximumWidth();
    box->setFieldsWidth(90);
    EXPECT_EQ(later->minimumWidth(), 90);
    EXPECT_EQ(later->maximumWidth(), 90);
    EXPECT_EQ(byTag->maximumWidth(), 90);
    EXPECT_EQ(earlier->maximumWidth(), earlierWidth);
}

TEST_F(GroupBox, fixesOnlyTheWidthsGivenInAddRow)
{
    QWidget *free = addLine("Tolerance");
    QWidget *fixed = addLine("Step", "", 140, 80);
    // QWIDGETSIZE_MAX is Qt's maximum for a widget without a limit, so this says that no width was
    // fixed.
    EXPECT_EQ(free->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(box->labelFromWidget(free)->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(fixed->minimumWidth(), 80);
    EXPECT_EQ(fixed->maximumWidth(), 80);
    EXPECT_EQ(box->labelFromWidget(fixed)->minimumWidth(), 140);
    EXPECT_EQ(box->labelFromWidget(fixed)->maximumWidth(), 140);
}

// Two rows fill the cells 0 to 3, so the bare widget becomes cell 4 and starts grid row 4 / 2 = 2.
// It has no label and does not count in numberOfRows.
TEST_F(GroupBox, aBareFifthCellMakesNoRowAndSpansBothColumns)
{
    addLine("Tolerance");
    addLine("Step");
    auto *bare = new QWidget;
    box->addRow(bare);
    EXPECT_EQ(box->numberOfRows(), 2);
    const Cell cell = cellOf(bare);
    EXPECT_EQ(cell.row, 2);
    EXPECT_EQ(cell.column, 0);
    EXPECT_EQ(cell.columnSpan, 2);
    EXPECT_EQ(box->labelFromWidget(bare), nullptr);

    // Labels are the cells at even positions: 0 and 2, not the bare cell 4.
    box->setLabelsWidth(111);
    EXPECT_EQ(box->labelFromWidget(box->fieldFromTag("Tolerance"))->maximumWidth(), 111);
    EXPECT_EQ(box->labelFromWidget(box->fieldFromTag("Step"))->maximumWidth(), 111);
    EXPECT_EQ(bare->maximumWidth(), QWIDGETSIZE_MAX);
}

TEST_F(GroupBox, removeRowDestroysItsCellsAndForgetsThem)
{
    addLine("Tolerance");
    QPointer<QWidget> step = addLine("Step");
    QPointer<QPushButton> stepLabel = box->labelFromWidget(step);
    QWidget *size = addLine("Population size");

    box->removeRow(1);
    // Null as soon as removeRow returns: the cells are destroyed without waiting for another turn
    // of the event loop.
    EXPECT_TRUE(step.isNull());
    EXPECT_TRUE(stepLabel.isNull());
    EXPECT_EQ(box->fieldFromTag("Step"), nullptr);
    EXPECT_EQ(box->numberOfRows(), 2);
    // The row after the removed one moves up, from row 2 to row 1, so row numbers kept from before
    // a removal no longer fit.
    EXPECT_EQ(cellOf(size).row, 1);

    // Rows beyond the end and negative rows leave the box as it is.
    box->removeRow(5);
    box->removeRow(-1);
    EXPECT_EQ(box->numberOfRows(), 2);
    EXPECT_EQ(box->fieldFromTag("Population size"), size);
}

TEST_F(GroupBox, switchesRowsAndTheUserTypesIntoAFieldFoundByItsTag)
{
    addLine("Tolerance");
    QWidget *size = addLine("Population size");
    // isVisible is true only when the parents are visible too, so the box must be on the screen
    // before rows are switched.
    ASSERT_TRUE(showActive(box.get()));

    // The row is named by its field, and the label is switched along with it.
    box->setVisibleRow(size, false);
    EXPECT_FALSE(size->isVisible());
    EXPECT_FALSE(box->labelFromWidget(size)->isVisible());
    box->setVisibleRow(size, true);
    EXPECT_TRUE(size->isVisible());
    EXPECT_TRUE(box->labelFromWidget(size)->isVisible());

    // A widget that is not a field is switched alone.
    auto *bare = new QWidget;
    box->addRow(bare);
    box->setVisibleRow(bare, false);
    EXPECT_FALSE(bare->isVisible());
    EXPECT_TRUE(size->isVisible());

    auto *tolerance = qobject_cast<velorinLineEdit *>(box->fieldFromTag("Tolerance"));
    ASSERT_NE(tolerance, nullptr);
    // The click gives the field the focus as a user would.
    QTest::mouseClick(tolerance, Qt::LeftButton);
    QTest::keyClicks(tolerance, "1e-6");
    EXPECT_EQ(tolerance->text(), "1e-6");

    // A click on a disabled label button changes nothing.
    QPushButton *label = box->labelFromWidget(tolerance);
    bool clicked = false;
    QObject::connect(label, &QPushButton::clicked, [&clicked] { clicked = true; });
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(clicked);
}

// Rows added while the rows are not laid out are laid out once they are
// again, even when a layout request reached them while they were off (the
// event loop turned between two slices of rows): every row then lies whole
// in the box, below the row before.
TEST_F(GroupBox, rowsAddedWhileNotLaidOutAreLaidOutWholeOnceOnAgain)
{
    // The first row is laid out and shown before the switch, so that the later rows join a box
    // that already has its size.
    QList<QWidget *> fields = {addLine("Row 1")};
    ASSERT_TRUE(showActive(box.get()));
    QCoreApplication::processEvents();
    box->setRowsLaidOut(false);
    const int rows = 40;
    // Each row shown as it comes, as a form shows the rows of a slice.
    for (int i = 2; i <= rows; ++i) {
        fields << addLine(QString("Row %1").arg(i));
        box->setVisibleRow(fields.last(), true);
        // Handles the layout requests of the first added rows while the layout is off. The
        // remaining rows come after that, so both kinds are covered.
        if (i == 3)
            QCoreApplication::processEvents();
    }
    box->setRowsLaidOut(true);
    // Where row i is not whole in the box, or not below row i - 1; empty once all are.
    const auto misplaced = [&] {
        for (int i = 0; i < rows; ++i) {
            // Mapped to the box, since the field's own position counts from its parent.
            const QRect here(fields.at(i)->mapTo(box.get(), QPoint(0, 0)), fields.at(i)->size());
            // A row squeezed below its minimum height counts as misplaced too. bottom() is the
            // last pixel inside: in a box 100 high it may be 99 at most.
            if (here.height() < fields.at(i)->minimumSizeHint().height() || here.bottom() >= box->height())
                return QString("row %1 at %2 to %3 in a box %4 high").arg(i + 1).arg(here.top()).arg(here.bottom())
                    .arg(box->height());
            // If the row before covers the pixels 0 to 19, this one may start at 20 but not at 19.
            if (i > 0 && fields.at(i)->y() <= fields.at(i - 1)->geometry().bottom())
                return QString("row %1 over row %2").arg(i + 1).arg(i);
        }
        return QString();
    };
    // The layout is done by the event loop some time after the switch, so the check is repeated
    // until it holds or the time is up. The message then names the first row that is still wrong.
    EXPECT_TRUE(velorinWaitUntil([&] { return misplaced().isEmpty(); }, 20000)) << misplaced().toStdString();
}

TEST(GroupBoxes, joinStacksThemAtTheTopAndResizeGivesCommonWidths)
{
    QFrame form;
    auto *layout = new QVBoxLayout(&form);
    QList<velorinGroupBox *> boxes;
    for (const QString &title : {"Parameters", "Monte-Carlo parameters", "Simulation"}) {
        auto *box = new velorinGroupBox(title, 2);
        // The first label differs from box to box, so the labels would have different widths if
        // left alone. "Reset" is in all three, as each box looks up its own keys only.
        box->addRow("Number of " + title, new velorinLineEdit(""));
        box->addRow("Reset", new velorinLineEdit(""));
        boxes << box;
    }

    // Sets 150 for the labels and 100 for the fields of all boxes, so that their columns line up
    // when stacked.
    velorinGroupBox::resizeGroupBoxes(boxes, 150, 100);
    velorinGroupBox::joinGroupBoxes(boxes, layout);
    EXPECT_EQ(layout->alignment(), Qt::AlignCenter | Qt::AlignTop);
    EXPECT_EQ(layout->contentsMargins(), QMargins(7, 0, 7, 0));
    EXPECT_EQ(layout->spacing(), 0);
    for (int i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(layout->itemAt(i)->widget(), boxes.at(i));

    form.resize(700, 600);
    ASSERT_TRUE(showActive(&form));
    for (velorinGroupBox *box : boxes) {
        SCOPED_TRACE(box->title().toStdString());
        for (QWidget *field : box->findChildren<velorinLineEdit *>()) {
            EXPECT_EQ(field->width(), 100);
            EXPECT_EQ(box->labelFromWidget(field)->width(), 150);
        }
    }
    // At the top, one under the other without gaps, within the 7-pixel side margins.
    EXPECT_EQ(boxes.first()->y(), 0);
    // bottom() is y + height - 1, so the next box starts one pixel further when there is no gap.
    EXPECT_EQ(boxes.at(1)->y(), boxes.at(0)->geometry().bottom() + 1);
    EXPECT_EQ(boxes.at(2)->y(), boxes.at(1)->geometry().bottom() + 1);
    // The form is far higher than its boxes need; the spare height must stay below them and not be
    // spread between them.
    EXPECT_LT(boxes.last()->geometry().bottom(), form.height() / 2);
    EXPECT_EQ(boxes.first()->x(), 7);
    // right() is the last pixel inside: in a form 700 wide it is 692, and 700 - 692 - 1 = 7.
    EXPECT_EQ(form.width() - boxes.first()->geometry().right() - 1, 7);

    // Widths of 0 are left alone.
    velorinGroupBox::resizeGroupBoxes(boxes, 0, 0);
    // Only the fields change, from 100 to 120. The labels keep the 150 of the first call, through
    // this call and the one with two zeros.
    velorinGroupBox::resizeGroupBoxes(boxes, 0, 120);
    QWidget *field = boxes.last()->fieldFromTag("Reset");
    EXPECT_EQ(field->maximumWidth(), 120);
    EXPECT_EQ(boxes.last()->labelFromWidget(field)->maximumWidth(), 150);

    // Set only after the sizes are checked, as a style sheet can change margins and sizes.
    form.setStyleSheet(applicationStyleSheet());
    EXPECT_FALSE(isBlank(saveScreenshot(&form, "groupBoxes")));
}

// With an empty list the layout still gets its alignment, margins and spacing, and no item is
// added.
TEST(GroupBoxes, joinSetsTheLayoutUpEvenWithoutBoxes)
{
    QFrame form;
    auto *layout = new QVBoxLayout(&form);
    velorinGroupBox::joinGroupBoxes({}, layout);
    EXPECT_EQ(layout->alignment(), Qt::AlignCenter | Qt::AlignTop);
    EXPECT_EQ(layout->contentsMargins(), QMargins(7, 0, 7, 0));
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->count(), 0);
}
