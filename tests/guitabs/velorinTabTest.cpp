// The tab container as the main window holds it: its pages, the links
// between the tabs, the routing of the run signals to the composer tab,
// project files by current page and mouse events on its own area.
#include "guimarketTestSupport.h"
#include "jnxComposerTestDocuments.h"
#include "velorinWaitUntil.h"

#include "velorinComposerTab.h"
#include "velorinCompositionDocument.h"
#include "velorinHJBTab.h"
#include "velorinPDFTab.h"
#include "velorinPortfolioTab.h"
#include "velorinProjectDocument.h"
#include "velorinSpotTab.h"
#include "velorinTab.h"
#include "velorinTabForm.h"

#include <jnxComposerNode.h>
#include <jnxComposerReader.h>
#include <jnxComposerSceneNode.h>
#include <jnxFile.h>
#include <jnxLogger.h>
#include <jnxViewLayout.h>
#include <jnxViewList.h>
#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimer>

#include <functional>

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool write(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// The number of connections of a signal of any object, through the
// protected QObject::receivers.
struct ReceiverCount : QObject
{
    static int of(const QObject *sender, const char *signal)
    {
        int (QObject::*receivers)(const char *) const = &ReceiverCount::receivers;
        return (sender->*receivers)(signal);
    }
};

class TabContainer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container.resize(1400, 800);
        container.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&container, velorinWaitDeadlineMs));
    }

    QTabWidget *pages() const { return container.findChild<QTabWidget *>(); }
    template <class T> T *tab() const { return container.findChild<T *>(); }

    // Makes the page current as a user does: a click on its tab.
    void choosePage(int index)
    {
        QTabBar *bar = pages()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        ASSERT_EQ(pages()->currentIndex(), index);
    }

    velorinTab container;
};

// An HJB grid of 11 emission by 9 spot values.
void setSmallGrid(velorinHJBTab *hjb)
{
    hjb->setEmissionMinValue(0);
    hjb->setEmissionMaxValue(100);
    hjb->setEmissionNumberOfValues(11);
    hjb->setSpotMinValue(10);
    hjb->setSpotMaxValue(90);
    hjb->setSpotNumberOfValues(9);
}

