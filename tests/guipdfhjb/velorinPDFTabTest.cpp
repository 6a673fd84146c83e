/*
 * Drives the distribution tab through its widgets and checks what the user gets back: six plots,
 * number fields, the run check and settings mirrored from the market tab. The fixture shows a new
 * tab for each test; its helpers find fields by group box and label, type into them and attach one
 * curve to each plot. A run test fills the fields, sets up a signal spy and a dialog answerer and
 * then clicks the run button. Spy and answerer must stand before the click, since the signal and
 * the dialogs come inside it.
 */
#include "guiToolkitTestSupport.h"
#include "guimarketTestSupport.h"

#include "velorinCheckBoxGroup.h"
#include "velorinGroupBox.h"
#include "velorinPDFTab.h"
#include "velorinPDFView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"

#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>
#include <vector>

namespace {

// In ascending order, because the first test compares the list with views().keys() element by
// element. A plot added to the view needs its name at its sorted place here; the curve counts
// follow the length of this list too.
const QStringList pdfNames = {"PDFCumulatedCO2Emissions", "PDFCumulatedElectricityProduction",
                              "PDFElectricitySpotPrice",  "PDFPenalityPaid",
                              "PDFUtility",               "PDFWealth"};

class PDFTabTest : public ::testing::Test
{
protected:
    // Fatal on failure: when the tab can't be shown, gtest skips the test body, so key clicks and
    // visibility checks aren't tried on a hidden window.
    void SetUp() override
    {
        tab.reset(new velorinPDFTab);
        tab->resize(1200, 800);
        ASSERT_TRUE(showActive(tab.get()));
    }

