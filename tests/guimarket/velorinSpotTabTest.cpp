/*
 * Drives the electricity market tab through its widgets as a user would and checks what the form
 * shows, which signals a run emits and which files it leaves. SpotTabTest builds a fresh shown tab
 * for each test and finds fields by box title and row label, so a changed label breaks the
 * lookups. Calibration runs go from the form's checks through conversion of the exchange file to
 * work files and then to a signal; the tests listen with signal spies and do no calculation.
 * DialogAnswerer has to be alive around a click that opens a dialog or message. WorkingDirectory
 * isolates files and removes the work files afterwards.
 */
#include "guiToolkitTestSupport.h"
#include "guicomposerTestSupport.h"
#include "guimarketTestSupport.h"
#include "MessageCapture.h"

#include "velorinComposerTab.h"
#include "velorinExchangeFileWriter.h"
#include "velorinGroupBox.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinWaitUntil.h"
#include "velorinWorkFiles.h"

#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>

namespace {

// The order is the numbering of setSpotModel and spotModel, counted from 1. The entries from index
// 3 on are the ones offered during calibration, which the tests take with mid(3), so a model
// inserted here shifts both.
const QStringList allModels = {"Black Scholes",      "Ornstein-Uhlebeck", "Modified O-U",       "Exponential O-U",
                               "Exponential O-U²/2", "Exponential CIR",   "Exponential O-U V-G"};

QString fixture(const QString &name)
{
    return QStringLiteral(GUIMARKET_DATA_DIR "/") + name;
}

// A missing file and an empty one both read as empty, so tests that need the difference ask QFile
// or QFileInfo as well.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Gives the texts in list order, so a comparison also catches models that moved.
QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Runs the working directory of the test in a fresh folder; the program's
// work files of the test go with it.
class WorkingDirectory
{
public:
    // The old directory is read in the initialiser list, before the body switches to the new
    // folder. In the other order the destructor would return to the temporary folder.
    WorkingDirectory() : previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~WorkingDirectory()
    {
        // Goes back before the members are destroyed, because QTemporaryDir removes its folder in
        // its own destructor and that folder should no longer be the current one.
        QDir::setCurrent(previous);
        // "any" is a mere placeholder to learn the folder of the work files; no file of that name
        // is needed. The whole folder goes, so a later test cannot find an earlier week.txt.
        QDir(QFileInfo(velorinWorkFiles::path("any")).absolutePath()).removeRecursively();
    }
    QString filePath(const QString &name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
    QString previous;
};

// Holds the tab and the steps a user takes in it. The accessors search the form anew at each call,
// because the title of a box changes with the spot type and with a failed calibration.
class SpotTabTest : public ::testing::Test
{
protected:
    // The window is shown and active before a test starts, as visibility checks and key events
    // depend on it. The fixed size gives the form the same layout in each test.
    void SetUp() override
    {
        tab.reset(new velorinSpotTab);
        tab->resize(1300, 900);
        ASSERT_TRUE(showActive(tab.get()));
    }

    // A field not found is recorded as a failure with its box and label, and null is returned.
    QWidget *field(const QString &box, const QString &label) const
    {
        QWidget *widget = formField(tab.get(), box, label);
        EXPECT_TRUE(widget) << box.toStdString() << ": " << label.toStdString();
        return widget;
    }
    // The cast gives null when the row holds a widget of another type, as do combo and button
    // below.
    QLineEdit *edit(const QString &box, const QString &label) const
    {
        return qobject_cast<QLineEdit *>(field(box, label));
    }
    QComboBox *combo(const QString &box, const QString &label) const
    {
        return qobject_cast<QComboBox *>(field(box, label));
    }
    QPushButton *button(const QString &box, const QString &label) const
    {
        return qobject_cast<QPushButton *>(field(box, label));
    }
    QComboBox *model() const { return combo("Model", "Model"); }
    QSpinBox *timeStep() const { return qobject_cast<QSpinBox *>(field("Spot", "Simulation time step")); }
    // The first parameter box is titled "Spot parameters (day)" in day/night mode.
    QString dayBox() const { return tab->spotType() == velorinSpotTab::Simple ? "Spot parameters" : "Spot parameters (day)"; }

