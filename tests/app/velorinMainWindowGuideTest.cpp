// The window as a new user on a German desktop meets it at 1200 x 750: the
// refusals of a period that ends too early and of a CFL number the scheme does
// not use, the time steps of the HJB run after each way of opening a project,
// whole texts in the combo boxes, forms without a vertical scroll bar,
// message boxes centred on the window, Save As from the keyboard and dates
// with four-digit years.
#include "velorinWaitUntil.h"
#include "velorinWindowTestSuite.h"

#include "velorinFormSplitter.h"
#include "velorinScrollArea.h"
#include "velorinSpotView.h"

#include <jnxRecentFilesMenu.h>
#include <velorinWallClock.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionComboBox>

namespace {

// A message box seen while a button's click ran: its text and where it stood.
struct ShownBox
{
    QString text;
    QRect frame;
};

class velorinMainWindowGuideTest : public velorinWindowTestSuite
{
protected:
    static void SetUpTestSuite()
    {
        previousLocale = new QLocale;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        velorinWindowTestSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        velorinWindowTestSuite::TearDownTestSuite();
        QLocale::setDefault(*previousLocale);
        delete previousLocale;
    }

    // The window, made in the German locale, at (0, 0) and 1200 x 750, active.
    void SetUp() override
    {
        velorinWindowTestSuite::SetUp();
        window->move(0, 0);
        window->resize(1200, 750);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), velorinWaitDeadlineMs));
        ASSERT_TRUE(velorinWaitUntil([this] { return window->size() == QSize(1200, 750); }));
    }

    // Clicks the button; the message boxes it showed, each closed once seen.
    static QList<ShownBox> press(QAbstractButton *button)
    {
        QList<ShownBox> shown;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&shown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown.append({box->text(), box->frameGeometry()});
            box->done(QMessageBox::Ok);
        });
        poll.start();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        return shown;
    }
    static QStringList texts(const QList<ShownBox> &boxes)
    {
        QStringList result;
        for (const ShownBox &box : boxes)
            result << box.text;
        return result;
    }

    // Replaces the field's text by typing, as a user does.
    static void typeInto(QWidget *field, const QString &text)
    {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // Picks the item from the combo box's list: a click opens it, keys move and choose.
    static void chooseItem(QComboBox *combo, int index)
    {
        QTest::mouseClick(combo, Qt::LeftButton);
        ASSERT_TRUE(velorinWaitUntil([combo] { return combo->view()->isVisible(); }));
        const int steps = index - combo->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(combo->view(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        ASSERT_TRUE(velorinWaitUntil([combo] { return !combo->view()->isVisible(); }));
        ASSERT_EQ(combo->currentIndex(), index);
    }

    // The form's scroll area of a page.
    static QScrollArea *formArea(QWidget *tab)
    {
        auto *splitter = tab->findChild<velorinFormSplitter *>();
        return splitter ? qobject_cast<QScrollArea *>(splitter->widget(0)) : nullptr;
    }

    // A picture of the window kept as keepScreenshot() does (offscreen: the
    // 3-D views stay unpainted, so no frame buffer is laid over).
    void saveFormScreenshot(const QString &name)
    {
        QTest::qWait(50);
        keepScreenshot(window->grab().toImage(), name);
    }

    QString example() const { return QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq"); }

    QLabel *runTimeSteps() const
    {
        return qobject_cast<QLabel *>(formField(hjb, "Parameters", "Time steps of the run"));
    }
    // The step count as the HJB page shows it once the page is shown again.
    QString recountedTimeSteps()
    {
        choosePage(spot);
        choosePage(hjb);
        return runTimeSteps()->text();
    }

    static QLocale *previousLocale;
};

QLocale *velorinMainWindowGuideTest::previousLocale = nullptr;

// An end of the reference period before or at its start is refused at Run,
// naming the end date field, before the plotted spot path is cleared; the
// HJB page refuses it by the same field, not by its computed maximum.
TEST_F(velorinMainWindowGuideTest, periodEndingAtOrBeforeItsStartIsRefusedByTheEndDate)
{
    ASSERT_EQ(openProject(example()), QStringList());
    const int prices = spot->spotView()->spotPlotViewPrices().size();
    ASSERT_EQ(prices, 7 * 24 + 1);
    const struct
    {
        QDate end;
        const char *shown;
    } cases[] = {{QDate(2024, 12, 20), "20 Dec 2024 00:00"}, {QDate(2025, 1, 1), "1 Jan 2025 00:00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        spot->setEndDate(velorinWallClock::dateText(c.end));
        spot->setEndHour("00:00:00");
        const QString message = QString("\"End date\" in \"Reference period for the simulation\": the period ends %1, "
                                        "not after its start 1 Jan 2025 00:00. Choose an end after the start.")
                                    .arg(c.shown);
        choosePage(spot);
        EXPECT_EQ(click(spot, "Spot", "Simulate"), QStringList(message));
        EXPECT_EQ(spot->spotView()->spotPlotViewPrices().size(), prices) << "the spot path was cleared";
        choosePage(hjb);
        EXPECT_EQ(click(hjb, "Solver", "Simulate"), QStringList(message));
    }
    saveFormScreenshot("guideRefusedPeriod");
}

// The HJB page shows the steps the run takes whichever way the project was
// opened: with another page shown, and with the HJB page shown after a
// change on its own form or on the market page, in both forms.
TEST_F(velorinMainWindowGuideTest, timeStepsOfTheRunFollowEveryWayOfOpening)
{
    choosePage(spot);
    ASSERT_EQ(openProject(example()), QStringList());
    choosePage(hjb);
    QLabel *shown = runTimeSteps();
    ASSERT_TRUE(shown);
    const QString steps = shown->text();
    EXPECT_EQ(recountedTimeSteps(), steps);
    // Theta 0.75 on the example's grid bounds the step below the hour of its week.
    EXPECT_GT(steps.toLongLong(), 7 * 24) << steps.toStdString();

    const QStringList files = saveInBothForms("guide");
    const struct
    {
        QWidget *page;
        const char *box;
        const char *label;
        const char *text;
    } changes[] = {{hjb, "Spot price interval", "Number of values", "41"},
                   {spot, "Spot parameters", "Volatility", "0.5"}};
    for (const QString &file : QStringList{example()} + files) {
        for (const auto &change : changes) {
            SCOPED_TRACE(file.toStdString() + " after " + change.label);
            choosePage(change.page);
            typeInto(formField(change.page, change.box, change.label), change.text);
            choosePage(hjb);
            EXPECT_NE(shown->text(), steps) << "the change takes other steps";
            {
                DialogAnswerer answerer({}, QMessageBox::Discard);
                window->openProject(file);
                const QStringList messages = answerer.messages();
                ASSERT_EQ(messages.size(), 1);
                EXPECT_TRUE(messages.first().startsWith("Save changes to ")) << messages.first().toStdString();
            }
            EXPECT_EQ(shown->text(), steps);
            EXPECT_EQ(recountedTimeSteps(), steps);
        }
    }
}

// The implicit scheme takes no CFL number: any is let through; with theta
// above 0 one outside (0, 1] is refused by name.
TEST_F(velorinMainWindowGuideTest, cflNumberIsCheckedOnlyWhenThetaIsNotZero)
{
    ASSERT_EQ(openProject(example()), QStringList());
    choosePage(hjb);
    auto *scheme = qobject_cast<QComboBox *>(formField(hjb, "Parameters", "Scheme"));
    ASSERT_TRUE(scheme);
    chooseItem(scheme, 0);
    ASSERT_EQ(hjb->theta(), 0.0);
    typeInto(formField(hjb, "Parameters", "CFL number"), "2");
    // A later check stops the run: the CFL number passed.
    typeInto(formField(hjb, "Parameters", "Number of policy iterations"), "0");
    const QString policy = "\"Number of policy iterations\" in \"Parameters\" must be at least 1.";
    EXPECT_EQ(click(hjb, "Solver", "Simulate"), QStringList(policy));

    chooseItem(scheme, 1);
    typeInto(formField(hjb, "Parameters", "Theta"), "0.5");
    ASSERT_EQ(hjb->theta(), 0.5);
    EXPECT_EQ(click(hjb, "Solver", "Simulate"),
              QStringList("\"CFL number\" in \"Parameters\" must be greater than 0 and at most 1."));
}

// At 1200 x 750 no form page scrolls, the market page in calibration mode and
// the portfolio with the example's plants included, and each combo box shows
// the whole text of every item.
TEST_F(velorinMainWindowGuideTest, formsFitAndShowWholeTextsAtTheSmallestSize)
{
    ASSERT_EQ(openProject(example()), QStringList());
    auto checkPage = [this](QWidget *tab, const QString &name) {
        SCOPED_TRACE(name.toStdString());
        choosePage(tab);
        QTest::qWait(100);
        saveFormScreenshot(name);
        QScrollArea *area = formArea(tab);
        ASSERT_TRUE(area);
        // A form that scrolls names at its foot, once each, every box that
        // ends below the visible part, but boxes within such a box, a
        // section's entries by the section's title; the line covers nothing
        // of the form.
        QSet<QString> below;
        for (QGroupBox *box : area->widget()->findChildren<QGroupBox *>()) {
            const int bottom = box->mapTo(area->viewport(), QPoint(0, box->height())).y();
            bool inner = false;
            for (QWidget *outer = box->parentWidget(); outer && outer != area; outer = outer->parentWidget())
                inner = inner || qobject_cast<QGroupBox *>(outer);
            const QString part = box->property(velorinScrollArea::partProperty).toString();
            if (box->isVisible() && !box->title().isEmpty() && bottom > area->viewport()->height() && !inner)
                below << (part.isEmpty() ? box->title() : part);
        }
        auto *moreBelow = area->findChild<QLabel *>("moreBelow");
        ASSERT_TRUE(moreBelow);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), !below.isEmpty());
        EXPECT_EQ(moreBelow->isVisible(), !below.isEmpty());
        if (!below.isEmpty()) {
            ASSERT_TRUE(moreBelow->text().startsWith("More below: ")) << moreBelow->text().toStdString();
            const QStringList named = moreBelow->text().mid(12).split(", ");
            EXPECT_EQ(named.size(), below.size()) << moreBelow->text().toStdString();
            EXPECT_EQ(QSet<QString>(named.begin(), named.end()), below) << moreBelow->text().toStdString();
            EXPECT_FALSE(area->viewport()->geometry().intersects(moreBelow->geometry()));
            EXPECT_TRUE(area->contentsRect().contains(moreBelow->geometry()));
            // Scrolled to the end, nothing is below.
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            QTest::qWait(20);
            EXPECT_FALSE(moreBelow->isVisible());
            area->verticalScrollBar()->setValue(0);
        }
        for (QComboBox *combo : area->findChildren<QComboBox *>()) {
            if (!combo->isVisible())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)), field.width())
                    << combo->itemText(i).toStdString() << " is cut";
        }
    };
    checkPage(spot, "guideMarket");
    QAbstractButton *yes = nullptr;
    for (QCheckBox *box : formField(spot, "Calibration", "State")->findChildren<QCheckBox *>())
        if (box->text() == "Yes")
            yes = box;
    ASSERT_TRUE(yes);
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_EQ(spot->calibrationState(), 0);
    checkPage(spot, "guideMarketCalibration");
    checkPage(portfolio, "guidePortfolio");
    checkPage(pdf, "guideDistribution");
    checkPage(hjb, "guideHJB");
}

