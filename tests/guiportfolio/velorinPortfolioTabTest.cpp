/*
 * Exercises the portfolio tab through its widgets, from the initial form over plants, names and
 * regulation rules to the run of a control path. The fixture pairs it with a market tab, which
 * supplies period, time step, model parameters and the plotted spot path; run() clicks the button
 * and returns the messages shown and the number of requests emitted. A run writes the spot price
 * file before it judges the plants and the value-function file. Work files and the current
 * directory are shared by the whole process, so a fixture member sets them up and clears them for
 * each test.
 */
#include "guiToolkitTestSupport.h"
#include "guicomposerTestSupport.h"
#include "guimarketTestSupport.h"

#include "velorinCheckBoxGroup.h"
#include "velorinGroupBox.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinWorkFiles.h"

#include "velorinPipeWait.h"

#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the working directory of the test in a fresh folder; the program's
// work files of the test go with it.
class WorkingDirectory
{
public:
    // dir is declared before previous, so the folder exists by the time the body enters it, and
    // the old directory is read before the change.
    WorkingDirectory() : previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~WorkingDirectory()
    {
        // Leaves the folder before dir's destructor removes it: the members go after this body has
        // run.
        QDir::setCurrent(previous);
        // The name "any" just serves to learn the folder the work files lie in. The whole folder
        // goes, so a spotFile.txt of one test isn't met by the next.
        QDir(QFileInfo(velorinWorkFiles::path("any")).absolutePath()).removeRecursively();
    }
    QString filePath(const QString &name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
    QString previous;
};

// A value-function file as the HJB writer lays it out: int32 nx, nx doubles,
// int32 ny, ny doubles, int32 slice count, then the values of the slices.
QByteArray valueFunctionFile(qint32 nx, qint32 ny, qint32 slices, qint64 writtenSlices)
{
    // The values are copied as they lie in memory, in the byte order of the machine. For nx 2, ny
    // 3 and one written slice the header takes 4 + 16 + 4 + 24 + 4 = 52 bytes and the values 8 * 2
    // * 3 = 48, 100 in all.
    QByteArray bytes;
    auto put = [&bytes](const void *data, int size) { bytes.append(static_cast<const char *>(data), size); };
    put(&nx, 4);
    for (qint32 i = 0; i < nx; ++i) {
        const double x = i;
        put(&x, 8);
    }
    put(&ny, 4);
    for (qint32 j = 0; j < ny; ++j) {
        const double y = 10.0 * j;
        put(&y, 8);
    }
    // The declared count goes in as given, whatever writtenSlices says; 10 declared and 4 written
    // make a file that ends early.
    put(&slices, 4);
    // The product is formed in 64 bits and then cut to int, so the values must stay below 2 GiB.
    // The largest case, 2 by 3 by 8761, takes 420528 bytes.
    bytes.append(QByteArray(int(8 * qint64(nx) * ny * writtenSlices), '\0'));
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Replaces what the file held. The result is false when the file can't be opened, as && then
    // skips the write, or when fewer bytes were taken. The file is closed on return, so a reader
    // finds the bytes.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Base of the test classes below. Each test gets a market tab and a portfolio tab of its own, tied
// together, with no spot path plotted and one plant without a name. A run passes once prices are
// plotted, the plants are named and the number fields are filled.
class PortfolioTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The market tab comes first, since the portfolio tab is given a pointer to it.
        spotTab.reset(new velorinSpotTab);
        tab.reset(new velorinPortfolioTab);
        tab->setSpotTab(spotTab.get());
        tab->resize(1300, 900);
        ASSERT_TRUE(showActive(tab.get()));
    }
    void TearDown() override
    {
        // The plot deletes the curves still attached when it goes.
        spotCurve.reset();
        // The portfolio tab was given the market tab in SetUp() and follows its settings, so it
        // goes first.
        tab.reset();
        spotTab.reset();
    }