TEST_F(TabContainer, PagesInOrderWithTheMarketTabCurrent)
{
    QTabWidget *tabs = pages();
    ASSERT_TRUE(tabs);
    const struct
    {
        const char *title;
        const char *className;
    } expected[] = {
        {"Electricity market", "velorinSpotTab"},
        {"Producer portfolio", "velorinPortfolioTab"},
        {"Probability density function analyse", "velorinPDFTab"},
        {"Hamilton-Jacobi-Bellman analyse", "velorinHJBTab"},
        {"Composer", "velorinComposerTab"},
        {"Plot", "QSplitter"},
    };
    ASSERT_EQ(tabs->count(), int(std::size(expected)));
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i), expected[i].title) << i;
        EXPECT_STREQ(tabs->widget(i)->metaObject()->className(), expected[i].className) << i;
        EXPECT_TRUE(tabs->tabIcon(i).isNull()) << i;
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(container.findChildren<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(container.findChildren<velorinComposerTab *>().size(), 1);

    EXPECT_EQ(tabs->iconSize(), QSize(20, 20));
    EXPECT_EQ(tabs->focusPolicy(), Qt::NoFocus);
    for (QWidget *widget : {static_cast<QWidget *>(tabs), static_cast<QWidget *>(&container)}) {
        EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(widget->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }
    auto *layout = qobject_cast<QHBoxLayout *>(container.layout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(tabs->geometry(), container.rect());

    // The "Plot" page: the view list and the view layout side by side, 1 : 2.
    auto *plot = qobject_cast<QSplitter *>(tabs->widget(5));
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->orientation(), Qt::Horizontal);
    ASSERT_EQ(plot->count(), 2);
    EXPECT_TRUE(qobject_cast<jnxViewList *>(plot->widget(0)));
    EXPECT_TRUE(qobject_cast<jnxViewLayout *>(plot->widget(1)));
    EXPECT_EQ(plot->widget(0)->sizePolicy().horizontalStretch(), 1);
    EXPECT_EQ(plot->widget(1)->sizePolicy().horizontalStretch(), 2);
}

TEST_F(TabContainer, TheMarketReferencePeriodReachesTheOtherTabs)
{
    const QDate date(2012, 3, 4);
    tab<velorinSpotTab>()->setStartDate(velorinWallClock::dateText(date));
    const QList<QWidget *> followers = {tab<velorinPortfolioTab>(), tab<velorinPDFTab>(), tab<velorinHJBTab>()};
    for (QWidget *follower : followers) {
        auto *startDate =
            qobject_cast<QDateEdit *>(formField(follower, "Reference period for the simulation", "Start date"));
        ASSERT_TRUE(startDate) << follower->metaObject()->className();
        EXPECT_EQ(startDate->date(), date) << follower->metaObject()->className();
    }
}

// The HJB runs check the elasticity of the container's own portfolio.
TEST_F(TabContainer, TheHJBRunChecksTheElasticityOfThePortfolio)
{
    auto *portfolio = tab<velorinPortfolioTab>();
    auto *hjb = tab<velorinHJBTab>();
    fillSpotParameters(tab<velorinSpotTab>());
    fillPortfolioNumbers(portfolio);
    setSmallGrid(hjb);

    choosePage(1);
    auto *elasticity =
        qobject_cast<QLineEdit *>(formField(portfolio, "Financial managment", "Elasticity of the utility function "));
    ASSERT_TRUE(elasticity);
    elasticity->clear();
    QTest::keyClicks(elasticity, "0");
    choosePage(3);
    QSignalSpy spy(hjb, &velorinHJBTab::hjbClicked);
    DialogAnswerer answerer;
    QTest::mouseClick(qobject_cast<QAbstractButton *>(formField(hjb, "Solver", "Simulate")), Qt::LeftButton);
    EXPECT_EQ(answerer.messages(),
              QStringList("\"Elasticity of the utility function\" in \"Financial managment\" must be greater than 0."));
    EXPECT_EQ(spy.count(), 0);
}

// A run signal, its name for counting its connections, and the disconnection
// of the composer tab slot it should reach.
struct Route
{
    QObject *sender;
    const char *signal;
    std::function<bool()> disconnectSlot;
};

template <class Sender>
Route route(Sender *sender, const char *name, void (Sender::*signal)(), velorinComposerTab *composer,
            void (velorinComposerTab::*slot)())
{
    return {sender, name, [=]() { return QObject::disconnect(sender, signal, composer, slot); }};
}

TEST_F(TabContainer, EachRunSignalReachesOnlyTheComposerSlotOfItsName)
{
    auto *composer = tab<velorinComposerTab>();
    auto *spot = tab<velorinSpotTab>();
    auto *hjb = tab<velorinHJBTab>();
    using C = velorinComposerTab;
    const Route routes[] = {
        route(spot, SIGNAL(spotClicked()), &velorinSpotTab::spotClicked, composer, &C::onSpotClicked),
        route(spot, SIGNAL(spotDayNightClicked()), &velorinSpotTab::spotDayNightClicked, composer,
              &C::onSpotDayNightClicked),
        route(spot, SIGNAL(calibrationClicked()), &velorinSpotTab::calibrationClicked, composer,
              &C::onCalibrationClicked),
        route(spot, SIGNAL(calibrationDayNightClicked()), &velorinSpotTab::calibrationDayNightClicked, composer,
              &C::onCalibrationDayNightClicked),
        route(tab<velorinPortfolioTab>(), SIGNAL(controlPathClicked()), &velorinPortfolioTab::controlPathClicked,
              composer, &C::onControlPathClicked),
        route(tab<velorinPDFTab>(), SIGNAL(pdfClicked()), &velorinPDFTab::pdfClicked, composer, &C::onPDFClicked),
        route(hjb, SIGNAL(hjbClicked()), &velorinHJBTab::hjbClicked, composer, &C::onHJBClicked),
        route(hjb, SIGNAL(hjbIndifferencePriceClicked()), &velorinHJBTab::hjbIndifferencePriceClicked, composer,
              &C::onHJBIndifferencePriceClicked),
        route(hjb, SIGNAL(hjbIsolinesClicked()), &velorinHJBTab::hjbIsolinesClicked, composer,
              &C::onHJBIsolinesClicked),
    };
    for (const Route &r : routes) {
        // One connection, and taking the expected one away leaves none.
        EXPECT_EQ(ReceiverCount::of(r.sender, r.signal), 1) << r.signal;
        EXPECT_TRUE(r.disconnectSlot()) << r.signal;
        EXPECT_EQ(ReceiverCount::of(r.sender, r.signal), 0) << r.signal;
    }
}

// A modal dialog (a run's progress) blocks the window while it is up. Of
// the pages only the one shown hears of it, and after it every page takes
// input as before: a hidden page's button works once its page is chosen.
TEST_F(TabContainer, AModalDialogLeavesEveryPageWorking)
{
    // Counts the blocking and unblocking a widget hears of.
    struct ModalityEvents : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked;
            return false;
        }
    } shownPage, hiddenPage;
    QWidget *shownField = formField(tab<velorinSpotTab>(), "Spot", "Simulate");
    auto *newPlant = qobject_cast<QAbstractButton *>(formField(tab<velorinPortfolioTab>(), "Power plants", "New"));
    ASSERT_TRUE(shownField && newPlant);
    shownField->installEventFilter(&shownPage);
    newPlant->installEventFilter(&hiddenPage);

    QProgressDialog progress;
    // Cancelled once its own event loop runs, the dialog shown.
    QTimer::singleShot(0, &progress, &QProgressDialog::cancel);
    progress.exec();
    EXPECT_GT(shownPage.count, 0);
    EXPECT_EQ(hiddenPage.count, 0);

    choosePage(1);
    const unsigned int plants = tab<velorinPortfolioTab>()->numberOfPowerPlants();
    QTest::mouseClick(newPlant, Qt::LeftButton);
    EXPECT_EQ(tab<velorinPortfolioTab>()->numberOfPowerPlants(), plants + 1);
}