// A message box stands centred on the window.
TEST_F(velorinMainWindowGuideTest, messageBoxesAreCentredOnTheWindow)
{
    choosePage(hjb);
    auto *run = qobject_cast<QAbstractButton *>(formField(hjb, "Isolines", "Simulate"));
    ASSERT_TRUE(run);
    const QList<ShownBox> boxes = press(run);
    ASSERT_EQ(texts(boxes), QStringList("Surface plot is empty!"));
    const QPoint offset = boxes.first().frame.center() - window->frameGeometry().center();
    EXPECT_LE(std::abs(offset.x()), 20) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 20) << offset.y();
}

// Ctrl+Shift+S saves as, without a desktop theme; the file saved heads "Open recent".
TEST_F(velorinMainWindowGuideTest, ctrlShiftSSavesAsAndTheFileIsRecent)
{
    const QString file = directory.filePath("keys.vmq");
    answerSaveDialog(file, "Binary project (*.vmq)");
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(velorinWaitUntil([&file] { return QFile::exists(file); })) << "no project written";
    EXPECT_TRUE(jnxIsBinary(file));
    auto *recent = window->findChild<jnxRecentFilesMenu *>();
    ASSERT_TRUE(recent);
    ASSERT_FALSE(recent->recentFiles().isEmpty());
    EXPECT_EQ(QFileInfo(recent->recentFiles().first()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
}

// Date fields show the locale's short form with a four-digit year.
TEST_F(velorinMainWindowGuideTest, datesShowFourDigitYears)
{
    ASSERT_EQ(openProject(example()), QStringList());
    const QList<QDateEdit *> dates = window->findChildren<QDateEdit *>();
    ASSERT_FALSE(dates.isEmpty());
    for (QDateEdit *date : dates) {
        SCOPED_TRACE(date->text().toStdString());
        EXPECT_EQ(date->text(), date->date().toString("dd.MM.yyyy"));
    }
    EXPECT_EQ(spot->findChildren<QDateEdit *>().first()->text(), "01.01.2025");
}

} // namespace
