// A form's boxes in columns as tall as the page, the line naming the boxes
// below a form that scrolls, the form beside its view, and the year of a
// date edit in four digits.
#include "velorinWaitUntil.h"
#include "guiToolkitTestSupport.h"
#include "velorinColumnLayout.h"
#include "velorinDateEdit.h"
#include "velorinFormSplitter.h"
#include "velorinGroupBox.h"
#include "velorinScrollArea.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>

#include <cstdlib>
#include <functional>

namespace {

// A box of that title and exactly that size.
QGroupBox *fixedBox(const QString &title, int width, int height)
{
    auto *box = new QGroupBox(title);
    box->setFixedSize(width, height);
    return box;
}

// Boxes of 100 x 100, 120 x 150, 80 x 50 and 100 x 200 with no margins or spacing.
class FormColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const int sizes[][2] = {{100, 100}, {120, 150}, {80, 50}, {100, 200}};
        for (int i = 0; i < 4; ++i) {
            boxes << fixedBox(QString("Box %1").arg(i), sizes[i][0], sizes[i][1]);
            layout->addWidget(boxes.last());
        }
    }

    QWidget form;
    velorinColumnLayout *layout = new velorinColumnLayout(&form);
    QList<QGroupBox *> boxes;
};

// Each height gives its columns: a box that would end below the bottom starts
// the next column; the width asked for is theirs, and a width is given the
// least height whose columns fit in it.
TEST_F(FormColumns, boxesFlowIntoColumnsAsTallAsTheHeight)
{
    const struct
    {
        int height;
        int width;               // of the columns
        QList<QPoint> positions; // of the boxes
    } cases[] = {
        {500, 120, {{0, 0}, {0, 100}, {0, 250}, {0, 300}}},
        {300, 220, {{0, 0}, {0, 100}, {0, 250}, {120, 0}}},
        {250, 220, {{0, 0}, {0, 100}, {120, 0}, {120, 50}}},
        {200, 320, {{0, 0}, {100, 0}, {100, 150}, {220, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(layout->widthForHeight(c.height), c.width);
        layout->setGeometry(QRect(0, 0, c.width, c.height));
        for (int i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes.at(i)->pos(), c.positions.at(i)) << i;
    }
    // No height: one column.
    EXPECT_EQ(layout->widthForHeight(0), 120);
    EXPECT_EQ(layout->minimumSize(), QSize(120, 200));
    EXPECT_EQ(layout->heightForWidth(120), 500);
    EXPECT_EQ(layout->heightForWidth(220), 250);
    EXPECT_EQ(layout->heightForWidth(320), 200);
    EXPECT_EQ(layout->heightForWidth(1000), 200);

    // A hidden box takes no place.
    boxes.at(1)->hide();
    EXPECT_EQ(layout->widthForHeight(300), 200);
}

// A form in a page too low for it scrolls and names at its foot the boxes
// that end below; scrolled to the end it names none. A page high enough
// holds it in columns beside the view, with no line and no scroll bar.
TEST_F(FormColumns, formScrollsWithTheBoxesBelowNamedOrFitsInColumns)
{
    QWidget page;
    auto *area = new velorinScrollArea;
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(&form);
    auto *view = new QWidget;
    auto *splitter = new velorinFormSplitter(area, view, &page);
    // The form stays the fixture's.
    const struct Release
    {
        velorinScrollArea *area;
        ~Release() { area->takeWidget(); }
    } release{area};
    page.resize(1000, 180);
    splitter->setGeometry(page.rect());
    ASSERT_TRUE(showActive(&page));

    auto *moreBelow = area->findChild<QLabel *>("moreBelow");
    ASSERT_TRUE(moreBelow);
    // The columns would take 320 of 1000 at this height, but the view keeps 600: one column.
    ASSERT_TRUE(velorinWaitUntil([&] { return moreBelow->isVisible(); }));
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(moreBelow->text(), "More below: Box 1, Box 2, Box 3");
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_TRUE(velorinWaitUntil([&] { return !moreBelow->isVisible(); }));

    page.resize(1000, 300);
    splitter->setGeometry(page.rect());
    ASSERT_TRUE(velorinWaitUntil([&] { return !area->verticalScrollBar()->isVisible(); }));
    EXPECT_FALSE(moreBelow->isVisible());
    EXPECT_GE(area->width(), 220);
    EXPECT_EQ(area->width() + view->width() + splitter->handleWidth(), 1000);
}

// The line below the form covers none of it: the last rows above it are seen
// whole. A box partly hidden is named; boxes within a named box are not, and
// the entries of a section are named by the section.
TEST(velorinScrollAreaMoreBelow, takesItsOwnRoomAndNamesOuterBoxesOnly)
{
    QWidget form;
    auto *column = new QVBoxLayout(&form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(fixedBox("Parameters", 200, 150));
    auto *plants = new QGroupBox("Power plants");
    auto *inner = new QVBoxLayout(plants);
    inner->addWidget(fixedBox("Add", 180, 40));
    column->addWidget(plants);
    for (int i = 0; i < 3; ++i) {
        QGroupBox *plant = fixedBox("Power plant", 180, 80);
        plant->setProperty(velorinScrollArea::partProperty, "Power plants");
        column->addWidget(plant);
    }
    column->addWidget(fixedBox("Solver", 200, 120));
    velorinScrollArea area;
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidget(&form);
    const struct Release
    {
        velorinScrollArea *area;
        ~Release() { area->takeWidget(); }
    } release{&area};
    auto *moreBelow = area.findChild<QLabel *>("moreBelow");
    ASSERT_TRUE(moreBelow);

    const struct
    {
        int height;
        QString text;
    } cases[] = {
        // Parameters whole; the plants' box begins: it and Solver below.
        {180, "More below: Power plants, Solver"},
        // Solver's top half shows above the line.
        {form.sizeHint().height() - 40, "More below: Solver"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        area.resize(300, c.height);
        if (!area.isVisible())
            ASSERT_TRUE(showActive(&area));
        ASSERT_TRUE(velorinWaitUntil([&] { return moreBelow->isVisible() && moreBelow->text() == c.text; }))
            << moreBelow->text().toStdString();
        const QRect line = moreBelow->geometry();
        EXPECT_FALSE(line.intersects(area.viewport()->geometry())) << "the line covers the form";
        EXPECT_LE(line.bottom(), area.contentsRect().bottom());
        EXPECT_GT(line.height(), 0);
    }
    area.resize(300, form.sizeHint().height() + 20);
    EXPECT_TRUE(velorinWaitUntil([&] { return !moreBelow->isVisible(); }));
    EXPECT_EQ(area.viewport()->height(), area.contentsRect().height()) << "the room of the line is given back";
}

// Whatever the locale's short form, the year shows in four digits.
TEST(velorinDateEditForm, yearInFourDigitsInEveryLocale)
{
    const QLocale previous;
    const struct
    {
        QLocale locale;
        const char *shown;
    } cases[] = {{QLocale(QLocale::German, QLocale::Germany), "05.03.2025"},
                 {QLocale(QLocale::English, QLocale::UnitedStates), "3/5/2025"},
                 {QLocale(QLocale::French, QLocale::France), "05/03/2025"},
                 {QLocale(QLocale::Japanese, QLocale::Japan), "2025/03/05"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        velorinDateEdit date(QDate(2025, 3, 5));
        EXPECT_EQ(date.text(), c.shown);
    }
    QLocale::setDefault(previous);
}

} // namespace