TEST_F(TabContainer, ViewListTitlesFollowTheComposer)
{
    auto *list = container.findChild<jnxViewList *>();
    ASSERT_TRUE(list);
    auto *composer = tab<velorinComposerTab>();
    // Connected once: a second disconnection finds none.
    EXPECT_TRUE(QObject::disconnect(composer, &velorinComposerTab::updatePlotTitles, list, &jnxViewList::updateTitles));
    EXPECT_FALSE(QObject::disconnect(composer, &velorinComposerTab::updatePlotTitles, list, &jnxViewList::updateTitles));
}

TEST_F(TabContainer, ModifiedFlagIsTheComposers)
{
    for (bool modified : {true, false, true}) {
        tab<velorinComposerTab>()->setModified(modified);
        EXPECT_EQ(container.isComposerModified(), modified);
    }
}

// A composition of one integer node that no project holds.
class ProjectFiles : public TabContainer
{
protected:
    void SetUp() override
    {
        TabContainer::SetUp();
        probe = directory.filePath("probe.vmq");
        ASSERT_TRUE(write(probe, docWrap(docLeaf(1, probeTitle, "integer", {"7"}))));
        portfolio = tab<velorinPortfolioTab>();
        portfolio->powerAdded();
        plants = portfolio->numberOfPowerPlants();
        ASSERT_GT(plants, 0u);
    }

    QString path(const QString &name) const { return directory.filePath(name); }

    // Types text over what the field holds, as a user does.
    static void typeOver(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        ASSERT_EQ(field->text(), text);
    }

    const QString probeTitle = QStringLiteral("containerProbe");
    QTemporaryDir directory;
    QString probe;
    velorinPortfolioTab *portfolio = nullptr;
    unsigned int plants = 0;
};

TEST_F(ProjectFiles, ComposerPageWorksOnTheComposersOwnComposition)
{
    choosePage(4);
    ASSERT_TRUE(container.compositionOpen(probe));
    EXPECT_TRUE(tab<velorinComposerTab>()->getSceneNode(probeTitle));
    EXPECT_EQ(portfolio->numberOfPowerPlants(), plants) << "the tabs are left alone";

    const struct
    {
        const char *name;
        jnxComposerWriter::Type type;
        bool binary;
    } forms[] = {{"ascii.vmq", jnxComposerWriter::Ascii, false}, {"binary.vmq", jnxComposerWriter::Binary, true}};
    for (const auto &form : forms) {
        EXPECT_TRUE(container.compositionSave(path(form.name), form.type)) << form.name;
        EXPECT_EQ(jnxIsBinary(path(form.name)), form.binary) << form.name;
    }
    EXPECT_TRUE(readAll(path("ascii.vmq")).contains(probeTitle));
}