    // Sets the market tab's period and time step, and the model's parameters.
    void setPeriod(const QDateTime &start, const QDateTime &end, int step)
    {
        // Dates and hours pass as text made by velorinWallClock, the form the market tab's setters
        // take. The last call refills the model's parameters, so a test that spoils one of them
        // has to do so after setPeriod().
        spotTab->setStartDate(velorinWallClock::dateText(start.date()));
        spotTab->setStartHour(velorinWallClock::hourText(start.time()));
        spotTab->setEndDate(velorinWallClock::dateText(end.date()));
        spotTab->setEndHour(velorinWallClock::hourText(end.time()));
        spotTab->setSimulationTimeStep(step);
        fillSpotParameters(spotTab.get());
    }
    // Puts n prices into the market tab's spot-price plot, every step hours from
    // start, as a spot run plots them (times in seconds since the epoch).
    void plotSpotPath(const QDateTime &start, int n, int step)
    {
        auto *plot = qobject_cast<velorinPlotView *>(spotTab->spotView()->views().value("ElectricityMarketSpotPrice"));
        QVector<QPointF> samples;
        // 3600.0 makes the product a double: for the 3,000,000 prices of the long-file test it
        // reaches about 1.08e10, beyond int. Prices run from 40 to 46 and start over after seven
        // samples. With step 2, sample 3 lies 21600 seconds after start.
        for (int i = 0; i < n; ++i)
            samples << QPointF(double(start.toSecsSinceEpoch()) + 3600.0 * step * i, 40.0 + i % 7);
        // The fixture owns the curve and the plot is handed its address. reset() deletes the curve
        // of an earlier call, so the fixture plots one path at a time.
        spotCurve.reset(new velorinPlotCurve(QStringLiteral("Curve")));
        spotCurve->setData(samples);
        *plot << spotCurve.get();
    }
    // n hourly prices over the period they cover.
    void setSpotPrices(int n)
    {
        const QDateTime start = velorinWallClock::dateTime(QDate(2025, 1, 1), QTime(0, 0));
        // n prices span n - 1 steps: 5 prices run from 00:00 to 04:00. The 64-bit factor matters
        // for the long path, whose 2,999,999 hours are more seconds than an int holds.
        setPeriod(start, start.addSecs(3600 * qint64(n - 1)), 1);
        plotSpotPath(start, n, 1);
    }
    // Returns a plain QWidget; button(), combo() and edit() narrow it and give null when the field
    // is of another type.
    QWidget *field(const QString &box, const QString &label) const { return formField(tab.get(), box, label); }
    QPushButton *button(const QString &box, const QString &label) const
    {
        return qobject_cast<QPushButton *>(field(box, label));
    }
    QComboBox *combo(const QString &box, const QString &label) const
    {
        return qobject_cast<QComboBox *>(field(box, label));
    }
    QLineEdit *edit(const QString &box, const QString &label) const
    {
        return qobject_cast<QLineEdit *>(field(box, label));
    }
    // The plant boxes in the order they stand in the form.
    QList<velorinGroupBox *> plantBoxes() const
    {
        QList<velorinGroupBox *> boxes = tab->findChildren<velorinGroupBox *>(QStringLiteral("powerPlant"));
        // In form order: the form's columns left to right, each top to bottom.
        std::sort(boxes.begin(), boxes.end(), [](QWidget *a, QWidget *b) {
            // findChildren() follows the tree of children, not the places in the form, hence the
            // sort: a smaller x wins, and y settles ties within a column. The places are those of
            // the last layout pass.
            return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
        });
        return boxes;
    }
    void click(QWidget *widget)
    {
        // The assertion leaves just this helper: after a null widget the test goes on, with the
        // failure recorded.
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
        // processEvents() alone doesn't free objects given to deleteLater(), so the deferred
        // deletes are sent by type. A plant box removed by the click is gone on return.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void chooseControlPath(int index)
    {
        // Goes through the combo box, as a user's choice does, where setControlPathType() is the
        // program's way in.
        QComboBox *type = combo("Control path simulation", "Type");
        type->setCurrentIndex(index);
    }
    // Clicks Run and returns the messages shown; runs counts the emitted requests.
    QStringList run(int *runs = nullptr)
    {
        // Spy and answerer stand before the click, as the request and the dialogs come within it.
        // runs is written after a refusal too, as 0; the tests start it at -1, so an unwritten
        // value can't pass for a count.
        QSignalSpy spy(tab.get(), &velorinPortfolioTab::controlPathClicked);
        DialogAnswerer answerer;
        QTest::mouseClick(button("Control path simulation", "Simulate"), Qt::LeftButton);
        if (runs)
            *runs = spy.count();
        return answerer.messages();
    }

    // Declared first, so the current directory is changed before the fixture makes a tab and
    // changed back after the other members are gone.
    WorkingDirectory workingDirectory;
    std::unique_ptr<velorinPlotCurve> spotCurve;
    std::unique_ptr<velorinSpotTab> spotTab;
    std::unique_ptr<velorinPortfolioTab> tab;
};

TEST_F(PortfolioTabTest, aNewTabShowsTheFormInItsInitialState)
{
    // A new tab starts with one plant, while clean() leaves none; a test that wants plants of its
    // own choice calls clean() first.
    EXPECT_EQ(tab->numberOfPowerPlants(), 1u);
    ASSERT_EQ(plantBoxes().size(), 1);
    velorinGroupBox *plant = plantBoxes().first();
    EXPECT_EQ(plant->title(), "Power plant");
    for (const char *tag : {"name", "emission", "cost", "capacity"})
        EXPECT_EQ(qobject_cast<QLineEdit *>(plant->fieldFromTag(tag))->text(), "") << tag;
    EXPECT_EQ(plant->labelFromWidget(plant->fieldFromTag("cost"))->text(),
              QStringLiteral("Marginal production cost (") + QChar(0x20AC) + "/MWh)");

    EXPECT_EQ(tab->taxState(), 0);
    EXPECT_EQ(tab->taxType(), 0);
    velorinGroupBox *regulation = formBox(tab.get(), "CO2 regulation rules");
    EXPECT_EQ(regulation->labelFromWidget(regulation->fieldFromTag(""))->text(), "Tax rate");
    EXPECT_EQ(edit("CO2 regulation rules", "")->text(), "");
    EXPECT_TRUE(edit("CO2 regulation rules", "")->isEnabled());
    // Under type 0, the tax, the initial allocation shows 0 and is disabled; type 1 enables it.
    EXPECT_EQ(edit("CO2 regulation rules", "Initial allocation")->text(), "0");
    EXPECT_FALSE(edit("CO2 regulation rules", "Initial allocation")->isEnabled());
    EXPECT_EQ(tab->controlPathType(), 0);
    EXPECT_FALSE(button("Control path simulation", "Value function file")->isEnabled());
    EXPECT_EQ(button("Control path simulation", "Value function file")->text(), "Browse...");
    EXPECT_EQ(tab->resetGraphsBeforeSimulation(), 0);
    // The price file lies among the work files, not under a bare name in the current directory,
    // where a user's file of that name could lie.
    EXPECT_EQ(tab->spotFileName(), velorinWorkFiles::path("spotFile.txt"));
    EXPECT_EQ(qobject_cast<QLabel *>(field("Reference period for the simulation", "Unit of time"))->text(), "Year");
    EXPECT_FALSE(field("Reference period for the simulation", "End date")->isEnabled());
    EXPECT_FALSE(isBlank(saveScreenshot(tab.get(), QStringLiteral("portfolioTab"))));
}

TEST_F(PortfolioTabTest, gettersReadWhatTheSettersWrote)
{
    struct Case
    {
        const char *name;
        std::function<void(double)> set;
        std::function<double()> get;
    };
    velorinPortfolioTab *t = tab.get();
    const std::vector<Case> cases = {
        {"wealth", [t](double v) { t->setWealth(v); }, [t] { return t->wealth(); }},
        {"utility", [t](double v) { t->setUtility(v); }, [t] { return t->utility(); }},
        {"emission", [t](double v) { t->setEmission(v); }, [t] { return t->emission(); }},
        {"taxRate", [t](double v) { t->setTaxRate(v); }, [t] { return t->taxRate(); }},
        {"allocation", [t](double v) { t->setAllocation(v); }, [t] { return t->allocation(); }},
        {"otcProduction", [t](double v) { t->setOtcElectricityProduction(v); },
         [t] { return t->otcElectricityProduction(); }},
        {"otcPrice", [t](double v) { t->setOtcPrice(v); }, [t] { return t->otcPrice(); }},
        {"plantEmission", [t](double v) { t->setPowerPlantEmission(0, v); }, [t] { return t->powerPlantEmission(0); }},
        {"plantCost", [t](double v) { t->setPowerPlantCost(0, v); }, [t] { return t->powerPlantCost(0); }},
        {"plantCapacity", [t](double v) { t->setPowerPlantCapacity(0, v); }, [t] { return t->powerPlantCapacity(0); }},
    };
    // The values pass through the field's text. 0.25 and -3e-7 fit in six digits and come back
    // exactly; 1234567 is written as 1.23457e+06 and comes back as 1234570.
    for (const Case &c : cases) {
        c.set(0.25);
        EXPECT_EQ(c.get(), 0.25) << c.name;
        c.set(-3e-7);
        EXPECT_EQ(c.get(), -3e-7) << c.name;
        // Six significant digits.
        c.set(1234567);
        EXPECT_EQ(c.get(), 1234570) << c.name;
    }
    EXPECT_EQ(edit("Financial managment", "Initial wealth")->text(), "1.23457e+06");
    // The getter doesn't report bad text: abc reads as 0. Naming such a field to the user is the
    // run check's part.
    edit("Financial managment", "Initial wealth")->setText("abc");
    EXPECT_EQ(tab->wealth(), 0.0);

    // 1 comes first because 0 is the initial state: the first pass must change each choice, the
    // second must bring it back.
    for (int choice : {1, 0}) {
        tab->setTaxType(choice);
        EXPECT_EQ(tab->taxType(), choice);
        tab->setResetGraphsBeforeSimulation(choice);
        EXPECT_EQ(tab->resetGraphsBeforeSimulation(), choice);
        tab->setTaxState(choice);
        EXPECT_EQ(tab->taxState(), choice);
    }
    for (int type : {2, 1, 0}) {
        tab->setControlPathType(type);
        EXPECT_EQ(tab->controlPathType(), type);
    }
    // A tab character inside a name is kept; the run check lets it pass too, while it refuses a
    // line feed.
    tab->setPowerPlantName(0, "Coal\tA");
    EXPECT_EQ(tab->powerPlantName(0), "Coal\tA");
    // The full path is kept, while the button shows the name up to its first dot: results for
    // results.final.txt.
    tab->setValueFunctionHJBFileName("/some/dir/results.final.txt");
    EXPECT_EQ(tab->valueFunctionHJBFileName(), "/some/dir/results.final.txt");
    EXPECT_EQ(button("Control path simulation", "Value function file")->text(), "results");
}

TEST_F(PortfolioTabTest, regulationRulesFollowStateAndType)
{
    // Values other than 0, so that the zeros after the click are known to come from it.
    tab->setTaxRate(5);
    tab->setAllocation(7);
    QList<QCheckBox *> state = field("CO2 regulation rules", "State")->findChildren<QCheckBox *>();
    ASSERT_EQ(state.size(), 2);
    // The second box is state 1: it sets rate and allocation to 0 and disables the rate and the
    // type.
    click(state.at(1));
    EXPECT_EQ(tab->taxState(), 1);
    EXPECT_EQ(edit("CO2 regulation rules", "")->text(), "0");
    EXPECT_EQ(edit("CO2 regulation rules", "Initial allocation")->text(), "0");
    EXPECT_FALSE(edit("CO2 regulation rules", "")->isEnabled());
    EXPECT_FALSE(combo("CO2 regulation rules", "Type")->isEnabled());
    // Disabling stops the user, not the program: the setter still writes to the field.
    tab->setTaxRate(5);
    EXPECT_EQ(edit("CO2 regulation rules", "")->text(), "5");

    click(state.at(0));
    EXPECT_TRUE(edit("CO2 regulation rules", "")->isEnabled());
    EXPECT_FALSE(edit("CO2 regulation rules", "Initial allocation")->isEnabled());

    // 3 is set while the field is still disabled. Changing to type 1 enables the field and keeps
    // the 3; the way back to type 0 sets it to 0.
    tab->setAllocation(3);
    combo("CO2 regulation rules", "Type")->setCurrentIndex(1);
    velorinGroupBox *box = formBox(tab.get(), "CO2 regulation rules");
    QLineEdit *rate = qobject_cast<QLineEdit *>(box->fieldFromTag(""));
    ASSERT_TRUE(rate);
    EXPECT_EQ(box->labelFromWidget(rate)->text(), "Penality");
    EXPECT_TRUE(edit("CO2 regulation rules", "Initial allocation")->isEnabled());
    EXPECT_EQ(tab->allocation(), 3.0);
    tab->setTaxType(0);
    EXPECT_EQ(box->labelFromWidget(rate)->text(), "Tax rate");
    EXPECT_EQ(tab->allocation(), 0.0);

    // setTaxState() has the same effect as the click above: the rate 5 is dropped.
    tab->setTaxRate(5);
    tab->setTaxState(1);
    EXPECT_EQ(tab->taxRate(), 0.0);
}

TEST_F(PortfolioTabTest, browseIsEnabledOnlyForOptimalHJBAndKeepsThePath)
{
    QPushButton *browse = button("Control path simulation", "Value function file");
    const QString path = workingDirectory.filePath("results.final.txt");
    // One point on each axis and no slices, 28 bytes in all. The name is taken even so; the
    // content is judged when a run starts.
    ASSERT_TRUE(writeFile(path, valueFunctionFile(1, 1, 0, 0)));
    chooseControlPath(2);
    ASSERT_TRUE(browse->isEnabled());
    {
        // The answerer hands path to the file dialog that the click opens. The block ends it
        // before the next answerer is set up.
        DialogAnswerer answerer({path});
        click(browse);
        ASSERT_EQ(answerer.fileDialogs.size(), 1);
        EXPECT_EQ(answerer.fileDialogs.first().caption, "Choose Value function file (HJB results)");
        EXPECT_EQ(answerer.fileDialogs.first().nameFilters, QStringList("TXT file (*.txt)"));
        EXPECT_EQ(answerer.fileDialogs.first().fileMode, QFileDialog::ExistingFile);
    }
    EXPECT_EQ(tab->valueFunctionHJBFileName(), path);
    EXPECT_EQ(browse->text(), "results");
    {
        // This answerer gives no path, as on a cancelled dialog, and the earlier choice must stay.
        DialogAnswerer cancel({QString()});
        click(browse);
    }
    EXPECT_EQ(tab->valueFunctionHJBFileName(), path);
    chooseControlPath(1);
    EXPECT_FALSE(browse->isEnabled());
    EXPECT_EQ(tab->valueFunctionHJBFileName(), path);
}

TEST_F(PortfolioTabTest, removingTheMiddlePlantByItsButtonKeepsTheOthers)
{
    click(button("Power plants", "New"));
    click(button("Power plants", "New"));
    ASSERT_EQ(tab->numberOfPowerPlants(), 3u);
    ASSERT_EQ(plantBoxes().size(), 3);
    const QStringList names = {"A", "B", "C"};
    // Names are typed into the boxes in form order, while the numbers are set by the tab's index;
    // reading powerPlantName(1) as B shows that the two orders agree. Index 2 gets capacity 300,
    // cost 12 and emission 1.
    for (unsigned int i = 0; i < 3; ++i) {
        QLineEdit *name = qobject_cast<QLineEdit *>(plantBoxes().at(int(i))->fieldFromTag("name"));
        name->setFocus();
        QTest::keyClicks(name, names[int(i)]);
        tab->setPowerPlantCapacity(i, 100.0 * (i + 1));
        tab->setPowerPlantCost(i, 10.0 + i);
        tab->setPowerPlantEmission(i, 0.5 * i);
    }
    ASSERT_EQ(tab->powerPlantName(1), "B");

    velorinGroupBox *middle = plantBoxes().at(1);
    QPushButton *apply = nullptr;
    for (QPushButton *b : middle->findChildren<QPushButton *>())
        if (b->text() == "Apply")
            apply = b;
    ASSERT_TRUE(apply);
    // Not click(), which sends the deferred deletes itself: the count has to be read between the
    // press and the deletion of the box.
    QTest::mouseClick(apply, Qt::LeftButton);
    // The count drops at once, before the box is deleted.
    EXPECT_EQ(tab->numberOfPowerPlants(), 2u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(plantBoxes().size(), 2);
    EXPECT_EQ(tab->powerPlantName(0), "A");
    // C moves from index 2 to 1 and takes its numbers along: 300, 12 and 1. Had the numbers stayed
    // with the index, 200, 11 and 0.5 would show.
    EXPECT_EQ(tab->powerPlantName(1), "C");
    EXPECT_EQ(tab->powerPlantCapacity(1), 300.0);
    EXPECT_EQ(tab->powerPlantCost(1), 12.0);
    EXPECT_EQ(tab->powerPlantEmission(1), 1.0);
    for (velorinGroupBox *box : plantBoxes())
        EXPECT_EQ(box->title(), "Power plant");

    tab->clean();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tab->numberOfPowerPlants(), 0u);
    EXPECT_TRUE(plantBoxes().isEmpty());
    // A plant added after clean() starts without a name, not with that of a plant removed before.
    tab->powerAdded();
    EXPECT_EQ(tab->powerPlantName(0), "");
}

// The tab holds up to its bound of plants: "Add" is disabled there and
// enabled again once one goes; every box added gets the form's field width.
TEST_F(PortfolioTabTest, plantsAreAddedUpToTheBoundAndNoFurther)
{
    QPushButton *add = button("Power plants", "New");
    ASSERT_TRUE(add);
    const unsigned int bound = velorinPortfolioTab::maximumPowerPlants;
    // Fills up to one below the bound by calls and leaves the last place to the button, so that
    // the change from enabled to disabled falls on the click.
    while (tab->numberOfPowerPlants() < bound - 1)
        tab->powerAdded();
    EXPECT_TRUE(add->isEnabled());
    click(add);
    ASSERT_EQ(tab->numberOfPowerPlants(), bound);
    EXPECT_FALSE(add->isEnabled());
    // At the bound both ways in are closed: the call adds nothing, and a click on a disabled
    // button has no effect.
    tab->powerAdded();
    click(add);
    EXPECT_EQ(tab->numberOfPowerPlants(), bound);
    const QList<velorinGroupBox *> boxes = plantBoxes();
    ASSERT_EQ(boxes.size(), int(bound));
    for (velorinGroupBox *box : {boxes.first(), boxes.at(int(bound) / 2), boxes.last()})
        for (const char *tag : {"name", "emission", "cost", "capacity"})
            EXPECT_EQ(box->fieldFromTag(tag)->width(), 100) << tag;

    QPushButton *apply = nullptr;
    for (QPushButton *b : boxes.last()->findChildren<QPushButton *>())
        if (b->text() == "Apply")
            apply = b;
    click(apply);
    EXPECT_EQ(tab->numberOfPowerPlants(), bound - 1);
    EXPECT_TRUE(add->isEnabled());
    tab->clean();
    EXPECT_TRUE(add->isEnabled());
}

// A name longer than a plant's field holds keeps its first characters,
// never half of a surrogate pair ("𝄞" is one character of two units).
TEST_F(PortfolioTabTest, aLongNameIsCutBetweenCharacters)
{
    ASSERT_GE(tab->numberOfPowerPlants(), 1u);
    // The bound counts UTF-16 units, as QString::size() does, not characters.
    const int bound = velorinPortfolioTab::maximumNameLength;
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    // The cases below reckon with two units for this sign, so the test stops if the bytes were
    // decoded otherwise.
    ASSERT_EQ(clef.size(), 2);
    // With a bound of 8, 6 letters and a pair fill it exactly; 7 letters and a pair would need 9,
    // so the pair goes whole and 7 units remain. Pairs alone keep 4; after a leading b, 3 pairs
    // fit, 7 units. The last expectation, bound / 2 - 1 pairs, holds for an even bound.
    const struct
    {
        QString name;
        QString kept;
    } cases[] = {
        {QString(bound, 'a'), QString(bound, 'a')},
        {QString(bound + 1, 'a'), QString(bound, 'a')},
        // The pair ends at the bound, or would straddle it.
        {QString(bound - 2, 'a') + clef, QString(bound - 2, 'a') + clef},
        {QString(bound - 2, 'a') + clef + "b", QString(bound - 2, 'a') + clef},
        {QString(bound - 1, 'a') + clef, QString(bound - 1, 'a')},
        {QString(bound - 1, 'a') + clef + "b", QString(bound - 1, 'a')},
        // Pairs only.
        {clef.repeated(bound), clef.repeated(bound / 2)},
        {"b" + clef.repeated(bound), "b" + clef.repeated(bound / 2 - 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.size());
        tab->setPowerPlantName(0, c.name);
        EXPECT_EQ(tab->powerPlantName(0), c.kept);
    }
}

TEST_F(PortfolioTabTest, theReferencePeriodFollowsTheMarketTab)
{
    spotTab->setEndDate(velorinWallClock::dateText(QDate(2011, 6, 30)));
    spotTab->setStartHour(velorinWallClock::hourText(QTime(5, 0)));
    spotTab->setUnitOfTime("Day");
    EXPECT_EQ(qobject_cast<QDateEdit *>(field("Reference period for the simulation", "End date"))->date(),
              QDate(2011, 6, 30));
    EXPECT_EQ(qobject_cast<QTimeEdit *>(field("Reference period for the simulation", "Start hour"))->time(), QTime(5, 0));
    EXPECT_EQ(qobject_cast<QLabel *>(field("Reference period for the simulation", "Unit of time"))->text(), "Day");
}

TEST_F(PortfolioTabTest, anUnwritableSpotFileIsReportedAsSuch)
{
    setSpotPrices(5);
    // A folder under the file's name can't be opened for writing, whatever the user's rights,
    // root's included.
    ASSERT_TRUE(QDir().mkpath(velorinWorkFiles::path("spotFile.txt")));
    // The plant still has no name here, yet the message is about the file: the prices are written
    // before the plants are checked.
    int runs = -1;
    EXPECT_EQ(run(&runs), QStringList("Unable to write the spot price file " +
                                      QDir::toNativeSeparators(velorinWorkFiles::path("spotFile.txt")) + "."));
    EXPECT_EQ(runs, 0);
}

// A file of the user's named like the control path's spot price file, in the
// folder the program was started from, stays as it was.
TEST_F(PortfolioTabTest, theControlPathLeavesTheUsersSpotFileAlone)
{
    setSpotPrices(5);
    tab->setPowerPlantName(0, "A");
    fillPortfolioNumbers(tab.get());
    const QByteArray users = "the user's own spotFile.txt\n";
    ASSERT_TRUE(writeFile(workingDirectory.filePath("spotFile.txt"), users));
    int runs = -1;
    EXPECT_EQ(run(&runs), QStringList());
    EXPECT_EQ(runs, 1);
    QFile file(workingDirectory.filePath("spotFile.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), users);
    // The file made for the run begins with the number of prices, here 5.
    QFile written(tab->spotFileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readLine().trimmed(), QByteArray("5"));
}

// A long price path is written aside, the window answering meanwhile under
// a dialog; cancelled there, no run starts, no message shows, and the price
// file is the earlier one or the whole new one, never a part.
TEST_F(PortfolioTabTest, aLongSpotFileIsWrittenAsideAndItsCancelStartsNoRun)
{
    const int prices = 3000000;
    setSpotPrices(prices);
    tab->setPowerPlantName(0, "A");
    fillPortfolioNumbers(tab.get());
    const QByteArray earlier = "3\n1\n2\n3\n";
    ASSERT_TRUE(writeFile(velorinWorkFiles::path("spotFile.txt"), earlier));
    ProgressDialogRecorder dialogs(0);
    int runs = -1;
    EXPECT_EQ(run(&runs), QStringList());
    EXPECT_EQ(dialogs.labels, QStringList("Writing the spot price file..."));
    EXPECT_EQ(runs, 0);
    QFile file(velorinWorkFiles::path("spotFile.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The cancel can come before or after the new file takes the old one's place, so both outcomes
    // pass. A new file must be whole: one count line and 3,000,000 price lines make 3,000,001 line
    // feeds.
    if (written != earlier) {
        EXPECT_TRUE(written.startsWith(QByteArray::number(prices) + '\n'));
        EXPECT_EQ(written.count('\n'), prices + 1);
    }
}

TEST_F(PortfolioTabTest, aKeptResetLeavesEarlierCurves)
{
    setSpotPrices(5);
    tab->setPowerPlantName(0, "A");
    fillPortfolioNumbers(tab.get());
    QList<QCheckBox *> reset = field("Control path simulation", "Reset graphs before")->findChildren<QCheckBox *>();
    ASSERT_EQ(reset.size(), 2);
    click(reset.at(1));
    auto *plot = qobject_cast<velorinPlotView *>(tab->portfolioView()->views().value("ControlPathWealth"));
    // On the stack, so it is gone before TearDown() deletes the plot, which deletes the curves
    // still attached.
    velorinPlotCurve curve("Wealth");
    *plot << &curve;
    int runs = -1;
    EXPECT_TRUE(run(&runs).isEmpty());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(plot->plotCurveList().size(), 1);
}

// Text that is no number, typed into a field, stops the run with one message naming it.
TEST_F(PortfolioTabTest, fieldsThatHoldNoNumberAreRefusedByName)
{
    setSpotPrices(5);
    // Two plants, so that the messages show how they count: index 1 is told as Power plant 2.
    tab->powerAdded();
    tab->setPowerPlantName(0, "A");
    tab->setPowerPlantName(1, "B");
    auto plantField = [this](int plant, const char *tag) {
        return qobject_cast<QLineEdit *>(plantBoxes().at(plant)->fieldFromTag(tag));
    };
    // The refusals differ by cause: p12 is told as no number, 1e400 and nan as out of range, and
    // 0,9 gets a hint at the decimal point. The last case spoils a field of the market tab, which
    // the run check reads as well.
    const struct
    {
        // A function rather than a pointer, so that the field is looked up when its case runs.
        std::function<QLineEdit *()> field;
        QString text;
        QString message;
    } cases[] = {
        {[this] { return edit("CO2 regulation rules", ""); }, "p12",
         "\"Tax rate\" in \"CO2 regulation rules\" must hold a number."},
        {[&] { return plantField(0, "capacity"); }, "", "\"Capacity (MW)\" in \"Power plant 1\" must hold a number."},
        {[&] { return plantField(1, "cost"); }, "1e400",
         QStringLiteral("\"Marginal production cost (") + QChar(0x20AC) +
             "/MWh)\" in \"Power plant 2\" holds 1e400, which is out of range."},
        {[&] { return plantField(1, "emission"); }, "0,9",
         "\"Emission rate (t/MWh)\" in \"Power plant 2\" must hold a number; numbers take a decimal point: "
         "\"0.9\", not \"0,9\"."},
        {[this] { return edit("Financial managment", "Elasticity of the utility function "); }, "",
         "\"Elasticity of the utility function\" in \"Financial managment\" must hold a number."},
        {[this] { return edit("Contractual share", "OTC price"); }, "nan",
         "\"OTC price\" in \"Contractual share\" holds nan, which is out of range."},
        {[this] { return qobject_cast<QLineEdit *>(formField(spotTab.get(), "Spot parameters", "Volatility")); }, "",
         "\"Volatility\" in \"Spot parameters\" must hold a number."},
    };
    for (const auto &c : cases) {
        // Repairs the field spoiled by the case before, so that one message is due in each pass.
        fillPortfolioNumbers(tab.get());
        fillSpotParameters(spotTab.get());
        QLineEdit *field = c.field();
        ASSERT_TRUE(field);
        field->clear();
        field->setFocus();
        QTest::keyClicks(field, c.text);
        int runs = -1;
        EXPECT_EQ(run(&runs), QStringList(c.message)) << c.text.toStdString();
        EXPECT_EQ(runs, 0);
    }
    fillPortfolioNumbers(tab.get());
    fillSpotParameters(spotTab.get());
    int runs = -1;
    EXPECT_EQ(run(&runs), QStringList());
    EXPECT_EQ(runs, 1);
}

// A control path runs on the spot path plotted: it must be the path of the
// period and time step set on the market tab.
TEST_F(PortfolioTabTest, aSpotPathOfAnotherPeriodIsRefused)
{
    tab->setPowerPlantName(0, "A");
    fillPortfolioNumbers(tab.get());
    const QDateTime start = velorinWallClock::dateTime(QDate(2025, 1, 1), QTime(0, 0));
    const QDateTime end = velorinWallClock::dateTime(QDate(2025, 1, 6), QTime(0, 0));
    // %1 takes the period and %2 the step. One arg() call fills both at once, so nothing in the
    // period's text is mistaken for a place marker.
    const QString path = "The spot path plotted runs from 1 Jan 2025 00:00 to 6 Jan 2025 00:00 every 1 hour(s), "
                         "not over the period set, from %1 every %2 hour(s): run the spot simulation again first.";
    // Expected when the period moved as a whole: the cases have it for one, 2 and 14 hours, and
    // leave it out for 15 hours, for half an hour and for a changed step. A period moved 2 hours
    // later leaves the path before it.
    const QString shifted = " The path lies %1 %2 the period: the period's hours were changed after "
                            "the run, or an earlier version saved the project with its times counted on the clock of "
                            "another time zone.";
    // The plotted path has 5 * 24 + 1 = 121 hourly prices, from 1 Jan 00:00 to 6 Jan 00:00. An end
    // 1800 seconds later still passes, as no further whole step fits; 3600 seconds later one does,
    // and the path is refused.
    const struct
    {
        QDateTime start, end;
        int step;
        QString message;
    } cases[] = {
        {start, end, 1, ""},
        {start, velorinWallClock::dateTime(QDate(2100, 12, 31), QTime(23, 0)), 1,
         path.arg("1 Jan 2025 00:00 to 31 Dec 2100 23:00", "1")},
        {start, velorinWallClock::dateTime(QDate(2025, 1, 3), QTime(0, 0)), 1,
         path.arg("1 Jan 2025 00:00 to 3 Jan 2025 00:00", "1")},
        {start.addSecs(3600), end, 1, path.arg("1 Jan 2025 01:00 to 6 Jan 2025 00:00", "1")},
        {start, end, 2, path.arg("1 Jan 2025 00:00 to 6 Jan 2025 00:00", "2")},
        // A period a part of a step longer than the path: a spot run stops at its last whole step.
        {start, end.addSecs(1800), 1, ""},
        {start, end.addSecs(3600), 1, path.arg("1 Jan 2025 00:00 to 6 Jan 2025 01:00", "1")},
        // The period moved a whole number of hours, as far as time zones lie
        // apart: the message says by how much.
        {start.addSecs(2 * 3600), end.addSecs(2 * 3600), 1,
         path.arg("1 Jan 2025 02:00 to 6 Jan 2025 02:00", "1") + shifted.arg("2 hours", "before")},
        {start.addSecs(-3600), end.addSecs(-3600), 1,
         path.arg("31 Dec 2024 23:00 to 5 Jan 2025 23:00", "1") + shifted.arg("one hour", "after")},
        {start.addSecs(14 * 3600), end.addSecs(14 * 3600), 1,
         path.arg("1 Jan 2025 14:00 to 6 Jan 2025 14:00", "1") + shifted.arg("14 hours", "before")},
        {start.addSecs(15 * 3600), end.addSecs(15 * 3600), 1, path.arg("1 Jan 2025 15:00 to 6 Jan 2025 15:00", "1")},
        {start.addSecs(1800), end.addSecs(1800), 1, path.arg("1 Jan 2025 00:30 to 6 Jan 2025 00:30", "1")},
        {start.addSecs(2 * 3600), end.addSecs(2 * 3600), 2, path.arg("1 Jan 2025 02:00 to 6 Jan 2025 02:00", "2")},
    };
    for (const auto &c : cases) {
        // The path is plotted under its own period first and the period changed afterwards, as
        // when a user edits the market tab after a spot run.
        setPeriod(start, end, 1);
        plotSpotPath(start, 5 * 24 + 1, 1);
        setPeriod(c.start, c.end, c.step);
        int runs = -1;
        EXPECT_EQ(run(&runs), c.message.isEmpty() ? QStringList() : QStringList(c.message))
            << c.end.toString().toStdString();
        EXPECT_EQ(runs, c.message.isEmpty() ? 1 : 0);
    }
}

// The run check, case by case.
struct RunCase
{
    // Becomes the last part of the gtest name, so it may hold just letters, digits and
    // underscores, and no two cases may share one.
    const char *name;
    int spotPrices;        // prices in the market view; 0 for none
    QStringList plants;    // plant names
    // Type 2 is the one whose run needs the value-function file; 0 and 1 pass without it.
    int controlPath;
    // The value-function file: nx, ny, declared slices, written slices; nx 0 for no file.
    qint32 nx, ny, slices, written;
    QByteArray rawFile;    // used instead when not empty
    // Two texts also steer the test body: "corrupt" is replaced by the full message with the path,
    // and "Wrong value function file name" makes the test name a file that isn't there.
    QString message;       // empty: the run goes ahead
};

// %1 waits for the path, which is known once the test has its temporary folder.
const QString corrupt = QStringLiteral("Wrong value function file name: %1 is truncated or is not a value function file");

// Adds the case parameter to the fixture, so SetUp(), TearDown() and the helpers serve each case
// unchanged.
class PortfolioRunCheckTest : public PortfolioTabTest, public ::testing::WithParamInterface<RunCase>
{
};

TEST_P(PortfolioRunCheckTest, showsTheFirstFailureOrRuns)
{
    const RunCase &c = GetParam();
    // Drops the plant a new tab starts with, so that the tab holds just the plants of the case.
    tab->clean();
    for (int i = 0; i < c.plants.size(); ++i) {
        tab->powerAdded();
        tab->setPowerPlantName(unsigned(i), c.plants[i]);
    }
    // Comes after the plants are added, since their number fields have to be filled too.
    fillPortfolioNumbers(tab.get());
    if (c.spotPrices > 0)
        setSpotPrices(c.spotPrices);
    tab->setControlPathType(c.controlPath);
    // With nx 0 and no raw bytes no file is written. A file is written before it is named, because
    // a run refuses one that was replaced since its name was set.
    if (c.nx > 0 || !c.rawFile.isEmpty()) {
        const QString path = workingDirectory.filePath("valueFunction.txt");
        ASSERT_TRUE(writeFile(path, c.rawFile.isEmpty() ? valueFunctionFile(c.nx, c.ny, c.slices, c.written) : c.rawFile));
        tab->setValueFunctionHJBFileName(path);
    } else if (c.message == "Wrong value function file name") {
        tab->setValueFunctionHJBFileName(workingDirectory.filePath("deleted.txt"));
    }
    // A curve the reset must clear, unless the check fails first.
    auto *plot = qobject_cast<velorinPlotView *>(tab->portfolioView()->views().value("ControlPathWealth"));
    // One curve tells the two outcomes apart: a passed run leaves 0, since the reset choice starts
    // at 0 and clears, and a refused one leaves 1.
    velorinPlotCurve curve("Wealth");
    curve.setData({QPointF(0, 1), QPointF(1, 2)});
    *plot << &curve;

    const QString expected = c.message == "corrupt"
                                 ? corrupt.arg(QDir::toNativeSeparators(workingDirectory.filePath("valueFunction.txt")))
                                 : c.message;
    int runs = -1;
    const QStringList messages = run(&runs);
    if (expected.isEmpty()) {
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(plot->plotCurveList().isEmpty());
    } else {
        EXPECT_EQ(messages, QStringList(expected));
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(plot->plotCurveList().size(), 1);
    }
    // Checked after a refusal too: the price file is written before the plants and the
    // value-function file are judged.
    if (c.spotPrices > 0) {
        QFile spotFile(velorinWorkFiles::path("spotFile.txt"));
        ASSERT_TRUE(spotFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(spotFile.readLine().trimmed(), QByteArray::number(c.spotPrices));
    }
}

QByteArray lyingHeader()
{
    // The emission axis claims two billion points in a file of a few bytes.
    QByteArray bytes = valueFunctionFile(1, 1, 8760, 8760);
    // The count fits a qint32, but at eight bytes a point the axis would take 16,000,000,000
    // bytes, more than 32 bits hold and far more than the file has. The run is expected to answer
    // with the corrupt-file message.
    const qint32 huge = 2000000000;
    bytes.replace(0, 4, reinterpret_cast<const char *>(&huge), 4);
    return bytes;
}

// noPlant and emptyNameBeforeHJBFile choose type 2 without a file, yet are told about the plant,
// which is judged first. In sliceMismatch both counts are told less one: 8761 slices give 8760,
// 8760 prices give 8759. truncatedHeader keeps 30 bytes, 4 + 24 for the x axis and half of ny.
// fewerSlicesThanDeclared has 172 bytes where 10 slices would make 364.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortfolioRunCheckTest,
    ::testing::Values(
        RunCase{"noSpot", 0, {"A"}, 0, 0, 0, 0, 0, {}, "Electric market must be updated"},
        RunCase{"noPlant", 10, {}, 2, 0, 0, 0, 0, {}, "One power plant at least must be added"},
        RunCase{"blanksQuotesBackslashesTabsPass", 10, {"Coal plant", "Coal \"A\"", "C:\\plants", "Coal\tA", "Coal_B"},
                0, 0, 0, 0, 0, {}, ""},
        RunCase{"emptyName", 10, {"A", ""}, 0, 0, 0, 0, 0, {}, "Power plant 2 must have a name."},
        RunCase{"emptyNameBeforeHJBFile", 10, {""}, 2, 0, 0, 0, 0, {}, "Power plant 1 must have a name."},
        RunCase{"lineFeedInName", 10, {"A\nB"}, 0, 0, 0, 0, 0, {},
                "Name of power plant 1 must not hold control characters."},
        RunCase{"controlCharacterInName", 10, {"A", "B", QString("C") + QChar(1)}, 0, 0, 0, 0, 0, {},
                "Name of power plant 3 must not hold control characters."},
        RunCase{"marginalCostNeedsNoFile", 10, {"A"}, 1, 0, 0, 0, 0, {}, ""},
        RunCase{"optimalHJBWithoutFile", 10, {"A"}, 2, 0, 0, 0, 0, {}, "Value function file name must be specified."},
        RunCase{"optimalHJBWithDeletedFile", 10, {"A"}, 2, 0, 0, 0, 0, {}, "Wrong value function file name"},
        RunCase{"sliceMismatch", 8760, {"A"}, 2, 2, 3, 8761, 8761, {},
                "Number of time steps of HJB file (8760) is not the same than the spot (8759)"},
        RunCase{"matchingPair", 8760, {"A"}, 2, 2, 3, 8760, 8760, {}, ""},
        RunCase{"truncatedHeader", 10, {"A"}, 2, 0, 0, 0, 0, valueFunctionFile(3, 2, 10, 10).left(30), "corrupt"},
        RunCase{"lyingHeader", 10, {"A"}, 2, 0, 0, 0, 0, lyingHeader(), "corrupt"},
        RunCase{"fewerSlicesThanDeclared", 10, {"A"}, 2, 2, 2, 10, 4, {}, "corrupt"}),
    [](const ::testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

// The run check on "Optimal HJB" with one plant and ten spot prices, the
// value-function file named path.
class PortfolioValueFunctionCheckTest : public PortfolioTabTest
{
protected:
    void SetUp() override
    {
        // The base makes and shows the tabs, so its SetUp() comes first. After the rest, a run has
        // just the value-function file left to object to; ten prices match the files of 10 slices
        // used below.
        PortfolioTabTest::SetUp();
        tab->clean();
        tab->powerAdded();
        tab->setPowerPlantName(0, QStringLiteral("A"));
        fillPortfolioNumbers(tab.get());
        setSpotPrices(10);
        tab->setControlPathType(2);
    }
    // Built from workingDirectory, a member of the base and so already there. shown is made from
    // path and has to follow it.
    const QString path = workingDirectory.filePath("valueFunction.txt");
    const QString shown = QDir::toNativeSeparators(path);
};

// A pipe put under the file's name is refused at once: the window never
// waits for a writer. Should the check wait all the same, a writer opened
// after a generous deadline lets it go on, and the test fails.
TEST_F(PortfolioValueFunctionCheckTest, aPipeUnderTheNameIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    tab->setValueFunctionHJBFileName(path);
    int runs = -1;
    QStringList messages;
    // run() writes messages and runs through the captured references, so both can be read once
    // this call returns.
    const bool released = velorinWaitedForAWriter(path, [&] { messages = run(&runs); });
    EXPECT_FALSE(released) << "the check waited for a writer of the pipe";
    EXPECT_EQ(messages,
              QStringList(QStringLiteral("Wrong value function file name: %1 is refused: it is not a regular file")
                              .arg(shown)));
    EXPECT_EQ(runs, 0);
}

// A file the user may not read (another user's, or one of no read bit) is
// told with the system's reason, not as a wrong name. Run as root, the check
// meets the file as its mode allows: the thread's capabilities to pass over
// modes are put aside for as long as the check lasts.
TEST_F(PortfolioValueFunctionCheckTest, aFileTheUserMayNotReadIsToldWithTheSystemsReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString unreadable = QDir(folder.path()).filePath("valueFunction.txt");
    // Written before the mode is taken away, as an ordinary user can't open a file of mode 0 for
    // writing.
    ASSERT_TRUE(writeFile(unreadable, valueFunctionFile(2, 3, 10, 10)));
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0), 0);
    tab->setValueFunctionHJBFileName(unreadable);

    // Gives the capabilities back in the destructor, also when an assertion leaves the block
    // early. Just the effective set is narrowed: the permitted set stays as it was, and the kernel
    // lets a thread raise from it again.
    struct ModesObeyed
    {
        ModesObeyed()
        {
            if (::syscall(SYS_capget, &header, saved) != 0)
                return;
            __user_cap_data_struct narrowed[2] = {saved[0], saved[1]};
            // Both capabilities have numbers below 32, so their bits lie in the first block; the
            // second passes unchanged.
            narrowed[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            ok = ::syscall(SYS_capset, &header, narrowed) == 0;
        }
        ~ModesObeyed()
        {
            // When reading or narrowing failed, ok is false and there is nothing to put back.
            if (ok)
                EXPECT_EQ(::syscall(SYS_capset, &header, saved), 0);
        }
        // The 0 stands for the calling thread.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of the interface spreads each set over two 32-bit blocks, hence arrays of two.
        __user_cap_data_struct saved[2]{};
        bool ok = false;
    };
    int runs = -1;
    QStringList messages;
    {
        const ModesObeyed obeyed;
        ASSERT_TRUE(obeyed.ok);
        messages = run(&runs);
    }
    // The reason comes from the system's own text for EACCES, so the test doesn't depend on its
    // wording or language.
    EXPECT_EQ(messages, QStringList(QStringLiteral("Wrong value function file name: %1 could not be opened: %2")
                                        .arg(QDir::toNativeSeparators(unreadable), qt_error_string(EACCES))));
    EXPECT_EQ(runs, 0);
}

// A file another program put in the place of the one chosen (an editor, a
// sync tool, mv: another file under the name) is told as replaced, and
// what to do; chosen again, it is read.
TEST_F(PortfolioValueFunctionCheckTest, aFileReplacedSinceItWasChosenIsToldSo)
{
    ASSERT_TRUE(writeFile(path, valueFunctionFile(2, 3, 10, 10)));
    tab->setValueFunctionHJBFileName(path);
    const QString other = workingDirectory.filePath("other.txt");
    // Both files hold the same bytes, so neither size nor content gives the swap away; the refusal
    // has to rest on which file lies under the name.
    ASSERT_TRUE(writeFile(other, valueFunctionFile(2, 3, 10, 10)));
    // rename() puts other.txt in the place of the chosen file in one step. Both lie in the same
    // folder, so no copy between file systems is needed.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);

    int runs = -1;
    EXPECT_EQ(run(&runs),
              QStringList(QStringLiteral("Wrong value function file name: %1 was replaced by another program since it "
                                         "was chosen (another file took its name): choose it again to read the file "
                                         "that lies under its name now")
                              .arg(shown)));
    EXPECT_EQ(runs, 0);

    // The same name set again counts as a new choice: the file now under it is accepted, and the
    // run passes.
    tab->setValueFunctionHJBFileName(path);
    EXPECT_EQ(run(&runs), QStringList());
    EXPECT_EQ(runs, 1);
}

} // namespace