    // The row holds two check boxes, "Yes" first and "No" second. The tab reports the opposite of
    // what one may expect: calibrationState() is 0 for Yes and 1 for No.
    void clickState(bool yes)
    {
        const QList<QCheckBox *> boxes = field("Calibration", "State")->findChildren<QCheckBox *>();
        // In a helper this assertion leaves the helper alone; the calling test goes on with the
        // failure recorded.
        ASSERT_EQ(boxes.size(), 2);
        QTest::mouseClick(boxes.at(yes ? 0 : 1), Qt::LeftButton);
    }
    // Picks the item as a user does with the keyboard.
    void choose(QComboBox *box, const QString &text)
    {
        // Starts at the first item and steps down until the text matches. The count bounds the
        // loop, so a text that is not in the list ends in the assertion below instead of an
        // endless loop. Passing over the items in between changes the model on the way, with the
        // effects such a change has.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < box->count() && box->currentText() != text; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }
    void type(QLineEdit *line, const QString &text)
    {
        // Select and delete first, then type: with an empty text no key follows, and the Backspace
        // alone empties the line.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    }
    // A row counts as shown when both its field and its label are visible, so a label left
    // standing beside a hidden field is caught.
    bool rowShown(const QString &box, const QString &label) const
    {
        QWidget *widget = field(box, label);
        return widget && widget->isVisible() && formBox(tab.get(), box)->labelFromWidget(widget)->isVisible();
    }
    // False both for a hidden box and for a title that no box bears, so a box that was renamed
    // also counts as not shown under its old title.
    bool boxShown(const QString &title) const { return formBox(tab.get(), title) && formBox(tab.get(), title)->isVisible(); }

    // Every spot parameter of both boxes, so that a Spot run may go on.
    void fillSpotParameters()
    {
        // Day and night get different prices, 40 and 30. The rows of the variance-gamma model are
        // filled as well, so that a test may change the model without a refusal.
        tab->setInitialSpotPrice(40);
        tab->setSpotScale(40);
        tab->setVolatility(0.2);
        tab->setMeanParameter(0);
        tab->setMeanReversion(1);
        tab->setVgAdditionalDriftM(0);
        tab->setVgGammaShapeKappa(1);
        tab->setVgBrownianDriftCoefTheta(0);
        tab->setInitialSpotPriceNight(30);
        tab->setSpotScaleNight(30);
        tab->setVolatilityNight(0.2);
        tab->setMeanParameterNight(0);
        tab->setMeanReversionNight(1);
        tab->setVgAdditionalDriftMNight(0);
        tab->setVgGammaShapeKappaNight(1);
        tab->setVgBrownianDriftCoefThetaNight(0);
    }

    // Sets the reference period with the keyboard-free setters.
    void setPeriod(const QDate &start, int startHour, const QDate &end, int endHour)
    {
        // Dates and hours go through velorinWallClock, whose texts the tab's setters parse. A text
        // in another form would leave the field as it was.
        tab->setStartDate(velorinWallClock::dateText(start));
        tab->setStartHour(velorinWallClock::hourText(QTime(startHour, 0)));
        tab->setEndDate(velorinWallClock::dateText(end));
        tab->setEndHour(velorinWallClock::hourText(QTime(endHour, 0)));
    }

    std::unique_ptr<velorinSpotTab> tab;
};

// Records the defaults a user meets: no calibration, the first model, the simple type and last
// year as the period. Other tests build on these, above all on the empty spot parameters and the
// step of one hour.
TEST_F(SpotTabTest, initialForm)
{
    // The default period is the whole calendar year before the current one, so the expected dates
    // are derived from today's date.
    const int year = QDate::currentDate().year() - 1;
    EXPECT_EQ(tab->calibrationState(), 1);
    EXPECT_EQ(model()->currentText(), "Black Scholes");
    EXPECT_EQ(items(model()), allModels);
    EXPECT_EQ(model()->whatsThis(), "Spot model");
    EXPECT_EQ(tab->spotType(), velorinSpotTab::Simple);
    EXPECT_EQ(tab->optimizerType(), 1);
    // Optimizer type 1 is ES-CMA, which takes no population size; the field opens with ES, type 0.
    EXPECT_FALSE(edit("Calibration (optimizer)", "Population size")->isEnabled());
    EXPECT_EQ(tab->unitOfTime(), "Year");
    EXPECT_EQ(tab->simulationTimeStep(), 1.0);
    EXPECT_EQ(timeStep()->text(), "1 hour(s)");
    EXPECT_EQ(tab->startDate(), velorinWallClock::dateText(QDate(year, 1, 1)));
    EXPECT_EQ(tab->startHour(), "00:00:00");
    EXPECT_EQ(tab->endDate(), velorinWallClock::dateText(QDate(year, 12, 31)));
    EXPECT_EQ(tab->endHour(), "23:00:00");
    EXPECT_EQ(tab->startHourDay(), 12);
    EXPECT_EQ(tab->startHourNight(), 0);
    EXPECT_EQ(tab->spotFileName(), "");
    EXPECT_EQ(tab->epexSpotFileName(), "");

    for (const char *title : {"Reference period for the simulation", "Model", "Calibration", "Spot", "Spot parameters",
                              "Graphs"})
        EXPECT_TRUE(boxShown(title)) << title;
    for (const char *title : {"Day/Night period definition", "Spot parameters (night)", "Calibration (spot parameters)",
                              "Calibration (optimizer)"})
        EXPECT_FALSE(boxShown(title)) << title;
    // These rows belong to calibration and stay disabled while its state is No, although their box
    // is visible.
    for (const char *row : {"Epex spot file", "Spot scale type", "Simulate"})
        EXPECT_FALSE(field("Calibration", row)->isEnabled()) << row;
    for (const char *row : {"Initial spot price", "Volatility", "Mean parameter", "Mean reversion"}) {
        EXPECT_TRUE(rowShown("Spot parameters", row)) << row;
        EXPECT_TRUE(edit("Spot parameters", row)->isEnabled()) << row;
        // The fields start empty rather than at 0, which is why a first run is refused until they
        // are filled.
        EXPECT_EQ(edit("Spot parameters", row)->text(), "") << row;
    }
    EXPECT_TRUE(rowShown("Spot parameters", "Spot scale"));
    // Shown but locked, because Black Scholes is not one of the exponential models.
    EXPECT_FALSE(edit("Spot parameters", "Spot scale")->isEnabled());
    for (const char *row : {"Additional drift", "Gamma shape", "Brownian drift coefficient"})
        EXPECT_FALSE(rowShown("Spot parameters", row)) << row;
    EXPECT_EQ(button("Calibration", "Simulate")->objectName(), "run");
    EXPECT_EQ(button("Spot", "Simulate")->objectName(), "run");
    EXPECT_EQ(formBox(tab.get(), "Reference period for the simulation")->whatsThis().contains("Reference Period"), true);

    // The result view shows the spot-price plot alone.
    const auto views = tab->spotView()->views();
    // With calibration off, the calibration plots are hidden and the spot price has the view to
    // itself.
    EXPECT_TRUE(views.value("ElectricityMarketSpotPrice")->widget()->isVisible());
    EXPECT_FALSE(views.value("ElectricityMarketCalibrationCDF")->widget()->isVisible());

    // A last check that the form paints something at all; what is in the picture is not compared.
    const QImage shot = saveScreenshot(tab.get(), "market-tab");
    EXPECT_FALSE(isBlank(shot));
}

// Getter and setter of one numeric field, and where the field stands.
struct NumberRow
{
    // The title of the box as it stands in the simple spot type. The test translates "Spot
    // parameters" to the day title, because it runs in day/night mode.
    const char *box;
    const char *label;
    // Pointers to members, called on the fixture's tab, let one test body cover every row of the
    // table.
    double (velorinSpotTab::*get)() const;
    void (velorinSpotTab::*set)(const double &);
};

// Names the row in failures; without it googletest would print the bytes of the pointers.
void PrintTo(const NumberRow &row, std::ostream *os)
{
    *os << row.box << ": " << row.label;
}

// A numeric field added to the tab gets its rules tested by one more row here. Box and label must
// match the form exactly, since they are the key of the lookup.
const NumberRow numberRows[] = {
    {"Spot parameters", "Initial spot price", &velorinSpotTab::initialSpotPrice, &velorinSpotTab::setInitialSpotPrice},
    {"Spot parameters", "Spot scale", &velorinSpotTab::spotScale, &velorinSpotTab::setSpotScale},
    {"Spot parameters", "Volatility", &velorinSpotTab::volatility, &velorinSpotTab::setVolatility},
    {"Spot parameters", "Mean parameter", &velorinSpotTab::meanParameter, &velorinSpotTab::setMeanParameter},
    {"Spot parameters", "Mean reversion", &velorinSpotTab::meanReversion, &velorinSpotTab::setMeanReversion},
    {"Spot parameters", "Additional drift", &velorinSpotTab::vgAdditionalDriftM, &velorinSpotTab::setVgAdditionalDriftM},
    {"Spot parameters", "Gamma shape", &velorinSpotTab::vgGammaShapeKappa, &velorinSpotTab::setVgGammaShapeKappa},
    {"Spot parameters", "Brownian drift coefficient", &velorinSpotTab::vgBrownianDriftCoefTheta,
     &velorinSpotTab::setVgBrownianDriftCoefTheta},
    {"Spot parameters (night)", "Initial spot price", &velorinSpotTab::initialSpotPriceNight,
     &velorinSpotTab::setInitialSpotPriceNight},
    {"Spot parameters (night)", "Spot scale", &velorinSpotTab::spotScaleNight, &velorinSpotTab::setSpotScaleNight},
    {"Spot parameters (night)", "Volatility", &velorinSpotTab::volatilityNight, &velorinSpotTab::setVolatilityNight},
    {"Spot parameters (night)", "Mean parameter", &velorinSpotTab::meanParameterNight,
     &velorinSpotTab::setMeanParameterNight},
    {"Spot parameters (night)", "Mean reversion", &velorinSpotTab::meanReversionNight,
     &velorinSpotTab::setMeanReversionNight},
    {"Spot parameters (night)", "Additional drift", &velorinSpotTab::vgAdditionalDriftMNight,
     &velorinSpotTab::setVgAdditionalDriftMNight},
    {"Spot parameters (night)", "Gamma shape", &velorinSpotTab::vgGammaShapeKappaNight,
     &velorinSpotTab::setVgGammaShapeKappaNight},
    {"Spot parameters (night)", "Brownian drift coefficient", &velorinSpotTab::vgBrownianDriftCoefThetaNight,
     &velorinSpotTab::setVgBrownianDriftCoefThetaNight},
    {"Calibration (spot parameters)", "Initial volatility", &velorinSpotTab::calibrationInitialVolatility,
     &velorinSpotTab::setCalibrationInitialVolatility},
    {"Calibration (spot parameters)", "Min volatility", &velorinSpotTab::calibrationMinVolatility,
     &velorinSpotTab::setCalibrationMinVolatility},
    {"Calibration (spot parameters)", "Max volatility", &velorinSpotTab::calibrationMaxVolatility,
     &velorinSpotTab::setCalibrationMaxVolatility},
    {"Calibration (spot parameters)", "Initial mean parameter", &velorinSpotTab::calibrationInitialMeanParameter,
     &velorinSpotTab::setCalibrationInitialMeanParameter},
    {"Calibration (spot parameters)", "Min mean parameter", &velorinSpotTab::calibrationMinMeanParameter,
     &velorinSpotTab::setCalibrationMinMeanParameter},
    {"Calibration (spot parameters)", "Max mean parameter", &velorinSpotTab::calibrationMaxMeanParameter,
     &velorinSpotTab::setCalibrationMaxMeanParameter},
    {"Calibration (spot parameters)", "Initial mean reversion", &velorinSpotTab::calibrationInitialMeanReversion,
     &velorinSpotTab::setCalibrationInitialMeanReversion},
    {"Calibration (spot parameters)", "Min mean reversion", &velorinSpotTab::calibrationMinMeanReversion,
     &velorinSpotTab::setCalibrationMinMeanReversion},
    {"Calibration (spot parameters)", "Max mean reversion", &velorinSpotTab::calibrationMaxMeanReversion,
     &velorinSpotTab::setCalibrationMaxMeanReversion},
    {"Calibration (spot parameters)", "Initial additional drift", &velorinSpotTab::calibrationInitialVgAdditionalDriftM,
     &velorinSpotTab::setCalibrationInitialVgAdditionalDriftM},
    {"Calibration (spot parameters)", "Min additional drift", &velorinSpotTab::calibrationMinVgAdditionalDriftM,
     &velorinSpotTab::setCalibrationMinVgAdditionalDriftM},
    {"Calibration (spot parameters)", "Max additional drift", &velorinSpotTab::calibrationMaxVgAdditionalDriftM,
     &velorinSpotTab::setCalibrationMaxVgAdditionalDriftM},
    {"Calibration (spot parameters)", "Initial gamma shape", &velorinSpotTab::calibrationInitialVgGammaShapeKappa,
     &velorinSpotTab::setCalibrationInitialVgGammaShapeKappa},
    {"Calibration (spot parameters)", "Min gamma shape", &velorinSpotTab::calibrationMinVgGammaShapeKappa,
     &velorinSpotTab::setCalibrationMinVgGammaShapeKappa},
    {"Calibration (spot parameters)", "Max gamma shape", &velorinSpotTab::calibrationMaxVgGammaShapeKappa,
     &velorinSpotTab::setCalibrationMaxVgGammaShapeKappa},
    {"Calibration (spot parameters)", "Initial brownian drift coeff",
     &velorinSpotTab::calibrationInitialVgBrownianDriftCoefTheta,
     &velorinSpotTab::setCalibrationInitialVgBrownianDriftCoefTheta},
    {"Calibration (spot parameters)", "Min brownian drift coeff", &velorinSpotTab::calibrationMinVgBrownianDriftCoefTheta,
     &velorinSpotTab::setCalibrationMinVgBrownianDriftCoefTheta},
    {"Calibration (spot parameters)", "Max brownian drift coeff", &velorinSpotTab::calibrationMaxVgBrownianDriftCoefTheta,
     &velorinSpotTab::setCalibrationMaxVgBrownianDriftCoefTheta},
    {"Calibration (optimizer)", "Tolerance", &velorinSpotTab::optimizerTolerance, &velorinSpotTab::setOptimizerTolerance},
    {"Calibration (optimizer)", "Step", &velorinSpotTab::optimizerStep, &velorinSpotTab::setOptimizerStep},
};

// Uses WithParamInterface because SpotTabTest already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class SpotTabNumberTest : public SpotTabTest, public ::testing::WithParamInterface<NumberRow>
{
};

// Every row is shown and open to typing: the spot rows with calibration "No",
// the bounds and optimizer rows with calibration "Yes"; the variance-gamma
// model shows every row, the day/night type the night box.
TEST_P(SpotTabNumberTest, setterWritesPercentGAndGetterReadsTypedText)
{
    const NumberRow &row = GetParam();
    // The two calibration boxes are hidden while the state is No, and the spot fields are locked
    // while it is Yes, so the row decides which state the test needs.
    const bool calibrationRow = QString(row.box).startsWith("Calibration");
    tab->setSpotType(velorinSpotTab::DayNight);
    if (calibrationRow)
        clickState(true);
    // Chosen after the change of state, which rebuilds the model list and may select another
    // model.
    choose(model(), "Exponential O-U V-G");
    const QString box = QString(row.box) == "Spot parameters" ? dayBox() : QString(row.box);
    QLineEdit *line = edit(box, row.label);
    ASSERT_TRUE(line);
    ASSERT_TRUE(line->isVisible() && line->isEnabled());

    (tab.get()->*row.set)(1000000);
    // Setters write six significant digits: 1000000 turns into 1e+06, and -0.123456789 is rounded
    // to -0.123457. The value read back after a set can therefore differ from the value given.
    EXPECT_EQ(line->text(), "1e+06");
    (tab.get()->*row.set)(0.1);
    EXPECT_EQ(line->text(), "0.1");
    (tab.get()->*row.set)(-0.123456789);
    EXPECT_EQ(line->text(), "-0.123457");

    type(line, "1e6");
    // The getter reads what stands in the field, with all typed digits, and does not remember the
    // number last set.
    EXPECT_EQ((tab.get()->*row.get)(), 1e6);
    type(line, "2.5");
    EXPECT_EQ((tab.get()->*row.get)(), 2.5);
    type(line, "");
    // Empty and unreadable text differ: NaN for the empty field, 0 for "abc". A caller cannot tell
    // a typed 0 from text by the getter, so the run check looks at the text itself.
    EXPECT_TRUE(std::isnan((tab.get()->*row.get)())) << "an empty field holds no value";
    type(line, "abc");
    EXPECT_EQ((tab.get()->*row.get)(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, SpotTabNumberTest, ::testing::ValuesIn(numberRows));

TEST_F(SpotTabTest, countsReadByTheTabsRule)
{
    clickState(true);
    // ES is needed here because the population size is locked for ES-CMA, and keys typed into a
    // locked field would have no effect.
    choose(combo("Calibration (optimizer)", "Type"), "ES");
    struct
    {
        const char *label;
        int (velorinSpotTab::*get)() const;
        void (velorinSpotTab::*set)(const int &);
    } const rows[] = {
        {"Max number of iterations", &velorinSpotTab::optimizerMaxNumberOfIte, &velorinSpotTab::setOptimizerMaxNumberOfIte},
        {"Population size", &velorinSpotTab::optimizerPopulationSize, &velorinSpotTab::setOptimizerPopulationSize},
    };
    for (const auto &row : rows) {
        QLineEdit *line = edit("Calibration (optimizer)", row.label);
        ASSERT_TRUE(line->isEnabled()) << row.label;
        (tab.get()->*row.set)(1234567);
        // A count is written with all its digits, unlike the number fields, which would show
        // 1.23457e+06.
        EXPECT_EQ(line->text(), "1234567") << row.label;
        // The getter cuts 20.5 to 20 and takes 2e3 as 2000. It gives 0 for an empty field and for
        // 1e12, which no int holds. Negative counts come through, so -7 stays -7.
        for (const auto &typed : {std::make_pair("250", 250), std::make_pair("20.5", 20), std::make_pair("2e3", 2000),
                                  std::make_pair("2000.0", 2000), std::make_pair("1e12", 0), std::make_pair("", 0),
                                  std::make_pair("-7", -7)}) {
            type(line, typed.first);
            EXPECT_EQ((tab.get()->*row.get)(), typed.second) << row.label << " " << typed.first;
        }
    }
    // Two defaults of the optimizer box, left untouched by the typing above.
    EXPECT_EQ(tab->optimizerTolerance(), 1e-6);
    EXPECT_EQ(edit("Calibration (optimizer)", "Step")->text(), "10");
}

TEST_F(SpotTabTest, referencePeriodAccessorsRoundTripAndSignal)
{
    // The signals carry different types: a date or a time for the period fields, text for the
    // unit. The expectations below convert the first argument accordingly.
    QSignalSpy startDate(tab.get(), &velorinSpotTab::onStartDateChanged);
    QSignalSpy startHour(tab.get(), &velorinSpotTab::onStartHourChanged);
    QSignalSpy endDate(tab.get(), &velorinSpotTab::onEndDateChanged);
    QSignalSpy endHour(tab.get(), &velorinSpotTab::onEndHourChanged);
    QSignalSpy unit(tab.get(), &velorinSpotTab::onUnitOfTimeChanged);

    const QString day = velorinWallClock::dateText(QDate(2012, 11, 5));
    tab->setStartDate(day);
    EXPECT_EQ(tab->startDate(), day);
    // Relayed from the field, then emitted by the setter.
    ASSERT_EQ(startDate.count(), 2);
    EXPECT_EQ(startDate.last().at(0).toDate(), QDate(2012, 11, 5));

    tab->setEndDate(velorinWallClock::dateText(QDate(2013, 2, 1)));
    EXPECT_EQ(tab->endDate(), velorinWallClock::dateText(QDate(2013, 2, 1)));
    EXPECT_EQ(endDate.count(), 2);
    tab->setStartHour("08:00:00");
    EXPECT_EQ(tab->startHour(), "08:00:00");
    EXPECT_EQ(startHour.count(), 2);
    tab->setEndHour("17:00:00");
    EXPECT_EQ(tab->endHour(), "17:00:00");
    EXPECT_EQ(endHour.count(), 2);

    // Text that does not parse leaves the field and still signals the invalid value.
    tab->setStartDate("5 November 2012");
    // Just one more emission, 3 instead of 4: the field did not change, so it had nothing to
    // relay, and the setter alone signalled.
    EXPECT_EQ(tab->startDate(), day);
    ASSERT_EQ(startDate.count(), 3);
    EXPECT_FALSE(startDate.last().at(0).toDate().isValid());
    // Follows the same rule as the date: 17:00:00 stays in the field, while the signal carries an
    // invalid time.
    tab->setEndHour("late");
    EXPECT_EQ(tab->endHour(), "17:00:00");
    EXPECT_FALSE(endHour.last().at(0).toTime().isValid());

    tab->setUnitOfTime("Month");
    EXPECT_EQ(tab->unitOfTime(), "Month");
    EXPECT_EQ(unit.last().at(0).toString(), "Month");
    // A unit that is not in the list clears the choice instead of keeping "Month", yet the signal
    // passes on the text as given. Listeners can therefore receive a unit that the tab does not
    // report.
    tab->setUnitOfTime("Fortnight");
    EXPECT_EQ(tab->unitOfTime(), "");
    EXPECT_EQ(unit.last().at(0).toString(), "Fortnight");

    // A user's change of a field is relayed once.
    auto *dateEdit = qobject_cast<QDateEdit *>(field("Reference period for the simulation", "End date"));
    // Taken just before the key press, so the difference counts the user's change alone and not
    // the setter calls above.
    const int before = endDate.count();
    QTest::keyClick(dateEdit, Qt::Key_Up);
    EXPECT_EQ(endDate.count(), before + 1);
}

// The field holds whole hours from 1 to 24. A given step is cut to its whole part and then brought
// into the range: 2.9 shows 2, 0.5 would be 0 and shows 1, 30 shows 24.
TEST_F(SpotTabTest, timeStepKeepsWholeHoursWithinTheRange)
{
    QSignalSpy step(tab.get(), &velorinSpotTab::onSimulationTimeStepChanged);
    const struct
    {
        double given;
        int shown;
        // The setter emits the number it was given, not the one shown: for 30 the signal says "30"
        // while the field holds 24.
        const char *emitted;
    } cases[] = {{2.9, 2, "2.9"},
                 {0.5, 1, "0.5"},
                 {30, 24, "30"},
                 {12, 12, "12"},
                 {std::numeric_limits<double>::infinity(), 24, "inf"},
                 {-std::numeric_limits<double>::infinity(), 1, "-inf"},
                 {1e300, 24, "1e+300"}};
    for (const auto &c : cases) {
        tab->setSimulationTimeStep(c.given);
        EXPECT_EQ(timeStep()->value(), c.shown) << c.given;
        EXPECT_EQ(tab->simulationTimeStep(), double(c.shown)) << c.given;
        EXPECT_EQ(step.last().at(0).toString(), c.emitted) << c.given;
    }
    // NaN has no nearest hour, so the field keeps what it had. The 7 set just before makes this
    // visible, as it is neither end of the range.
    tab->setSimulationTimeStep(7);
    tab->setSimulationTimeStep(std::nan(""));
    EXPECT_EQ(timeStep()->value(), 7);

    QTest::keyClick(timeStep(), Qt::Key_Up);
    // A change by the user emits the field's text with its suffix, while the setter emits a bare
    // number. A listener on this signal meets both forms.
    EXPECT_EQ(step.last().at(0).toString(), "8 hour(s)");
}

// Model numbers are positions in the full list and keep their meaning when calibration shortens
// the list.
TEST_F(SpotTabTest, modelNumbers)
{
    for (int number = 1; number <= 7; ++number) {
        tab->setSpotModel(number);
        EXPECT_EQ(model()->currentText(), allModels.at(number - 1));
        EXPECT_EQ(tab->spotModel(), number);
    }
    // Numbers outside 1 to 7 fall back to model 4, "Exponential O-U", from above as from below.
    tab->setSpotModel(9);
    EXPECT_EQ(model()->currentText(), "Exponential O-U");
    tab->setSpotModel(0);
    EXPECT_EQ(tab->spotModel(), 4);

    tab->setCalibrationState(0);
    // "Exponential CIR" stands third in the calibration list and still has the number 6.
    tab->setSpotModel(6);
    EXPECT_EQ(tab->spotModel(), 6);
    // Black Scholes is missing from the calibration list, so nothing is selected and the number
    // reads 0.
    tab->setSpotModel(1);
    EXPECT_EQ(model()->currentIndex(), -1);
    EXPECT_EQ(tab->spotModel(), 0);
}

// Sets each choice through its setter and reads it back, with values outside the list in between.
// Unlike the model number, an unknown scale or optimizer type has no fallback: it clears the
// choice and reads as -1.
TEST_F(SpotTabTest, choicesRoundTrip)
{
    tab->setSpotType(velorinSpotTab::DayNight);
    EXPECT_EQ(tab->spotType(), velorinSpotTab::DayNight);
    tab->setSpotScaleType(1);
    EXPECT_EQ(tab->spotScaleType(), 1);
    tab->setSpotScaleType(5);
    EXPECT_EQ(tab->spotScaleType(), -1);
    tab->setOptimizerType(0);
    EXPECT_EQ(tab->optimizerType(), 0);
    tab->setOptimizerType(2);
    EXPECT_EQ(tab->optimizerType(), -1);
    tab->setCalibrationState(0);
    EXPECT_EQ(tab->calibrationState(), 0);
    tab->setCalibrationState(1);
    EXPECT_EQ(tab->calibrationState(), 1);

    tab->setStartHourDay(7);
    tab->setStartHourNight(21);
    // Hours outside 0 to 23 are ignored, so 7 and 21 remain. The two calls below would otherwise
    // show up as changed start hours.
    tab->setStartHourDay(24);
    tab->setStartHourNight(-1);
    EXPECT_EQ(tab->startHourDay(), 7);
    EXPECT_EQ(tab->startHourNight(), 21);
    // The ends are derived: the day ends where the night starts, at 21, and the night ends where
    // the day starts, at 7. Setting 3 and 4 changes nothing.
    tab->setEndHourDay(3);
    tab->setEndHourNight(4);
    EXPECT_EQ(tab->endHourDay(), 21);
    EXPECT_EQ(tab->endHourNight(), 7);

    tab->setEpexSpotFileName("/data/prices.2012.csv");
    EXPECT_EQ(tab->epexSpotFileName(), "/data/prices.2012.csv");
    // The button shows the file name up to its first dot, so the year in prices.2012.csv is not
    // shown; the full path stays available from the getter.
    EXPECT_EQ(button("Calibration", "Epex spot file")->text(), "prices");
}

// The start hour of the reference period decides which of the two prices a day/night run begins
// with. The start of each part belongs to that part, and its end does not.
TEST_F(SpotTabTest, dayNightInitialPriceFollowsTheStartHour)
{
    tab->setInitialSpotPrice(50);
    tab->setInitialSpotPriceNight(30);
    const struct
    {
        int day;
        int night;
        int start;
        // With day from 8 and night from 20, hour 19 is still day, hour 20 is night, and hour 3 is
        // night because the night runs across midnight. Equal start hours make the whole day count
        // as day, so 6 and 6 give 50 at any of the hours tried.
        double expected;
    } cases[] = {{12, 0, 0, 30},  {12, 0, 12, 50}, {12, 0, 11, 30}, {12, 0, 23, 50}, {8, 20, 8, 50},
                 {8, 20, 19, 50}, {8, 20, 20, 30}, {8, 20, 3, 30},  {6, 6, 6, 50},   {6, 6, 17, 50}};
    for (const auto &c : cases) {
        tab->setStartHourDay(c.day);
        tab->setStartHourNight(c.night);
        tab->setStartHour(velorinWallClock::hourText(QTime(c.start, 0)));
        EXPECT_EQ(tab->initialSpotPriceDayNight(), c.expected) << c.day << " " << c.night << " " << c.start;
    }
}

// Turning calibration on narrows the models, locks the spot parameters and opens the calibration
// boxes; turning it off undoes this. The choice of the model survives when the new list still
// holds it.
TEST_F(SpotTabTest, calibrationStateClicksSwitchTheModelListAndTheRows)
{
    clickState(true);
    EXPECT_EQ(tab->calibrationState(), 0);
    EXPECT_EQ(items(model()), allModels.mid(3));
    // Black Scholes has gone from the list, so the first of the remaining models takes its place.
    EXPECT_EQ(model()->currentText(), "Exponential O-U");
    EXPECT_EQ(timeStep()->value(), 1);
    EXPECT_FALSE(timeStep()->isEnabled());
    for (const char *row : {"Epex spot file", "Spot scale type", "Simulate"})
        EXPECT_TRUE(field("Calibration", row)->isEnabled()) << row;
    for (const char *row : {"Initial spot price", "Spot scale", "Volatility", "Mean parameter", "Mean reversion"})
        EXPECT_FALSE(edit("Spot parameters", row)->isEnabled()) << row;
    EXPECT_TRUE(boxShown("Calibration (spot parameters)"));
    EXPECT_TRUE(boxShown("Calibration (optimizer)"));
    // With calibration on, every plot of the result view is shown, beside the spot price that
    // stood alone before.
    for (jnxAbstractView *view : tab->spotView()->views())
        EXPECT_TRUE(view->widget()->isVisible()) << view->objectName().toStdString();

    // This model is in both lists, so it is still selected after the longer list has come back.
    choose(model(), "Exponential CIR");
    clickState(false);
    EXPECT_EQ(items(model()), allModels);
    EXPECT_EQ(model()->currentText(), "Exponential CIR");
    EXPECT_EQ(timeStep()->value(), 1);
    EXPECT_TRUE(timeStep()->isEnabled());
    EXPECT_FALSE(boxShown("Calibration (spot parameters)"));
    EXPECT_FALSE(field("Calibration", "Simulate")->isEnabled());
    EXPECT_FALSE(tab->spotView()->views().value("ElectricityMarketCalibrationPrice")->widget()->isVisible());

    // Back to "No" with a model the calibration list lacks: the first model stays.
    choose(model(), "Modified O-U");
    clickState(true);
    EXPECT_EQ(model()->currentText(), "Exponential O-U");
    clickState(false);
    // The earlier "Modified O-U" is not remembered across the two changes of state.
    EXPECT_EQ(model()->currentText(), "Exponential O-U");
}

// Two key presses raise the step from 1 to 3, so the 1 found afterwards was set by the change of
// state and is not the default left over.
TEST_F(SpotTabTest, calibrationSetsAOneHourStepThatTheUserCannotChange)
{
    QTest::keyClick(timeStep(), Qt::Key_Up);
    QTest::keyClick(timeStep(), Qt::Key_Up);
    EXPECT_EQ(tab->simulationTimeStep(), 3.0);
    clickState(true);
    EXPECT_EQ(tab->simulationTimeStep(), 1.0);
    // The key reaches a disabled field and must have no effect.
    QTest::keyClick(timeStep(), Qt::Key_Up);
    EXPECT_EQ(tab->simulationTimeStep(), 1.0);
}

// "Exponential O-U²/2" takes a positive mean parameter and the other models one of either sign, so
// a change of model corrects the start value and the lower bound where they do not fit. The upper
// bound of 1000 suits both and stays.
TEST_F(SpotTabTest, meanParameterBoundsFollowTheModel)
{
    QLineEdit *initial = edit("Calibration (spot parameters)", "Initial mean parameter");
    QLineEdit *minimum = edit("Calibration (spot parameters)", "Min mean parameter");
    QLineEdit *maximum = edit("Calibration (spot parameters)", "Max mean parameter");
    choose(model(), "Exponential O-U²/2");
    // 1e-16 stands in for a bound just above zero. The start value moves from 0 to 1 to lie above
    // it.
    EXPECT_EQ(initial->text(), "1");
    EXPECT_EQ(minimum->text(), "1e-16");
    choose(model(), "Exponential CIR");
    EXPECT_EQ(initial->text(), "0");
    EXPECT_EQ(minimum->text(), "-1000");
    EXPECT_EQ(maximum->text(), "1000");

    // Values already on the right side stay.
    clickState(true);
    // A start of -3 and a bound of -20 are the user's own and fit both of these models, so they
    // must survive the change from one to the other.
    type(initial, "-3");
    type(minimum, "-20");
    choose(model(), "Exponential O-U");
    EXPECT_EQ(initial->text(), "-3");
    EXPECT_EQ(minimum->text(), "-20");

    // A change of state passes through an empty model text first.
    choose(model(), "Exponential O-U²/2");
    type(initial, "5");
    type(minimum, "0.5");
    clickState(false);
    // The typed 5 and 0.5 were valid for the model, which is the same before and after. They are
    // lost because the empty text counts as leaving this model, and the return to it then sets its
    // defaults again.
    EXPECT_EQ(initial->text(), "1");
    EXPECT_EQ(minimum->text(), "1e-16");
    clickState(true);
    EXPECT_EQ(initial->text(), "1");
    EXPECT_EQ(minimum->text(), "1e-16");
    EXPECT_EQ(maximum->text(), "1000");
}

// The rule follows the beginning of the model's name, so the modified and the plain
// Ornstein-Uhlebeck models stay locked. Day and night boxes have to agree.
TEST_F(SpotTabTest, spotScaleIsOpenForExponentialModelsWithoutCalibration)
{
    tab->setSpotType(velorinSpotTab::DayNight);
    for (const QString &name : allModels) {
        choose(model(), name);
        const bool exponential = name.startsWith("Exponential");
        EXPECT_EQ(edit(dayBox(), "Spot scale")->isEnabled(), exponential) << name.toStdString();
        EXPECT_EQ(edit("Spot parameters (night)", "Spot scale")->isEnabled(), exponential) << name.toStdString();
    }
    clickState(true);
    // With calibration on, even the exponential models, which are the whole list then, leave the
    // scale locked.
    for (const QString &name : allModels.mid(3)) {
        choose(model(), name);
        EXPECT_FALSE(edit(dayBox(), "Spot scale")->isEnabled()) << name.toStdString();
    }
}

// The three extra parameters appear in the day box, the night box and the bounds of the
// calibration, and they must come and go together in all three places.
TEST_F(SpotTabTest, varianceGammaShowsItsRowsAndOthersHideThemWithTheirText)
{
    const QStringList spotRows = {"Additional drift", "Gamma shape", "Brownian drift coefficient"};
    const QStringList boundRows = {"Initial additional drift",     "Min additional drift",     "Max additional drift",
                                   "Initial gamma shape",          "Min gamma shape",          "Max gamma shape",
                                   "Initial brownian drift coeff", "Min brownian drift coeff", "Max brownian drift coeff"};
    tab->setSpotType(velorinSpotTab::DayNight);
    clickState(true);
    choose(model(), "Exponential O-U V-G");
    for (const QString &row : spotRows) {
        EXPECT_TRUE(rowShown(dayBox(), row)) << row.toStdString();
        EXPECT_TRUE(rowShown("Spot parameters (night)", row)) << row.toStdString();
    }
    for (const QString &row : boundRows)
        EXPECT_TRUE(rowShown("Calibration (spot parameters)", row)) << row.toStdString();
    // Typed while the row is visible, to be looked for again once the row is hidden.
    type(edit("Calibration (spot parameters)", "Max gamma shape"), "250");

    choose(model(), "Exponential CIR");
    for (const QString &row : spotRows) {
        EXPECT_FALSE(rowShown(dayBox(), row)) << row.toStdString();
        EXPECT_FALSE(rowShown("Spot parameters (night)", row)) << row.toStdString();
    }
    for (const QString &row : boundRows)
        EXPECT_FALSE(rowShown("Calibration (spot parameters)", row)) << row.toStdString();
    // Hiding a row does not clear it: the getter still reads 250 from the hidden field, and the
    // user finds the value again on returning to the model.
    EXPECT_EQ(tab->calibrationMaxVgGammaShapeKappa(), 250.0);

    // Without calibration the variance-gamma rows are open to typing.
    clickState(false);
    // Needed although the model was chosen before, because the test had moved on to "Exponential
    // CIR" and that choice is kept across the change of state.
    choose(model(), "Exponential O-U V-G");
    for (const QString &row : spotRows)
        EXPECT_TRUE(edit(dayBox(), row)->isEnabled()) << row.toStdString();
}

// The first parameter box is one box under two titles, and the night box is shown or hidden beside
// it.
TEST_F(SpotTabTest, dayNightTypeShowsThePeriodsAndTheNightModel)
{
    QComboBox *typeBox = combo("Model", "Type");
    choose(typeBox, "Day/Night");
    EXPECT_EQ(tab->spotType(), velorinSpotTab::DayNight);
    EXPECT_TRUE(boxShown("Day/Night period definition"));
    EXPECT_TRUE(boxShown("Spot parameters (night)"));
    EXPECT_TRUE(boxShown("Spot parameters (day)"));
    // No box may bear the plain title in this mode, hidden or not; code that looks a box up by
    // title has to use the one for the current type.
    EXPECT_FALSE(formBox(tab.get(), "Spot parameters"));

    choose(typeBox, "Simple");
    EXPECT_FALSE(boxShown("Day/Night period definition"));
    EXPECT_FALSE(boxShown("Spot parameters (night)"));
    EXPECT_TRUE(boxShown("Spot parameters"));
}

// Both directions are tried, so a field that opens for ES and then stays open would be caught.
TEST_F(SpotTabTest, optimizerTypeOpensThePopulationSizeForESOnly)
{
    clickState(true);
    QComboBox *optimizer = combo("Calibration (optimizer)", "Type");
    QLineEdit *population = edit("Calibration (optimizer)", "Population size");
    choose(optimizer, "ES");
    EXPECT_TRUE(population->isEnabled());
    choose(optimizer, "ES-CMA");
    EXPECT_FALSE(population->isEnabled());
}

TEST_F(SpotTabTest, fullScreenViewHidesTheForm)
{
    // Looks for the form's scroll area as a direct child first. Failing that, it takes the scroll
    // area that contains the model field, since the result view may have scroll areas of its own.
    QScrollArea *form = tab->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    if (!form) {
        for (QScrollArea *area : tab->findChildren<QScrollArea *>())
            if (area->widget() && area->widget()->isAncestorOf(field("Model", "Model")))
                form = area;
    }
    ASSERT_TRUE(form);
    // The signal is emitted directly in place of the view's own control, as the reaction of the
    // tab is what matters here. The argument true hides the form, and false brings it back.
    emit tab->spotView()->showAreaData(true);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(tab->spotView()->isVisible());
    emit tab->spotView()->showAreaData(false);
    EXPECT_TRUE(form->isVisible());
}

// A run that passes its checks empties the spot plot first and then signals once, with the signal
// that matches the chosen type.
TEST_F(SpotTabTest, spotRunClearsThePlotAndEmitsByType)
{
    QSignalSpy simple(tab.get(), &velorinSpotTab::spotClicked);
    QSignalSpy dayNight(tab.get(), &velorinSpotTab::spotDayNightClicked);
    auto *plot = qobject_cast<velorinPlotView *>(tab->spotView()->views().value("ElectricityMarketSpotPrice"));
    velorinPlotCurve curve("Curve");
    curve.setData({QPointF(0, 40), QPointF(1, 41)});
    *plot << &curve;
    // Proves that the plot held prices before the run, without which the empty list below would
    // show nothing.
    ASSERT_EQ(tab->spotView()->spotPlotViewPrices(), QList<double>({40, 41}));
    // Without these values the click would end in a refusal and no signal would come.
    fillSpotParameters();

    QTest::mouseClick(button("Spot", "Simulate"), Qt::LeftButton);
    EXPECT_EQ(simple.count(), 1);
    EXPECT_EQ(dayNight.count(), 0);
    EXPECT_TRUE(tab->spotView()->spotPlotViewPrices().isEmpty());

    choose(combo("Model", "Type"), "Day/Night");
    QTest::mouseClick(button("Spot", "Simulate"), Qt::LeftButton);
    // The count of the simple signal stays at 1, so the day/night run did not emit both.
    EXPECT_EQ(simple.count(), 1);
    EXPECT_EQ(dayNight.count(), 1);
}

// The check reads the text of the fields before a run and stops at the first one it cannot accept,
// so a tab with many empty fields still gives a single message.
TEST_F(SpotTabTest, spotRunRefusesEmptyOrTextParametersByName)
{
    QSignalSpy simple(tab.get(), &velorinSpotTab::spotClicked);
    QSignalSpy dayNight(tab.get(), &velorinSpotTab::spotDayNightClicked);
    // One click with a message recorder of its own, so that the returned list holds the messages
    // of this click and no earlier ones.
    auto runMessages = [this] {
        DialogAnswerer answerer;
        QTest::mouseClick(button("Spot", "Simulate"), Qt::LeftButton);
        return answerer.messages();
    };
    // A fresh tab: nothing filled in.
    EXPECT_EQ(runMessages(), QStringList("\"Initial spot price\" in \"Spot parameters\" must hold a number."));
    // Fills every field, which leaves the single field changed afterwards as the sole reason for a
    // refusal.
    fillSpotParameters();
    type(edit("Spot parameters", "Mean reversion"), "abc");
    EXPECT_EQ(runMessages(), QStringList("\"Mean reversion\" in \"Spot parameters\" must hold a number."));
    type(edit("Spot parameters", "Mean reversion"), "");
    EXPECT_EQ(runMessages(), QStringList("\"Mean reversion\" in \"Spot parameters\" must hold a number."));
    // A decimal comma, as a German desktop writes numbers: the message says how to write it.
    type(edit("Spot parameters", "Mean reversion"), "0,2");
    EXPECT_EQ(runMessages(), QStringList("\"Mean reversion\" in \"Spot parameters\" must hold a number; numbers "
                                         "take a decimal point: \"0.2\", not \"0,2\"."));
    // None of the refusals so far may have let a run through.
    EXPECT_EQ(simple.count(), 0);

    // Rows the model does not use may stay empty.
    type(edit("Spot parameters", "Mean reversion"), "2");
    // The row is hidden for this model, and the check must pass over it: a message about a field
    // the user cannot see could not be acted on.
    type(edit("Spot parameters", "Gamma shape"), "");
    ASSERT_FALSE(model()->currentText().contains("V-G"));
    EXPECT_EQ(runMessages(), QStringList());
    EXPECT_EQ(simple.count(), 1);

    choose(combo("Model", "Type"), "Day/Night");
    // A blank counts as empty. The day box is complete at this point, so the message names the
    // night box, which shows that both boxes are checked in day/night mode.
    type(edit("Spot parameters (night)", "Volatility"), " ");
    EXPECT_EQ(runMessages(), QStringList("\"Volatility\" in \"Spot parameters (night)\" must hold a number."));
    EXPECT_EQ(dayNight.count(), 0);
}

// Texts that parse as numbers but have no finite value are refused in the spot fields and in the
// calibration boxes, and a refused calibration does not touch the exchange file.
TEST_F(SpotTabTest, runsRejectNumbersOutOfRange)
{
    QSignalSpy spot(tab.get(), &velorinSpotTab::spotClicked);
    QSignalSpy calibration(tab.get(), &velorinSpotTab::calibrationClicked);
    fillSpotParameters();
    {
        DialogAnswerer answerer;
        type(edit("Spot parameters", "Volatility"), "inf");
        QTest::mouseClick(button("Spot", "Simulate"), Qt::LeftButton);
        // Written as a plain number, yet too large for a double. The message quotes the typed
        // text, not the infinity it would turn into.
        type(edit("Spot parameters", "Volatility"), "1e400");
        QTest::mouseClick(button("Spot", "Simulate"), Qt::LeftButton);
        type(edit("Spot parameters", "Volatility"), "nan");
        QTest::mouseClick(button("Spot", "Simulate"), Qt::LeftButton);
        const QString volatility = "\"Volatility\" in \"Spot parameters\" holds %1, which is out of range.";
        EXPECT_EQ(answerer.messages(),
                  QStringList({volatility.arg("inf"), volatility.arg("1e400"), volatility.arg("nan")}));
        EXPECT_EQ(spot.count(), 0);
        // The same field with a plain value lets the run through, so the refusals above came from
        // the number and not from another field.
        type(edit("Spot parameters", "Volatility"), "0.2");
        QTest::mouseClick(button("Spot", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(spot.count(), 1);
    }

    WorkingDirectory cwd;
    // File and period are valid, so the numbers typed below are the one thing that can stop the
    // calibration.
    tab->setEpexSpotFileName(fixture("week.csv"));
    setPeriod(QDate(2013, 1, 5), 0, QDate(2013, 1, 7), 23);
    clickState(true);
    {
        DialogAnswerer answerer;
        type(edit("Calibration (optimizer)", "Max number of iterations"), "1e20");
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        // Put right before the next field is spoilt, because the check reports one field at a time
        // and would name this one again.
        type(edit("Calibration (optimizer)", "Max number of iterations"), "2000");
        type(edit("Calibration (spot parameters)", "Max mean reversion"), "-inf");
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(),
                  QStringList({"\"Max number of iterations\" in \"Calibration (optimizer)\" holds 1e20, which is "
                               "out of range: it must lie between -2147483648 and 2147483647.",
                               "\"Max mean reversion\" in \"Calibration (spot parameters)\" holds -inf, which is "
                               "out of range."}));
        // Guards the calls of first() below, which need a list that is not empty.
        ASSERT_EQ(answerer.messageBoxes.size(), 2);
        EXPECT_EQ(answerer.messageBoxes.first().title, "Velorin");
        EXPECT_EQ(answerer.messageBoxes.first().icon, QMessageBox::Critical);
        EXPECT_EQ(calibration.count(), 0);
        // Still empty, so the refusal came before the exchange file was converted.
        EXPECT_EQ(tab->spotFileName(), "");
    }
}

// Only a calibration that ran and failed or was stopped titles the parameter
// boxes as holding an earlier fit: one refused before it runs leaves them as
// they were. Calibration set back to No takes the title off, and the later
// messages about these fields name the box by its own title.
TEST_F(SpotTabTest, onlyACalibrationThatRanTitlesTheBoxesAsAnEarlierFit)
{
    // Collects the titles of the visible parameter boxes. Searching by the beginning of the title
    // finds them with and without the mark, and as day and night.
    const auto titles = [this] {
        QStringList shown;
        for (const QGroupBox *box : tab->findChildren<QGroupBox *>())
            if (box->title().startsWith("Spot parameters") && box->isVisible())
                shown << box->title();
        return shown;
    };
    const QString marked = "Spot parameters (of an earlier calibration: the last one failed or was stopped)";
    QSignalSpy calibration(tab.get(), &velorinSpotTab::calibrationClicked);
    // Reads the messages of one press of the calibration button and leaves the titles to be
    // checked after it.
    const auto calibrate = [this] {
        DialogAnswerer answerer;
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        return answerer.messages();
    };
    clickState(true);
    type(edit("Calibration (optimizer)", "Max number of iterations"), "1,000");
    // The suggested spelling is the typed text without its separator, so 1,000 is shown as 1000.
    EXPECT_EQ(calibrate(), QStringList("\"Max number of iterations\" in \"Calibration (optimizer)\" must hold a "
                                       "whole number; whole numbers take no separators: 1000."));
    EXPECT_EQ(titles(), QStringList("Spot parameters"));
    type(edit("Calibration (optimizer)", "Max number of iterations"), "1000");
    type(edit("Calibration (spot parameters)", "Max mean reversion"), "abc");
    EXPECT_EQ(calibrate().size(), 1);
    EXPECT_EQ(titles(), QStringList("Spot parameters"));
    type(edit("Calibration (spot parameters)", "Max mean reversion"), "10");
    // With both numbers put right, the check reaches the exchange file, which has not been chosen.
    // Numbers are looked at before the file.
    EXPECT_EQ(calibrate(), QStringList("An Epex spot file must be choosen."));
    EXPECT_EQ(titles(), QStringList("Spot parameters"));
    EXPECT_EQ(calibration.count(), 0);

    // What the composer page does when a calibration run failed or was stopped.
    tab->markSpotParametersFromEarlierCalibration();
    EXPECT_EQ(titles(), QStringList(marked));
    // A refusal then keeps the mark of the run before it.
    EXPECT_EQ(calibrate(), QStringList("An Epex spot file must be choosen."));
    EXPECT_EQ(titles(), QStringList(marked));

    // The user can type into the fields again from here on, so the remark about an earlier
    // calibration no longer applies.
    clickState(false);
    EXPECT_EQ(titles(), QStringList("Spot parameters"));
    choose(combo("Model", "Type"), "Day/Night");
    EXPECT_EQ(titles(), QStringList({"Spot parameters (day)", "Spot parameters (night)"}));
    choose(combo("Model", "Type"), "Simple");
    clickState(true);
    // A further change to Yes must not bring the mark back, nor may the detour through the
    // day/night titles.
    EXPECT_EQ(titles(), QStringList("Spot parameters"));
    clickState(false);
    DialogAnswerer answerer;
    QTest::mouseClick(button("Spot", "Simulate"), Qt::LeftButton);
    // The parameters are still empty, and the message has to quote the plain title as it stands on
    // the form now.
    EXPECT_EQ(answerer.messages(), QStringList("\"Initial spot price\" in \"Spot parameters\" must hold a number."));
}

// A file the calibration can take only in part: the user is warned of what
// was left out, and the calibration goes on with the prices converted (the
// work file starts with their count). An exchange file that ends before the
// reference period does is told which part of the period it covers; cells of
// text are counted and the first is named.
TEST_F(SpotTabTest, calibrationWarnsOfWhatItLeftOutAndGoesOn)
{
    // week.csv gives three days of 24 prices, hence 72. Of gaps.csv 29 remain: 15 and 4 on the
    // later day and 10 on the earlier one, after empty, zero and text cells were dropped.
    const struct
    {
        const char *file;
        QDate from, to;
        QString warning;
        QString converted;
    } cases[] = {
        {"week", QDate(2013, 1, 5), QDate(2013, 1, 31),
         "The Epex spot file holds prices of the reference period from 05/01/2013 to 07/01/2013 only (72 prices); "
         "the period runs from 05/01/2013 to 31/01/2013.",
         "72"},
        {"gaps", QDate(2013, 3, 9), QDate(2013, 3, 10),
         "3 price cell(s) of the Epex spot file hold text that is not a number and were left out, the first on "
         "10/03/2013 at Hour 7.",
         "29"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Made anew for each row, so its destructor removes the work files before the next file is
        // converted.
        WorkingDirectory cwd;
        QSignalSpy simple(tab.get(), &velorinSpotTab::calibrationClicked);
        clickState(true);
        tab->setEpexSpotFileName(fixture(QStringLiteral("%1.csv").arg(c.file)));
        setPeriod(c.from, 0, c.to, 23);
        {
            DialogAnswerer answerer;
            QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
            EXPECT_EQ(answerer.messages(), QStringList(c.warning));
            ASSERT_EQ(answerer.messageBoxes.size(), 1);
            // A warning icon, unlike the critical one of a refusal: the run takes place all the
            // same.
            EXPECT_EQ(answerer.messageBoxes.first().icon, QMessageBox::Warning);
        }
        EXPECT_EQ(simple.count(), 1);
        // The work file has the base name of the exchange file, and its first line is the number
        // of prices that follow.
        EXPECT_EQ(readAll(velorinWorkFiles::path(QStringLiteral("%1.txt").arg(c.file))).section('\n', 0, 0),
                  c.converted);
    }
}

// A price below 0 on 27 October 2025 at 04:00, the day after the autumn
// change whose Hour 3B is empty, is refused by its own day and hour.
TEST_F(SpotTabTest, aRefusedPriceAfterTheAutumnChangeIsNamedByItsOwnDay)
{
    WorkingDirectory cwd;
    QSignalSpy simple(tab.get(), &velorinSpotTab::calibrationClicked);
    clickState(true);
    const QString path = cwd.filePath("autumn.csv");
    // The layout with both halves of Hour 3 has 25 columns: c is 2 for Hour 3A, 3 for the empty
    // Hour 3B, and 5 for Hour 5, which begins at 04:00. Other cells hold 50 + c, so the one
    // negative price is the -5.
    ASSERT_TRUE(writeExchangeFile(path, QDate(2025, 10, 25), QDate(2025, 10, 28), true, [](const QDate &date, int c) {
        if (c == 3)
            return QString();
        return date == QDate(2025, 10, 27) && c == 5 ? QStringLiteral("-5") : QString::number(50 + c);
    }));
    tab->setEpexSpotFileName(path);
    setPeriod(QDate(2025, 10, 25), 0, QDate(2025, 10, 28), 23);
    {
        DialogAnswerer answerer;
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        ASSERT_EQ(answerer.messages().size(), 1);
        // Counting prices back from the end of the period could shift the hour wherever a day has
        // a gap or an additional hour, so the message must come from the hour kept with the price.
        // The rest of the text is left open.
        EXPECT_TRUE(answerer.messages().first().startsWith(
            "The calibration could not be done:\nThe price -5 of 27 Oct 2025 at 04:00 is below 0"))
            << answerer.messages().first().toStdString();
    }
    EXPECT_EQ(simple.count(), 0);
}

// Covers the whole path of a calibration: refusal without a file, then conversion, cleared plots,
// initial prices taken from the file, and the signal for the chosen type.
TEST_F(SpotTabTest, calibrationRunConvertsTheFileThenEmits)
{
    WorkingDirectory cwd;
    QSignalSpy simple(tab.get(), &velorinSpotTab::calibrationClicked);
    QSignalSpy dayNight(tab.get(), &velorinSpotTab::calibrationDayNightClicked);
    auto *price = qobject_cast<velorinPlotView *>(tab->spotView()->views().value("ElectricityMarketCalibrationPrice"));
    velorinPlotCurve curve("Observed");
    // Gives the calibration plot something to lose, so that keeping and clearing can be told
    // apart.
    curve.setData({QPointF(0, 1)});
    *price << &curve;

    clickState(true);
    {
        DialogAnswerer answerer;
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), QStringList("An Epex spot file must be choosen."));
        ASSERT_EQ(answerer.messageBoxes.size(), 1);
        // Over the window the user works in, which centres it.
        EXPECT_EQ(answerer.messageBoxes.first().parent, tab->window());
    }
    EXPECT_EQ(simple.count(), 0);
    // Refused before its run: the plots stay.
    EXPECT_EQ(price->plotCurveList().size(), 1);

    tab->setEpexSpotFileName(fixture("week.csv"));
    // Four hours of 5 January, 24 of the 6th and six of the 7th make 34 prices.
    setPeriod(QDate(2013, 1, 5), 20, QDate(2013, 1, 7), 5);
    {
        DialogAnswerer answerer;
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        // The file covers the whole period, so there is nothing to warn of.
        EXPECT_TRUE(answerer.messageBoxes.isEmpty());
    }
    EXPECT_EQ(simple.count(), 1);
    EXPECT_EQ(dayNight.count(), 0);
    EXPECT_TRUE(price->plotCurveList().isEmpty());
    EXPECT_EQ(tab->spotFileName(), velorinWorkFiles::path("week.txt"));
    // The price of the earliest hour, 5 January at 20:00, which is the column Hour 21 and
    // therefore 521. Both the day and the night field receive it.
    EXPECT_EQ(tab->initialSpotPrice(), 521.0);
    EXPECT_EQ(tab->initialSpotPriceNight(), 521.0);
    const QStringList lines = readAll(velorinWorkFiles::path("week.txt")).split('\n');
    // The count, 34 prices and the empty piece that split() leaves after the last line break make
    // 36. The newest price, 706, comes first and the oldest, 521, last.
    ASSERT_EQ(lines.size(), 36);
    EXPECT_EQ(lines.at(0), "34");
    EXPECT_EQ(lines.at(1), "706");
    EXPECT_EQ(lines.at(34), "521");
    EXPECT_EQ(lines.at(35), "");

    choose(combo("Model", "Type"), "Day/Night");
    QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
    EXPECT_EQ(simple.count(), 1);
    // The count of the simple signal above stays at 1, so the second run was signalled as
    // day/night alone.
    EXPECT_EQ(dayNight.count(), 1);
}

// A calibration that worked sets a state to compare with; each failure after it must leave the
// prices, the file name and the written file exactly so.
TEST_F(SpotTabTest, failedConversionChangesNothing)
{
    WorkingDirectory cwd;
    QSignalSpy simple(tab.get(), &velorinSpotTab::calibrationClicked);
    clickState(true);
    tab->setEpexSpotFileName(fixture("week.csv"));
    setPeriod(QDate(2013, 1, 6), 8, QDate(2013, 1, 6), 17);
    QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
    ASSERT_EQ(simple.count(), 1);
    // Hour 9 of 6 January, the first hour of the period from 08:00.
    ASSERT_EQ(tab->initialSpotPrice(), 609.0);
    const QString written = readAll(velorinWorkFiles::path("week.txt"));

    // The file that does not exist gives no message box, which is why its list of messages is
    // empty.
    const struct
    {
        const char *file;
        QDate start;
        QStringList messages;
    } cases[] = {
        {"nohour7.csv", QDate(2013, 1, 5), {"Unknown file format."}},
        {"week.csv", QDate(2015, 1, 5),
         {"Invalid reference period given. Reference period found in Epex spot file is between 05/01/2013 and "
          "07/01/2013."}},
        {"missing.csv", QDate(2013, 1, 5), {}},
    };
    for (const auto &c : cases) {
        tab->setEpexSpotFileName(fixture(c.file));
        setPeriod(c.start, 0, c.start, 23);
        DialogAnswerer answerer;
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), c.messages) << c.file;
        // The message can contain text taken from the exchange file, which must be shown as it is
        // and not be read as markup.
        for (const DialogAnswerer::MessageBox &box : answerer.messageBoxes)
            EXPECT_EQ(box.format, Qt::PlainText);
        EXPECT_EQ(simple.count(), 1) << c.file;
        EXPECT_EQ(tab->initialSpotPrice(), 609.0) << c.file;
        // The name of the last good conversion stays, although a file of the same base name was
        // tried again in between.
        EXPECT_EQ(tab->spotFileName(), velorinWorkFiles::path("week.txt")) << c.file;
    }
    // Comparing the content also catches a file that was emptied or rewritten before the failure
    // was noticed.
    EXPECT_EQ(readAll(velorinWorkFiles::path("week.txt")), written);
}

// A long exchange file is read aside, the window answering under a dialog
// whose Cancel stops the read and changes nothing: no message, no run, the
// initial prices and the spot price files as they were. Left alone, the same
// file converts.
TEST_F(SpotTabTest, aLongExchangeFileIsReadAsideAndItsCancelChangesNothing)
{
    WorkingDirectory cwd;
    QSignalSpy simple(tab.get(), &velorinSpotTab::calibrationClicked);
    clickState(true);
    // The week's header lines and days, behind four million lines of no day.
    const QStringList week = readAll(fixture("week.csv")).split('\n');
    // 1 << 22 lines of two bytes are 8388608 bytes, enough to keep the read going until it is
    // cancelled. The header lines stay in front, since the file would otherwise be refused as
    // unknown.
    QByteArray text = (week.mid(0, 2).join('\n') + '\n').toLatin1() + QByteArray("x\n").repeated(1 << 22);
    text += week.mid(2).join('\n').toLatin1();
    QFile exchange(cwd.filePath("long.csv"));
    ASSERT_TRUE(exchange.open(QIODevice::WriteOnly) && exchange.write(text) == text.size());
    exchange.close();
    const QByteArray earlier = "1\n7\n";
    // A file of the user's in the working directory with the very name of the work file. Neither
    // the cancelled nor the completed run may touch it.
    QFile prices(cwd.filePath("long.txt"));
    ASSERT_TRUE(prices.open(QIODevice::WriteOnly) && prices.write(earlier) == earlier.size());
    prices.close();
    tab->setEpexSpotFileName(cwd.filePath("long.csv"));
    setPeriod(QDate(2013, 1, 6), 0, QDate(2013, 1, 6), 23);
    // Values that occur nowhere in the file, so a price taken over from it would be noticed.
    tab->setInitialSpotPrice(42);
    tab->setInitialSpotPriceNight(43);
    {
        ProgressDialogRecorder dialogs(0);
        DialogAnswerer answerer;
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        // The progress dialog must appear once and with this text; the empty message list after it
        // shows that a cancel is not reported as an error.
        EXPECT_EQ(dialogs.labels, QStringList("Reading the Epex spot file..."));
        EXPECT_EQ(answerer.messages(), QStringList());
    }
    EXPECT_EQ(simple.count(), 0);
    EXPECT_EQ(tab->initialSpotPrice(), 42.0);
    EXPECT_EQ(tab->initialSpotPriceNight(), 43.0);
    EXPECT_EQ(tab->spotFileName(), "");
    EXPECT_EQ(readAll(cwd.filePath("long.txt")), QString(earlier));
    // Neither the prices nor the hours may be left behind half written.
    EXPECT_FALSE(QFileInfo::exists(velorinWorkFiles::path("long.txt")));
    EXPECT_FALSE(QFileInfo::exists(velorinWorkFiles::path("long_hours.txt")));

    {
        // The same click without the recorder that cancelled the read, on the unchanged form,
        // shows that the cancel left the tab ready to run again.
        DialogAnswerer answerer;
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), QStringList());
    }
    EXPECT_EQ(simple.count(), 1);
    // Hour 1 of 6 January; the 24 below is the count of that one day.
    EXPECT_EQ(tab->initialSpotPrice(), 601.0);
    EXPECT_EQ(tab->spotFileName(), velorinWorkFiles::path("long.txt"));
    EXPECT_EQ(readAll(velorinWorkFiles::path("long.txt")).section('\n', 0, 0), "24");
    EXPECT_EQ(readAll(cwd.filePath("long.txt")), QString(earlier)) << "the user's own file was replaced";
}

// Two ways in which writing the work file must fail without loss: the target is the input itself,
// or the target cannot be opened.
TEST_F(SpotTabTest, conversionNeverWritesOverItsInputAndTellsOfAFailedWrite)
{
    WorkingDirectory cwd;
    QSignalSpy simple(tab.get(), &velorinSpotTab::calibrationClicked);
    clickState(true);
    setPeriod(QDate(2013, 1, 6), 0, QDate(2013, 1, 6), 23);
    tab->setInitialSpotPrice(42);

    // An exchange file named like its spot price text file, in the folder
    // of the program's work files.
    const QString prices = velorinWorkFiles::path("prices.txt");
    // prices.txt in the work folder has itself as its target, because the target is built from the
    // base name, the work folder and the ending .txt.
    ASSERT_TRUE(QFile::copy(fixture("week.csv"), prices));
    const QString exchange = readAll(prices);
    tab->setEpexSpotFileName(prices);
    {
        DialogAnswerer answerer;
        // Called directly rather than through the button, to see the returned false together with
        // the message.
        EXPECT_FALSE(tab->writeSpotFileFromEpexSpotFile());
        EXPECT_EQ(answerer.messages(), QStringList("The spot price file " + prices + " would replace the Epex spot file."));
    }
    // The input is intact, so the comparison of the two paths comes before the file is opened for
    // writing.
    EXPECT_EQ(readAll(prices), exchange);

    // A spot price file that cannot be written: the user is told which and why.
    ASSERT_TRUE(QDir().mkpath(velorinWorkFiles::path("week.txt")));
    // A folder now bears the name of the target, so the file cannot be created whatever the rights
    // of the user running the test.
    tab->setEpexSpotFileName(fixture("week.csv"));
    {
        MessageCapture capture;
        DialogAnswerer answerer;
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(),
                  QStringList("The calibration could not be done: the spot price file "
                              + QFileInfo(velorinWorkFiles::path("week.txt")).absoluteFilePath()
                              + " could not be written (a folder has its name)."));
        // The failure also goes to the debug output, from the writing function, in addition to the
        // message box.
        EXPECT_TRUE(MessageCapture::messages().contains("Unable to write file " + velorinWorkFiles::path("week.txt")));
    }
    EXPECT_EQ(simple.count(), 0);
    EXPECT_EQ(tab->initialSpotPrice(), 42.0);
    // Stays empty, as the name is not taken over until the file has been written.
    EXPECT_EQ(tab->spotFileName(), "");
}

// The user's files named like the work files of a calibration, in the
// folder the program was started from, stay as they were.
TEST_F(SpotTabTest, calibrationLeavesTheUsersFilesOfItsWorkFileNames)
{
    WorkingDirectory cwd;
    QSignalSpy simple(tab.get(), &velorinSpotTab::calibrationClicked);
    clickState(true);
    setPeriod(QDate(2013, 1, 5), 20, QDate(2013, 1, 7), 5);
    // These are the names used for the prices, for the hours and for the prices of the spot view.
    const QStringList names = {"week.txt", "week_hours.txt", "spotFile.txt"};
    for (const QString &name : names) {
        QFile file(cwd.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("the user's " + name + "\n").toUtf8());
    }
    tab->setEpexSpotFileName(fixture("week.csv"));
    {
        DialogAnswerer answerer;
        QTest::mouseClick(button("Calibration", "Simulate"), Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), QStringList());
    }
    ASSERT_EQ(simple.count(), 1);
    for (const QString &name : names)
        EXPECT_EQ(readAll(cwd.filePath(name)), "the user's " + name + "\n") << name.toStdString();
    // Counts hidden entries too, so a temporary or lock file dropped beside the user's three files
    // would be noticed.
    EXPECT_EQ(QDir(cwd.filePath(".")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
    EXPECT_EQ(readAll(tab->spotFileName()).section('\n', 0, 0), "34");
    // An absolute path finds the file whatever the working directory of the program that reads it.
    EXPECT_TRUE(QFileInfo(tab->hourFileName()).isAbsolute());
    EXPECT_FALSE(readAll(tab->hourFileName()).isEmpty());
}

// An empty plot gives false and leaves no file, rather than one holding the count 0.
TEST_F(SpotTabTest, spotViewPricesAreWrittenOnlyWhenThePlotHoldsSome)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("spotFile.txt");
    EXPECT_FALSE(tab->writeSpotViewPrices(path));
    EXPECT_FALSE(QFile::exists(path));

    auto *plot = qobject_cast<velorinPlotView *>(tab->spotView()->views().value("ElectricityMarketSpotPrice"));
    velorinPlotCurve curve("Curve");
    // The order of the points is the order in the file: plotted prices are written as they stand
    // and not reversed.
    curve.setData({QPointF(0, 45.5), QPointF(1, 1234567), QPointF(2, 0.00001)});
    *plot << &curve;
    EXPECT_TRUE(tab->writeSpotViewPrices(path));
    EXPECT_EQ(readAll(path), "3\n45.5\n1.23457e+06\n1e-05\n");
}

// The dialog opens in the working directory at first, and later in the folder of the file chosen
// before.
TEST_F(SpotTabTest, browseChoosesTheExchangeFile)
{
    clickState(true);
    QPushButton *browse = button("Calibration", "Epex spot file");
    {
        // The list holds the answers to the file dialogs in the order in which they open.
        DialogAnswerer answerer({fixture("week.csv")});
        QTest::mouseClick(browse, Qt::LeftButton);
        ASSERT_EQ(answerer.fileDialogs.size(), 1);
        const DialogAnswerer::FileDialog &dialog = answerer.fileDialogs.first();
        EXPECT_EQ(dialog.caption, "Choose Epex data file");
        EXPECT_EQ(dialog.nameFilters, QStringList("CSV file (*.csv)"));
        EXPECT_EQ(dialog.acceptMode, QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode, QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.directory, QDir::currentPath());
        EXPECT_EQ(dialog.parent, tab.get());
    }
    EXPECT_EQ(tab->epexSpotFileName(), fixture("week.csv"));
    EXPECT_EQ(browse->text(), "week");
    {
        // An empty answer stands for a cancelled dialog, after which the earlier choice must
        // remain.
        DialogAnswerer answerer({QString()});
        QTest::mouseClick(browse, Qt::LeftButton);
        ASSERT_EQ(answerer.fileDialogs.size(), 1);
        EXPECT_EQ(answerer.fileDialogs.first().directory, QString(GUIMARKET_DATA_DIR));
    }
    EXPECT_EQ(tab->epexSpotFileName(), fixture("week.csv"));
}

// Goes through saving and adding graph data: with nothing to save, with a curve, with a file that
// does not exist, and with both dialogs cancelled.
TEST_F(SpotTabTest, graphsDataDialogsHandTheFileToTheComposerTab)
{
    WorkingDirectory cwd;
    velorinComposerTab composer;
    tab->setComposerTab(&composer);
    MessageCapture capture;
    // With nothing drawn, there is nothing to export: no dialog, no file.
    {
        // The answer is there in case a dialog should open; the expectation is that it goes
        // unused.
        DialogAnswerer answerer({"results"});
        QTest::mouseClick(button("Graphs", "Export data"), Qt::LeftButton);
        EXPECT_TRUE(answerer.fileDialogs.isEmpty());
        EXPECT_EQ(answerer.messages(), QStringList("There is nothing to export: no plot of this page shows data."));
    }
    EXPECT_EQ(QDir(cwd.filePath(".")).entryList(QDir::Files), QStringList());
    velorinPlotCurve curve("Observed");
    curve.setData({QPointF(0, 1), QPointF(1, 2)});
    *qobject_cast<velorinPlotView *>(tab->spotView()->views().value("ElectricityMarketSpotPrice")) << &curve;
    {
        // Given without an ending, so the file found below shows that the default suffix was
        // added.
        DialogAnswerer answerer({"results"});
        QTest::mouseClick(button("Graphs", "Export data"), Qt::LeftButton);
        ASSERT_EQ(answerer.fileDialogs.size(), 1);
        const DialogAnswerer::FileDialog &dialog = answerer.fileDialogs.first();
        EXPECT_EQ(dialog.caption, "Save graphs data as ...");
        EXPECT_EQ(dialog.nameFilters, QStringList("Electricity market graphs data (*.vmqEMGD)"));
        EXPECT_EQ(dialog.defaultSuffix, "vmqEMGD");
        EXPECT_EQ(dialog.acceptMode, QFileDialog::AcceptSave);
        EXPECT_TRUE(dialog.confirmOverwrite);
        EXPECT_EQ(dialog.styleSheet, "background-color: none ; color: none;");
        EXPECT_EQ(dialog.directory, QDir::currentPath());
    }
    // The composer tab wrote results.vmqEMGD.
    EXPECT_TRUE(QFileInfo(cwd.filePath("results.vmqEMGD")).size() > 0) << MessageCapture::messages().join('\n').toStdString();

    // The captured lines are kept in a shared list. Emptying it makes sure that the search below
    // finds a line of this step.
    MessageCapture::messages().clear();
    {
        DialogAnswerer answerer({cwd.filePath("old.vmqEMGD")});
        QTest::mouseClick(button("Graphs", "Add data"), Qt::LeftButton);
        // This dialog may appear after the click has returned, so the test waits for it, and then
        // for the message about the file that is missing.
        ASSERT_TRUE(velorinWaitUntil([&] { return answerer.fileDialogs.size() == 1; })) << "no file dialog";
        const DialogAnswerer::FileDialog &dialog = answerer.fileDialogs.first();
        EXPECT_EQ(dialog.caption, "Add graphs data");
        EXPECT_EQ(dialog.nameFilters, QStringList("velorin electricity market graphs data (*.vmqEMGD)"));
        EXPECT_EQ(dialog.acceptMode, QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode, QFileDialog::AnyFile);
        EXPECT_EQ(dialog.modality, Qt::WindowModal);
        EXPECT_TRUE(velorinWaitUntil([] { return !MessageCapture::messages().filter("old.vmqEMGD").isEmpty(); }))
            << "no message names old.vmqEMGD";
    }

    MessageCapture::messages().clear();
    {
        DialogAnswerer answerer({QString(), QString()});
        QTest::mouseClick(button("Graphs", "Export data"), Qt::LeftButton);
        QTest::mouseClick(button("Graphs", "Add data"), Qt::LeftButton);
        ASSERT_TRUE(velorinWaitUntil([&] { return answerer.fileDialogs.size() == 2; })) << "not two file dialogs";
        // What follows a cancel comes once the dialogs are gone.
        ASSERT_TRUE(velorinWaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    }
    EXPECT_TRUE(MessageCapture::messages().filter("vmqEMGD").isEmpty()) << MessageCapture::messages().join('\n').toStdString();
    // The earlier export is still the one file in the folder, so a cancel writes nothing.
    EXPECT_EQ(QDir(cwd.filePath(".")).entryList(QDir::Files), QStringList("results.vmqEMGD"));
}

// Graphs data that cannot be saved: a message names the file and why, and
// nothing is left.
TEST_F(SpotTabTest, graphsDataThatCannotBeSavedIsToldWithItsReason)
{
    WorkingDirectory cwd;
    velorinComposerTab composer;
    tab->setComposerTab(&composer);
    velorinPlotCurve curve("Observed");
    curve.setData({QPointF(0, 1), QPointF(1, 2)});
    *qobject_cast<velorinPlotView *>(tab->spotView()->views().value("ElectricityMarketSpotPrice")) << &curve;
    // The parent folder does not exist, which lets the save fail in the same way on every run.
    const QString path = cwd.filePath("missing/results.vmqEMGD");
    {
        DialogAnswerer answerer({path});
        QTest::mouseClick(button("Graphs", "Export data"), Qt::LeftButton);
        ASSERT_EQ(answerer.fileDialogs.size(), 1);
        ASSERT_EQ(answerer.messageBoxes.size(), 1) << answerer.messages().join('\n').toStdString();
        EXPECT_EQ(answerer.messageBoxes.first().text, "Unable to save the graphs data to " + path);
        // Built from the system's own error text, as its wording depends on the language and the
        // platform.
        EXPECT_EQ(answerer.messageBoxes.first().informativeText, qt_error_string(ENOENT) + '.');
        EXPECT_EQ(answerer.messageBoxes.first().icon, QMessageBox::Warning);
    }
    // Hidden entries are listed too, so neither the missing folder nor a temporary file may have
    // been created.
    EXPECT_EQ(QDir(cwd.filePath(".")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// The call is made first with no composer tab set and then with one that has not run a
// calibration. Both must return without touching the fields.
TEST_F(SpotTabTest, readBackWithoutCalibrationChangesNothing)
{
    tab->setVolatility(0.3);
    tab->readComposerSpotParameters();
    velorinComposerTab composer;
    tab->setComposerTab(&composer);
    tab->readComposerSpotParameters();
    EXPECT_EQ(edit("Spot parameters", "Volatility")->text(), "0.3");
    // An empty field must stay empty; a 0 here would mean that a result which does not exist was
    // written into the form.
    EXPECT_EQ(edit("Spot parameters", "Spot scale")->text(), "");
}

// One curve goes to the spot plot and one to a calibration plot, so both kinds have something to
// lose.
TEST_F(SpotTabTest, cleanEmptiesEveryPlot)
{
    velorinPlotCurve spot("Curve"), cdf("Observed");
    spot.setData({QPointF(0, 1)});
    cdf.setData({QPointF(0, 1)});
    *qobject_cast<velorinPlotView *>(tab->spotView()->views().value("ElectricityMarketSpotPrice")) << &spot;
    *qobject_cast<velorinPlotView *>(tab->spotView()->views().value("ElectricityMarketCalibrationCDF")) << &cdf;
    tab->clean();
    // Goes through every view of the page, including those hidden while calibration is off.
    for (jnxAbstractView *view : tab->spotView()->views())
        EXPECT_TRUE(qobject_cast<velorinPlotView *>(view)->plotCurveList().isEmpty());
}

} // namespace