TEST_F(ProjectFiles, TabPagesSaveTheProjectOfTheTabs)
{
    choosePage(4);
    ASSERT_TRUE(container.compositionOpen(probe));
    for (int page : {5, 0, 3}) {
        choosePage(page);
        const QString saved = path(QStringLiteral("project%1.vmq").arg(page));
        EXPECT_TRUE(container.compositionSave(saved, jnxComposerWriter::Ascii)) << page;
        EXPECT_TRUE(QFile::exists(saved)) << page;
        EXPECT_FALSE(readAll(saved).contains(probeTitle)) << page;
        EXPECT_TRUE(tab<velorinComposerTab>()->getSceneNode(probeTitle)) << page << ": the Composer page lost its composition";
    }
    choosePage(1);
    EXPECT_TRUE(container.compositionSave(path("binary.vmq"), jnxComposerWriter::Binary));
    EXPECT_TRUE(jnxIsBinary(path("binary.vmq")));
}

// The Composer page refuses the save of no composition itself, saying why,
// whoever asks: the container as the page's own save.
TEST_F(ProjectFiles, AnEmptyComposerPageWritesNothingOverAFile)
{
    choosePage(4);
    ASSERT_FALSE(tab<velorinComposerTab>()->holdsComposition());
    const QByteArray before = readAll(probe).toUtf8();
    const QString absent = path("absent.vmq");
    {
        DialogAnswerer answerer;
        EXPECT_FALSE(container.compositionSave(probe, jnxComposerWriter::Ascii));
        EXPECT_FALSE(container.compositionSave(absent, jnxComposerWriter::Binary));
        const velorinComposerTab::FileResult saved = tab<velorinComposerTab>()->save(absent, jnxComposerWriter::Ascii);
        EXPECT_EQ(saved.outcome, velorinComposerTab::FileRefused);
        const QString told = QStringLiteral("The Composer page holds no composition: nothing was saved.");
        EXPECT_EQ(answerer.messages(), QStringList({told, told, told}));
    }
    EXPECT_EQ(readAll(probe).toUtf8(), before);
    EXPECT_FALSE(QFile::exists(absent));
}

// A project save writes every field as the page shows it: text that is no
// number refuses the save with the run check's message and writes nothing;
// a number comes back, an empty field comes back empty.
TEST_F(ProjectFiles, AFieldHoldingNoNumberRefusesTheSave)
{
    const struct
    {
        int page;
        const char *box;
        const char *label;
        const char *text;
        const char *told;
    } cases[] = {
        {1, "Financial managment", "Initial wealth", "0,4",
         "numbers take a decimal point: \"0.4\", not \"0,4\""},
        {1, "Financial managment", "Initial wealth", "four", "must hold a number."},
        {1, "Financial managment", "Initial wealth", "1e999", "holds 1e999, which is out of range."},
        {1, "Financial managment", "Initial wealth", "1,000",
         "numbers take no thousands separators: \"1000\", not \"1,000\"."},
        {2, "Monte-Carlo parameters", "Number of simulations", "1,000", "whole numbers take no separators: 1000."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        choosePage(c.page);
        auto *field = qobject_cast<QLineEdit *>(formField(pages()->currentWidget(), c.box, c.label));
        ASSERT_TRUE(field);
        ASSERT_NO_FATAL_FAILURE(typeOver(field, c.text));
        const QByteArray before = readAll(probe).toUtf8();
        DialogAnswerer answerer;
        const velorinComposerTab::FileResult saved = container.project()->save(probe, jnxComposerWriter::Ascii);
        EXPECT_FALSE(saved);
        EXPECT_EQ(readAll(probe).toUtf8(), before);
        ASSERT_EQ(answerer.messages().size(), 1);
        const QString told = answerer.messages().first();
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\" in \"%2\"").arg(c.label, c.box))) << told.toStdString();
        EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
        EXPECT_TRUE(told.contains("Nothing was written to")) << told.toStdString();
        EXPECT_EQ(saved.outcome, velorinComposerTab::FileRefused);
        field->clear();
    }

    choosePage(1);
    auto *wealth = qobject_cast<QLineEdit *>(formField(portfolio, "Financial managment", "Initial wealth"));
    ASSERT_TRUE(wealth);
    auto *emission = qobject_cast<QLineEdit *>(formField(portfolio, "Financial managment", "Initial emission"));
    ASSERT_TRUE(emission);
    wealth->setFocus();
    QTest::keyClicks(wealth, "1234.5");
    emission->clear();
    const QString saved = path("whole.vmq");
    ASSERT_TRUE(container.compositionSave(saved, jnxComposerWriter::Ascii));
    wealth->clear();
    QTest::keyClicks(emission, "7");
    ASSERT_TRUE(container.compositionOpen(saved));
    EXPECT_EQ(wealth->text(), "1234.5");
    EXPECT_EQ(emission->text(), "") << "an empty field reopens empty";
}