    // Null when formField() returns a widget that is no QLineEdit. type() and the tests use the
    // result unchecked, so box and label must match the form.
    QLineEdit *field(const QString &box, const QString &label) const
    {
        return qobject_cast<QLineEdit *>(formField(tab.get(), box, label));
    }
    // Clears first, as key clicks insert into the text already there. Keys rather than setText()
    // take the text through the field's own key handling, as for a user.
    void type(const QString &box, const QString &label, const QString &text) const
    {
        QLineEdit *edit = field(box, label);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QPushButton *runButton() const
    {
        return qobject_cast<QPushButton *>(formField(tab.get(), "Simulation", "Simulate"));
    }
    // An unknown name gives null, since value() returns a default-constructed pointer for a
    // missing key; the first test asserts on that before it reads the plot.
    velorinPlotView *plot(const QString &name) const
    {
        return qobject_cast<velorinPlotView *>(tab->pdfView()->views().value(name));
    }
    // Adds one curve to every plot.
    void fillPlots()
    {
        // curveStore keeps each curve for the rest of the test, also once clean() has taken it off
        // its plot, so a repeated call adds six more entries to the store. The plots are handed
        // bare pointers.
        for (const QString &name : pdfNames) {
            curveStore.emplace_back(new velorinPlotCurve(name));
            curveStore.back()->setData({QPointF(0, 1), QPointF(1, 3), QPointF(2, 2)});
            *plot(name) << curveStore.back().get();
        }
    }
    // Counts attached curves over the six plots: 6 after one fillPlots() on empty plots, 0 after
    // clean().
    int curves() const
    {
        int total = 0;
        for (const QString &name : pdfNames)
            total += plot(name)->plotCurveList().size();
        return total;
    }
    std::unique_ptr<velorinPDFTab> tab;
    // Destroyed before the tab, so the plots never own them.
    std::vector<std::unique_ptr<velorinPlotCurve>> curveStore;
};

TEST_F(PDFTabTest, viewHoldsTheSixPlotsWithTitlesAndAreaOpacity)
{
    EXPECT_EQ(tab->pdfView()->views().keys(), pdfNames);
    const QMap<QString, QString> titles = {
        {"PDFElectricitySpotPrice", "Distribution of the electricity spot price"},
        {"PDFCumulatedCO2Emissions", "Distribution of the cumulated CO2 emissions"},
        {"PDFCumulatedElectricityProduction", "Distribution of the cumulated electricity production"},
        {"PDFWealth", "Wealth at the end of conformity period"},
        {"PDFUtility", "Utility"},
        {"PDFPenalityPaid", "Distribution of the penality paid"}};
    for (const QString &name : pdfNames) {
        ASSERT_TRUE(plot(name)) << name.toStdString();
        EXPECT_EQ(plot(name)->objectName(), name);
        EXPECT_EQ(plot(name)->title(), titles.value(name));
        EXPECT_EQ(plot(name)->alphaCurveAreaColor(), 20);
    }
    // clean() takes off the curves but must leave title and area opacity, which the loop below
    // reads a second time.
    fillPlots();
    tab->clean();
    EXPECT_EQ(curves(), 0);
    for (const QString &name : pdfNames) {
        EXPECT_EQ(plot(name)->title(), titles.value(name));
        EXPECT_EQ(plot(name)->alphaCurveAreaColor(), 20);
    }
    EXPECT_FALSE(isBlank(saveScreenshot(tab.get(), "pdfTab")));
}

TEST_F(PDFTabTest, gettersAndSettersRoundTrip)
{
    // typed goes in as keys, read is what the getter must return. Fractions are cut toward zero
    // (2.9 gives 2, -7.5 gives -7), an exponent is understood (1e3 gives 1000), and text that is
    // no number or a value beyond int (1e30) gives 0.
    struct Case
    {
        const char *box;
        const char *label;
        const char *typed;
        int read;
    };
    const Case cases[] = {
        {"Parameters", "Number of bins", "50", 50},
        {"Parameters", "Number of bins", "2.9", 2},
        {"Monte-Carlo parameters", "Number of simulations", "abc", 0},
        {"Monte-Carlo parameters", "Number of simulations", "", 0},
        {"Monte-Carlo parameters", "Number of simulations", "-7.5", -7},
        {"Monte-Carlo parameters", "Number of simulations pre-step", "1e3", 1000},
        {"Monte-Carlo parameters", "Number of simulations pre-step", "1e30", 0},
    };
    // A label other than the first two falls through to the pre-step getter, so a case for a new
    // field needs its own branch.
    auto getter = [this](const QString &label) {
        if (label == "Number of bins")
            return tab->numberOfBins();
        if (label == "Number of simulations")
            return tab->numberOfMonteCarloSimulations();
        return tab->numberOfMonteCarloSimulationsPreStep();
    };
    for (const Case &c : cases) {
        type(c.box, c.label, c.typed);
        EXPECT_EQ(getter(c.label), c.read) << c.label << " " << c.typed;
    }

    // The setters write the field's text and check no range: -3 is kept as it stands, and refusing
    // it is left to the run check.
    tab->setNumberOfBins(50);
    tab->setNumberOfMonteCarloSimulations(1000);
    tab->setNumberOfMonteCarloSimulationsPreStep(-3);
    EXPECT_EQ(field("Parameters", "Number of bins")->text(), "50");
    EXPECT_EQ(tab->numberOfBins(), 50);
    EXPECT_EQ(tab->numberOfMonteCarloSimulations(), 1000);
    EXPECT_EQ(field("Monte-Carlo parameters", "Number of simulations pre-step")->text(), "-3");

    EXPECT_EQ(tab->resetGraphsBeforeSimulation(), 0);
    tab->setResetGraphsBeforeSimulation(1);
    EXPECT_EQ(tab->resetGraphsBeforeSimulation(), 1);
    EXPECT_EQ(qobject_cast<velorinCheckBoxGroup *>(formField(tab.get(), "Simulation", "Reset graphs before"))
                  ->checkedId(),
              1);
    // clean() is about the plots: the number of bins and the reset choice, both set above, must
    // survive it.
    fillPlots();
    tab->clean();
    EXPECT_EQ(tab->numberOfBins(), 50);
    EXPECT_EQ(tab->resetGraphsBeforeSimulation(), 1);
}

TEST_F(PDFTabTest, runCheckShowsTheFirstFailureAndEmitsNothing)
{
    // Each case expects one message, worded by its cause: 0.9 is no whole number, 3000000000 lies
    // beyond 2147483647, and 1 simulation is fewer than 20 pre-step paths. 1,000 is refused with
    // 1000 offered in its place, while 1,5 isn't grouped in thousands and is told as no number.
    struct Case
    {
        const char *simulations;
        const char *preStep;
        const char *bins;
        const char *message;
    };
    const Case cases[] = {
        {"", "", "", "\"Number of simulations\" in \"Monte-Carlo parameters\" must hold a number."},
        {"0", "10", "50", "Number of Monte-Carlo simulations must be greater than 0"},
        {"-5", "10", "50", "Number of Monte-Carlo simulations must be greater than 0"},
        {"1000", "0", "50", "Number of Monte-Carlo simulations pre-step must be greater than 0"},
        {"1000", "0.9", "50",
         "\"Number of simulations pre-step\" in \"Monte-Carlo parameters\" must hold a whole number, not 0.9."},
        {"1000", "10", "0", "Number of bins must be greater than 0"},
        {"1000", "10", "x", "\"Number of bins\" in \"Parameters\" must hold a number."},
        {"inf", "10", "50",
         "\"Number of simulations\" in \"Monte-Carlo parameters\" holds inf, which is out of range: it must lie "
         "between 1 and 2147483647."},
        {"nan", "10", "50",
         "\"Number of simulations\" in \"Monte-Carlo parameters\" holds nan, which is out of range: it must lie "
         "between 1 and 2147483647."},
        {"1000", "1e12", "50",
         "\"Number of simulations pre-step\" in \"Monte-Carlo parameters\" holds 1e12, which is out of range: it "
         "must lie between 1 and 2147483647."},
        {"1000", "10", "3000000000",
         "\"Number of bins\" in \"Parameters\" holds 3000000000, which is out of range: it must lie between 1 and "
         "2147483647."},
        // Counts take no separators, and no decimal point is asked for.
        {"1,000", "20", "50",
         "\"Number of simulations\" in \"Monte-Carlo parameters\" must hold a whole number; whole numbers take no "
         "separators: 1000."},
        {"1.000", "20", "50",
         "\"Number of simulations\" in \"Monte-Carlo parameters\" must hold a whole number; whole numbers take no "
         "separators: 1000."},
        {"1000", "1 000", "50",
         "\"Number of simulations pre-step\" in \"Monte-Carlo parameters\" must hold a whole number; whole numbers "
         "take no separators: 1000."},
        {"1000", "20", "12,345,678",
         "\"Number of bins\" in \"Parameters\" must hold a whole number; whole numbers take no separators: 12345678."},
        {"1,5", "20", "50", "\"Number of simulations\" in \"Monte-Carlo parameters\" must hold a number."},
        // Fewer simulations than the pre-step draws are said.
        {"1", "20", "50",
         "\"Number of simulations\" in \"Monte-Carlo parameters\" holds 1, fewer than the 20 paths of \"Number of "
         "simulations pre-step\" in \"Monte-Carlo parameters\", which every run draws: choose 20 simulations or "
         "more, or a smaller pre-step."},
    };
    for (const Case &c : cases) {
        type("Monte-Carlo parameters", "Number of simulations", c.simulations);
        type("Monte-Carlo parameters", "Number of simulations pre-step", c.preStep);
        type("Parameters", "Number of bins", c.bins);
        // Attached anew for each case, as the clean() at the end of the loop empties the plots;
        // the count of 6 below needs both calls.
        fillPlots();
        QSignalSpy spy(tab.get(), &velorinPDFTab::pdfClicked);
        DialogAnswerer answerer;
        QTest::mouseClick(runButton(), Qt::LeftButton);
        // Fatal, because the lines below take the first message box, which needs a list that isn't
        // empty.
        ASSERT_EQ(answerer.messages(), QStringList(c.message)) << c.simulations << " " << c.preStep << " " << c.bins;
        EXPECT_EQ(answerer.messageBoxes.first().title, "Velorin");
        EXPECT_EQ(answerer.messageBoxes.first().icon, QMessageBox::Critical);
        EXPECT_EQ(answerer.messageBoxes.first().parent, tab->window()) << "over the window, centred on it";
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(curves(), 6) << "a failed check clears nothing";
        tab->clean();
    }
}

TEST_F(PDFTabTest, passedRunClearsTheGraphsOnlyWhenAsked)
{
    // No market or portfolio tab is set in this test, and the run goes ahead on this tab's own
    // fields.
    type("Monte-Carlo parameters", "Number of simulations", "1000");
    type("Monte-Carlo parameters", "Number of simulations pre-step", "100");
    type("Parameters", "Number of bins", "1");
    QSignalSpy spy(tab.get(), &velorinPDFTab::pdfClicked);
    for (int reset : {0, 1}) {
        tab->setResetGraphsBeforeSimulation(reset);
        fillPlots();
        DialogAnswerer answerer;
        QTest::mouseClick(runButton(), Qt::LeftButton);
        EXPECT_TRUE(answerer.messages().isEmpty());
        // Choice 0 clears the graphs and choice 1 keeps them, so the value must not be read as a
        // true/false flag for clearing: 0 curves are left after reset 0, 6 after reset 1.
        EXPECT_EQ(curves(), reset == 0 ? 0 : 6);
        tab->clean();
    }
    // One request for each of the two clicks; the spy spans the loop, while the answerer is made
    // anew in each pass.
    EXPECT_EQ(spy.count(), 2);
}

// The distributions are drawn for the portfolio and the spot model of the
// other tabs: their numbers are checked before the run as well.
TEST_F(PDFTabTest, runRefusesTheOtherTabsFieldsThatHoldNoNumber)
{
    velorinSpotTab spot;
    velorinPortfolioTab portfolio;
    // Once both tabs are set, the run check reads their fields too; without these two calls the
    // check has this tab's fields alone, as in the test above.
    tab->setSpotTab(&spot);
    tab->setPortfolioTab(&portfolio);
    type("Monte-Carlo parameters", "Number of simulations", "1000");
    type("Monte-Carlo parameters", "Number of simulations pre-step", "100");
    type("Parameters", "Number of bins", "20");
    const struct
    {
        QWidget *form;
        const char *box;
        const char *label;
        QString message;
    } cases[] = {
        {&portfolio, "CO2 regulation rules", "", "\"Tax rate\" in \"CO2 regulation rules\" must hold a number."},
        {&portfolio, "Financial managment", "Initial wealth",
         "\"Initial wealth\" in \"Financial managment\" must hold a number."},
        {&spot, "Spot parameters", "Mean reversion", "\"Mean reversion\" in \"Spot parameters\" must hold a number."},
    };
    QSignalSpy spy(tab.get(), &velorinPDFTab::pdfClicked);
    for (const auto &c : cases) {
        // Both forms are refilled in each pass, so the field spoiled by the case before is whole
        // again and one message is due.
        fillPortfolioNumbers(&portfolio);
        fillSpotParameters(&spot);
        auto *edit = qobject_cast<QLineEdit *>(formField(c.form, c.box, c.label));
        ASSERT_TRUE(edit) << c.label;
        edit->clear();
        QTest::keyClicks(edit, "p12");
        DialogAnswerer answerer;
        QTest::mouseClick(runButton(), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), QStringList(c.message));
    }
    EXPECT_EQ(spy.count(), 0);
    // The counterpart of the refusals: with the same forms filled in whole, the run goes ahead, so
    // it was the spoiled fields that stopped it.
    fillPortfolioNumbers(&portfolio);
    fillSpotParameters(&spot);
    DialogAnswerer answerer;
    QTest::mouseClick(runButton(), Qt::LeftButton);
    EXPECT_TRUE(answerer.messages().isEmpty());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PDFTabTest, mirrorsTheMarketReferencePeriodAndHidesTheForm)
{
    velorinSpotTab spot;
    tab->setSpotTab(&spot);
    auto *startDate = qobject_cast<QDateEdit *>(formField(tab.get(), "Reference period for the simulation", "Start date"));
    ASSERT_TRUE(startDate);
    // Disabled, because the date is set on the market tab and follows from there, as the next
    // lines show.
    EXPECT_FALSE(startDate->isEnabled());
    // The market tab takes its date as text, so the test makes it with dateText() and reads the
    // mirrored field as a QDate.
    spot.setStartDate(velorinWallClock::dateText(QDate(2012, 3, 4)));
    EXPECT_EQ(startDate->date(), QDate(2012, 3, 4));
    spot.setUnitOfTime("Day");
    EXPECT_EQ(qobject_cast<QLabel *>(formField(tab.get(), "Reference period for the simulation", "Unit of time"))->text(),
              "Day");

    QWidget *form = formBox(tab.get(), "Parameters");
    EXPECT_TRUE(form->isVisible());
    // The view's signal is emitted by hand in place of an action in the view: true hides the
    // parameter form, false brings it back.
    emit tab->pdfView()->showAreaData(true);
    EXPECT_FALSE(form->isVisible());
    emit tab->pdfView()->showAreaData(false);
    EXPECT_TRUE(form->isVisible());
}

} // namespace