// Each field is read by one rule for the run and the save: a text the run
// refuses, the save refuses in the same words and writes nothing; one that
// both take reopens as the field showed it.
TEST_F(ProjectFiles, TheSaveRefusesWhatTheRunRefusesInTheSameWords)
{
    auto *spot = tab<velorinSpotTab>();
    auto *hjb = tab<velorinHJBTab>();
    fillSpotParameters(spot);
    fillPortfolioNumbers(portfolio);
    spot->setCalibrationState(0);
    setSmallGrid(hjb);
    tab<velorinPDFTab>()->setNumberOfMonteCarloSimulations(1000);
    tab<velorinPDFTab>()->setNumberOfMonteCarloSimulationsPreStep(100);
    tab<velorinPDFTab>()->setNumberOfBins(50);
    // A run its checks admit asks this question, which stops it.
    int admitted = 0;
    tab<velorinComposerTab>()->setReplaceQuestion([&admitted] {
        ++admitted;
        return false;
    });
    const struct
    {
        int page;
        const char *box;
        const char *label;
        bool count;
        int runPage;
        const char *runBox;
        // The box and the row as messages name them, when not its title and
        // the row's label (a plant's rows are found by their tags).
        const char *namedBox = nullptr;
        const char *namedLabel = nullptr;
    } fields[] = {
        {0, "Calibration (spot parameters)", "Initial volatility", false, 0, "Calibration"},
        {0, "Calibration (optimizer)", "Tolerance", false, 0, "Calibration"},
        {0, "Calibration (optimizer)", "Max number of iterations", true, 0, "Calibration"},
        {0, "Calibration (optimizer)", "Step", false, 0, "Calibration"},
        {1, "Financial managment", "Initial wealth", false, 2, "Simulation"},
        {1, "Power plant", "capacity", false, 2, "Simulation", "Power plant 1", "Capacity (MW)"},
        {2, "Parameters", "Number of bins", true, 2, "Simulation"},
        {2, "Monte-Carlo parameters", "Number of simulations", true, 2, "Simulation"},
        {2, "Monte-Carlo parameters", "Number of simulations pre-step", true, 2, "Simulation"},
        {3, "Parameters", "Tolerance", false, 3, "Solver"},
        {3, "Parameters", "Number of policy iterations", true, 3, "Solver"},
        {3, "Emission interval", "Minimum value", false, 3, "Solver"},
        {3, "Emission interval", "Number of values", true, 3, "Solver"},
        {3, "Spot price interval", "Maximum value", false, 3, "Solver"},
        {3, "Spot price interval", "Number of values", true, 3, "Solver"},
        {3, "Solver", "View refresh time step", true, 3, "Solver"},
    };
    const QStringList reals = {"0,4", "1,000", "1e999", "2.5", ""};
    const QStringList counts = {"0,4", "1,000", "1e999", "", "2.5", "1e12", "2e3", "2000.0"};
    const QString saved = path("fields.vmq");
    for (const auto &f : fields) {
        // A reopened project makes its plants' boxes anew: the field is found each time.
        const auto fieldOf = [&] {
            return qobject_cast<QLineEdit *>(formField(pages()->widget(f.page), f.box, f.label));
        };
        QLineEdit *field = fieldOf();
        ASSERT_TRUE(field) << f.label;
        const QString name = QStringLiteral("\"%1\" in \"%2\"").arg(f.namedLabel ? f.namedLabel : f.label,
                                                                      f.namedBox ? f.namedBox : f.box);
        const QString kept = field->text();
        for (const QString &text : f.count ? counts : reals) {
            SCOPED_TRACE(std::string(f.label) + " holding \"" + text.toStdString() + "\"");
            choosePage(f.page);
            field = fieldOf();
            ASSERT_TRUE(field);
            ASSERT_NO_FATAL_FAILURE(typeOver(field, text));
            QFile::remove(saved);
            QStringList saving;
            bool written = false;
            {
                DialogAnswerer answerer;
                written = container.compositionSave(saved, jnxComposerWriter::Ascii);
                saving = answerer.messages();
            }
            choosePage(f.runPage);
            const int before = admitted;
            QStringList running;
            {
                DialogAnswerer answerer;
                QTest::mouseClick(qobject_cast<QAbstractButton *>(
                                      formField(pages()->currentWidget(), f.runBox, "Simulate")),
                                  Qt::LeftButton);
                running = answerer.messages();
            }
            const QString refusal = running.value(0);
            const bool runRefused = admitted == before
                && (refusal.startsWith(name + " must hold") || refusal.startsWith(name + " holds"));
            if (text.isEmpty()) {
                // Empty, a field holds no value yet: saved empty, refused by the run.
                EXPECT_TRUE(written);
                EXPECT_EQ(refusal, name + " must hold a number.");
                continue;
            }
            EXPECT_EQ(!written, runRefused)
                << saving.join('|').toStdString() << " / " << running.join('|').toStdString();
            if (!written) {
                ASSERT_EQ(saving.size(), 1);
                EXPECT_EQ(saving.first(),
                          refusal + "\nNothing was written to " + QDir::toNativeSeparators(saved) + ".");
                EXPECT_FALSE(QFile::exists(saved));
                continue;
            }
            field->setText(kept);
            ASSERT_TRUE(container.compositionOpen(saved));
            field = fieldOf();
            ASSERT_TRUE(field);
            EXPECT_EQ(field->text(), text.startsWith("2e3") || text == "2000.0" ? QString("2000") : text);
        }
        fieldOf()->setText(kept);
    }
    EXPECT_GT(admitted, 0) << "no run was ever admitted";
}

// Each document keeps its own file, form and changed state: a save or an
// open of one leaves the other's file as it was; an edit of the pages'
// forms changes the project only. A project's open replaces the Composer
// page's composition, which then has no file.
TEST_F(ProjectFiles, EachDocumentKeepsItsOwnFileFormAndChanges)
{
    velorinProjectDocument *project = container.project();
    velorinCompositionDocument *composition = container.composition();
    EXPECT_EQ(project->name(), "untitled");
    EXPECT_EQ(composition->name(), "untitled");

    const QString projectFile = path("project.vmq");
    ASSERT_TRUE(project->save(projectFile, jnxComposerWriter::Binary));
    EXPECT_EQ(project->fileName(), projectFile);
    EXPECT_EQ(project->fileType(), jnxComposerWriter::Binary);
    EXPECT_FALSE(project->isChanged());
    EXPECT_TRUE(composition->fileName().isEmpty()) << "the project's save made the composition its file's";

    choosePage(1);
    auto *wealth = qobject_cast<QLineEdit *>(formField(portfolio, "Financial managment", "Initial wealth"));
    ASSERT_TRUE(wealth);
    ASSERT_NO_FATAL_FAILURE(typeOver(wealth, "99"));
    EXPECT_TRUE(project->isChanged());
    EXPECT_FALSE(composition->isChanged());

    ASSERT_TRUE(composition->open(probe));
    EXPECT_EQ(composition->fileName(), probe);
    EXPECT_EQ(composition->name(), "probe.vmq");
    EXPECT_EQ(composition->fileType(), jnxComposerWriter::Ascii);
    EXPECT_FALSE(composition->isChanged());
    const QString compositionFile = path("composition.vmq");
    ASSERT_TRUE(composition->save(compositionFile, jnxComposerWriter::Binary));
    EXPECT_EQ(composition->fileName(), compositionFile);
    EXPECT_EQ(composition->fileType(), jnxComposerWriter::Binary);
    EXPECT_EQ(project->fileName(), projectFile) << "the composition's open or save moved the project's file";
    EXPECT_TRUE(project->isChanged()) << "the composition's open or save took the project's edit";

    ASSERT_TRUE(project->open(projectFile));
    EXPECT_EQ(project->fileType(), jnxComposerWriter::Binary);
    EXPECT_FALSE(project->isChanged());
    wealth = qobject_cast<QLineEdit *>(formField(portfolio, "Financial managment", "Initial wealth"));
    ASSERT_TRUE(wealth);
    EXPECT_NE(wealth->text(), "99") << "the project's open kept the edit";
    EXPECT_TRUE(composition->fileName().isEmpty()) << "the Composer page still names the composition it no longer holds";
}

// The analysis pages open projects only: the tabs are cleaned and restored
// from one; a composition that is no project leaves them as they are.
TEST_F(ProjectFiles, TabPagesOpenAProjectIntoTheTabs)
{
    choosePage(2);
    const QString project = path("project.vmq");
    ASSERT_TRUE(container.compositionSave(project, jnxComposerWriter::Ascii));
    portfolio->powerAdded();
    ASSERT_EQ(portfolio->numberOfPowerPlants(), plants + 1);
    EXPECT_FALSE(container.compositionOpen(probe));
    EXPECT_EQ(portfolio->numberOfPowerPlants(), plants + 1) << "a composition that is no project changed the tabs";
    EXPECT_TRUE(container.compositionOpen(project));
    EXPECT_EQ(portfolio->numberOfPowerPlants(), plants) << "the tabs are cleaned and restored from the file";
}

TEST_F(ProjectFiles, UnreadableFileIsReportedAndChangesNoTab)
{
    write(path("corrupt.vmq"), "<composition><node");
    for (int page : {4, 0, 5}) {
        choosePage(page);
        for (const QString &file : {path("missing.vmq"), path("corrupt.vmq")}) {
            EXPECT_FALSE(container.compositionOpen(file)) << page << file.toStdString();
            EXPECT_EQ(portfolio->numberOfPowerPlants(), plants) << page << file.toStdString();
        }
    }
}

// A project whose isolines values are stored without the edges that feed
// them, its elements at the bound of a composition: with the edges added it
// no longer reads. The open fails, saying why, decided before anything
// changed: the tabs and the Composer page keep what they held.
TEST_F(ProjectFiles, IsolinesValuesThatCannotBeFedRefuseTheOpenBeforeAnythingChanges)
{
    const QString nodes = "<node type=\"integer\" title=\"hjbIsoValuesSize\" id=\"1\"><value>1</value></node>"
                          "<node type=\"array_scalar\" title=\"hjbIsoValues\" id=\"2\"/>"
                          "<node type=\"array_scalar_set\" title=\"hjbIsoValuesSet0\" id=\"3\"/>"
                          "<node type=\"integer\" title=\"hjbIsoValuesSetIndex0\" id=\"4\"><value>0</value></node>"
                          "<node type=\"real\" title=\"hjbIsoValuesSetValue0\" id=\"5\"><value>1</value></node>"
                          "<node type=\"stringList\" title=\"long list\" id=\"6\">";
    // The document's element, the nodes', and values up to the bound.
    const int values = int(jnxComposerReader::maximumElements) - (1 + 9);
    const QString project = path("isolines.vmq");
    ASSERT_TRUE(write(project, "<!DOCTYPE jnx><jnx>" + nodes + QStringLiteral("<value>a</value>").repeated(values)
                                   + "</node></jnx>"));
    QStringList logged;
    const int key = jnxLogger::instance()->subscribe([&logged](int level, const QString &message) {
        if (level >= 256)
            logged << message;
    });
    choosePage(4);
    ASSERT_TRUE(container.compositionOpen(probe));
    choosePage(2);
    // The document holds no reference period, which an analysis page's open
    // would refuse first: the Composer page's own open of a project is asked.
    const bool opened = bool(tab<velorinComposerTab>()->compositionOpen(project));
    jnxLogger::instance()->unsubscribe(key);
    EXPECT_FALSE(opened);
    EXPECT_EQ(logged.filter("more than 1048576 elements").size(), 1) << logged.join('\n').toStdString();
    EXPECT_EQ(logged.filter("The isolines values of the project cannot be fed").size(), 1)
        << logged.join('\n').toStdString();
    EXPECT_EQ(portfolio->numberOfPowerPlants(), plants) << "the tabs were cleaned";
    auto *composer = tab<velorinComposerTab>();
    EXPECT_FALSE(composer->getSceneNode("hjbIsoValuesSet0"));
    EXPECT_TRUE(composer->getSceneNode(probeTitle)) << "the Composer page lost its composition";
}

// Records every mouse press, release and move that reaches it.
class MouseRecorder : public QWidget
{
public:
    int events = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++events; }
    void mouseReleaseEvent(QMouseEvent *) override { ++events; }
    void mouseMoveEvent(QMouseEvent *) override { ++events; }
};

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, bool *accepted)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    *accepted = event.isAccepted();
}

TEST(TabContainerMouse, EventsOnTheContainersOwnAreaStopThere)
{
    MouseRecorder window;
    window.resize(2400, 700);
    auto *plain = new QWidget(&window);
    auto *container = new velorinTab(&window);
    plain->setGeometry(0, 0, 100, 50);
    container->setGeometry(0, 100, 2400, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease};

    // A plain child hands its mouse events on to the window: the recorder sees them.
    bool accepted = false;
    for (QEvent::Type type : types)
        sendMouse(plain, type, QPoint(10, 10), &accepted);
    ASSERT_EQ(window.events, 3);
    window.events = 0;

    for (QEvent::Type type : types) {
        sendMouse(container, type, QPoint(5, 5), &accepted);
        EXPECT_TRUE(accepted) << type;
    }

    // The empty strip beside the tabs belongs to the tab widget, which hands
    // a click on to the container.
    auto *tabs = container->findChild<QTabWidget *>();
    const QRect bar = tabs->tabBar()->geometry();
    const QPoint strip(bar.right() + 40, bar.center().y());
    ASSERT_LT(strip.x(), tabs->width());
    ASSERT_EQ(tabs->childAt(strip), nullptr);
    QTest::mousePress(tabs, Qt::LeftButton, Qt::NoModifier, strip);
    sendMouse(tabs, QEvent::MouseMove, strip + QPoint(30, 5), &accepted);
    QTest::mouseRelease(tabs, Qt::LeftButton, Qt::NoModifier, strip + QPoint(30, 5));
    EXPECT_EQ(window.events, 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// What each step of an information box's onceShown saw when it ran.
struct StepSeen
{
    int step;
    bool boxUp;
    bool painted;
};

// The steps of an information box run in order, each once, the first after
// the box was painted; those left when the user answers (a Return press in
// the step of the case) run as the box returns, the box gone.
TEST(TabFormMessages, StepsAfterTheMessageRunWhileItIsUpOrAsItCloses)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
    const int steps = 3;
    for (int answeredIn = 0; answeredIn < steps; ++answeredIn) {
        SCOPED_TRACE(answeredIn);
        struct PaintWatch : QObject
        {
            bool painted = false;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                painted = painted || (event->type() == QEvent::Paint && qobject_cast<QMessageBox *>(watched));
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        const auto box = [] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); };
        QList<StepSeen> seen;
        QList<std::function<void()>> onceShown;
        for (int step = 0; step < steps; ++step)
            onceShown << [&, step] {
                seen << StepSeen{step, box() && box()->isVisible(), watch.painted};
                if (step == answeredIn && box())
                    QTest::keyClick(box(), Qt::Key_Return);
            };
        // Should the steps never run, the box is answered at the deadline.
        bool overdue = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            overdue = true;
            if (box())
                box()->accept();
        });
        deadline.start(velorinWaitDeadlineMs);
        velorinTabForm::inform(QStringLiteral("The run was cancelled."), onceShown);
        qApp->removeEventFilter(&watch);
        ASSERT_FALSE(overdue);
        ASSERT_EQ(seen.size(), steps);
        for (int step = 0; step < steps; ++step) {
            EXPECT_EQ(seen[step].step, step);
            EXPECT_EQ(seen[step].boxUp, step <= answeredIn) << step;
            EXPECT_TRUE(seen[step].painted) << step;
        }
        EXPECT_EQ(box(), nullptr);
    }
}

} // namespace
