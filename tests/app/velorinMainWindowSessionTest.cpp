// The window's care for the user's work, as met through its menus: Quit asks
// to save a changed project, also when the work was discarded for a project
// that never replaced it; a project that cannot be opened is told in a
// message box that says why; and the window comes back where it was left,
// its frame drawn by a real window manager.
#include "jnxComposerWriter.h"
#include "jnxQuote.h"
#include "jnxRecentFilesMenu.h"
#include "velorinCancelRuns.h"
#include "velorinDisplayManaged.h"
#include "velorinHJBView.h"
#include "velorinMainWindowTitleBar.h"
#include "velorinPDFView.h"
#include "velorinPortfolioView.h"
#include "velorinSpotView.h"
#include "velorinViewDataTestSupport.h"
#include "velorinWaitUntil.h"
#include "velorinWindowTestSuite.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTime>
#include <QTimer>

namespace {

// Triggers the action inside the application's event loop; true when the
// program quit, false when the trigger returned (its dialogs answered)
// without quitting. The window is shown again after a quit, as at the next
// start.
bool quitsOn(QWidget *window, QAction *action)
{
    // The event loop ends here either way; only a quit closes the window.
    QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, window, nullptr);
    // A quit asked for inside the trigger ends the loop as soon as the
    // trigger returns; the timer that tells a window that stays starts only
    // then, so that the time the dialogs take does not count.
    QTimer stays;
    stays.setSingleShot(true);
    QObject::connect(&stays, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    QTimer::singleShot(0, action, [action, &stays] {
        action->trigger();
        stays.start(1000);
    });
    const bool quit = QCoreApplication::exec() == 0;
    window->show();
    return quit;
}

// Processes events until the answerer has recorded that many message boxes
// and file dialogs and none is left open; false at the deadline.
bool waitForDialogs(const DialogAnswerer &answerer, int messageBoxes, int fileDialogs = 0)
{
    const auto answered = [&] {
        return answerer.messageBoxes.size() >= messageBoxes && answerer.fileDialogs.size() >= fileDialogs &&
               !QApplication::activeModalWidget();
    };
    // The file chosen in an Open dialog is opened once the dialog is gone,
    // by a call queued meanwhile: its dialogs are waited for too.
    if (!velorinWaitUntil(answered))
        return false;
    QCoreApplication::sendPostedEvents();
    return velorinWaitUntil(answered);
}

class MainWindowSession : public velorinWindowTestSuite
{
};

TEST_F(MainWindowSession, QuitAsksToSaveAChangedProject)
{
    QAction *quit = actionNamed(window.get(), "Quit");
    ASSERT_TRUE(quit);
    {
        DialogAnswerer answerer;
        EXPECT_TRUE(quitsOn(window.get(), quit));
        EXPECT_TRUE(answerer.messageBoxes.isEmpty()) << "nothing changed, nothing asked";
    }
    editField();
    {
        DialogAnswerer answerer({}, QMessageBox::Cancel);
        EXPECT_FALSE(quitsOn(window.get(), quit));
        ASSERT_EQ(answerer.messageBoxes.size(), 1);
        EXPECT_EQ(answerer.messageBoxes.first().text, "Save changes to untitled?");
        EXPECT_TRUE(window->isVisible());
    }
    {
        DialogAnswerer answerer({}, QMessageBox::Discard);
        EXPECT_TRUE(quitsOn(window.get(), quit));
        EXPECT_EQ(answerer.messageBoxes.size(), 1);
        EXPECT_TRUE(QDir(directory.path()).entryList(QDir::Files).isEmpty()) << "nothing written";
    }
    // Discarded changes are settled; a new edit, then Save.
    editField();
    const QString project = directory.filePath("kept.vmq");
    {
        DialogAnswerer answerer({project}, QMessageBox::Save);
        EXPECT_TRUE(quitsOn(window.get(), quit));
        EXPECT_EQ(answerer.messageBoxes.size(), 1);
        ASSERT_EQ(answerer.fileDialogs.size(), 1) << "an untitled project asks for its file";
        EXPECT_TRUE(QFile::exists(project));
    }
    // Saved: nothing changed since.
    {
        DialogAnswerer answerer;
        EXPECT_TRUE(quitsOn(window.get(), quit));
        EXPECT_TRUE(answerer.messageBoxes.isEmpty());
    }
    // A named project is asked for by its name; opening a recent file and the
    // window's close control ask too.
    editField();
    {
        auto *recent = window->findChild<jnxRecentFilesMenu *>();
        recent->addRecentFile(project);
        DialogAnswerer answerer({}, QMessageBox::Cancel);
        recent->actions().first()->trigger();
        EXPECT_EQ(answerer.messages(), QStringList("Save changes to kept.vmq?"));
    }
    {
        DialogAnswerer answerer({}, QMessageBox::Cancel);
        EXPECT_FALSE(window->close());
        ASSERT_EQ(answerer.messageBoxes.size(), 1);
        EXPECT_EQ(answerer.messageBoxes.first().text, "Save changes to kept.vmq?");
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(MainWindowSession, ARunOrANewPlantIsAChange)
{
    QAction *quit = actionNamed(window.get(), "Quit");
    choosePage(portfolio);
    EXPECT_EQ(click(portfolio, "Power plants", "New"), QStringList());
    DialogAnswerer answerer({}, QMessageBox::Cancel);
    EXPECT_FALSE(quitsOn(window.get(), quit));
    EXPECT_EQ(answerer.messages(), QStringList("Save changes to untitled?"));
}

// A run its form refuses changes nothing; a run that starts is a change.
TEST_F(MainWindowSession, ARefusedRunIsNoChangeARunThatStartsIs)
{
    QAction *quit = actionNamed(window.get(), "Quit");
    choosePage(hjb);
    EXPECT_EQ(click(hjb, "Solver", "Simulate").size(), 1) << "the HJB page starts without a grid";
    {
        DialogAnswerer answerer({}, QMessageBox::Cancel);
        EXPECT_TRUE(quitsOn(window.get(), quit));
        EXPECT_TRUE(answerer.messageBoxes.isEmpty()) << "a refused run leaves the project as it was";
    }

    // Two days of hourly prices, saved: from then on the run is the only change.
    choosePage(spot);
    setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 3), QTime(0, 0)));
    spot->setSimulationTimeStep(1);
    spot->setSpotModel(3);
    fillSpotParameters(spot);
    const QString project = directory.filePath("spot.vmq");
    window->saveProjectAs(project);
    ASSERT_TRUE(QFile::exists(project));
    EXPECT_EQ(click(spot, "Spot", "Simulate"), QStringList());
    DialogAnswerer answerer({}, QMessageBox::Cancel);
    EXPECT_FALSE(quitsOn(window.get(), quit));
    EXPECT_EQ(answerer.messages(), QStringList("Save changes to spot.vmq?"));
}

TEST_F(MainWindowSession, AnExportIsNoChange)
{
    QAction *quit = actionNamed(window.get(), "Quit");
    choosePage(pdf);
    click(pdf, "Graphs", "Export data", {directory.filePath("graphs.txt")});
    click(pdf, "Graphs", "Export as image");
    DialogAnswerer answerer({}, QMessageBox::Cancel);
    EXPECT_TRUE(quitsOn(window.get(), quit));
    EXPECT_TRUE(answerer.messageBoxes.isEmpty()) << "an export leaves the project as it was";
}

TEST_F(MainWindowSession, ProjectsThatCannotBeOpenedAreToldOnce)
{
    // A project as the window writes it, cut in the middle; random text; no file.
    const QString whole = directory.filePath("whole.vmq");
    window->saveProjectAs(whole);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    const QString truncated = directory.filePath("truncated.vmq");
    const QString garbage = directory.filePath("garbage.vmq");
    const QString missing = directory.filePath("missing.vmq");
    QFile cut(truncated), noise(garbage);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly) && noise.open(QIODevice::WriteOnly));
    cut.write(text.left(text.size() / 2));
    noise.write("x7#k Q!\n\x01\x02 <<not a project>> 42 %%\n");
    cut.close();
    noise.close();

    auto *recent = window->findChild<jnxRecentFilesMenu *>();
    auto *title = window->findChild<velorinMainWindowTitleBar *>();
    const QString titleBefore = title->title();
    const int volatility = int(spot->volatility() * 1000);
    for (const QString &path : {missing, garbage, truncated}) {
        SCOPED_TRACE(path.toStdString());
        {
            DialogAnswerer answerer({path});
            actionNamed(window.get(), "Open")->trigger();
            ASSERT_TRUE(waitForDialogs(answerer, 1));
            ASSERT_EQ(answerer.messageBoxes.size(), 1) << "from the menu";
            EXPECT_TRUE(answerer.messageBoxes.first().text.contains(path));
        }
        {
            recent->addRecentFile(path);
            QAction *entry = nullptr;
            for (QAction *action : recent->actions())
                if (action->toolTip() == path)
                    entry = action;
            ASSERT_TRUE(entry);
            DialogAnswerer answerer;
            entry->trigger();
            ASSERT_TRUE(waitForDialogs(answerer, 1));
            ASSERT_EQ(answerer.messageBoxes.size(), 1) << "from the recent files";
            EXPECT_TRUE(answerer.messageBoxes.first().text.contains(path));
        }
        EXPECT_EQ(title->title(), titleBefore);
        EXPECT_EQ(int(spot->volatility() * 1000), volatility);
    }
}

TEST_F(MainWindowSession, DiscardedWorkStaysChangedUntilAnotherProjectReplacesIt)
{
    QAction *open = actionNamed(window.get(), "Open");
    QAction *quit = actionNamed(window.get(), "Quit");
    const QString damaged = directory.filePath("damaged.vmq");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<<not a project>>");
    file.close();
    auto *recent = window->findChild<jnxRecentFilesMenu *>();
    const QString missing = directory.filePath("missing.vmq");
    recent->addRecentFile(missing);

    // Open from the menu, the file dialog cancelled or a damaged file chosen;
    // Open recent with a file that is gone.
    const struct
    {
        const char *name;
        // From File > Open, its dialog answered with the file (none cancels
        // it); otherwise from Open recent.
        bool fromMenu;
        QString file;
        QStringList messages;
    } cases[] = {
        {"dialog cancelled", true, QString(), {"Save changes to untitled?"}},
        {"damaged file", true, damaged, {"Save changes to untitled?", "Unable to open the project " + damaged + "."}},
        {"missing recent file", false, QString(),
         {"Save changes to untitled?", "Unable to open the project " + missing + "."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        editField();
        {
            DialogAnswerer answerer({c.file}, QMessageBox::Discard);
            if (c.fromMenu)
                open->trigger();
            else
                recent->actions().first()->trigger();
            ASSERT_TRUE(waitForDialogs(answerer, c.messages.size(), c.fromMenu ? 1 : 0));
            EXPECT_EQ(answerer.messages(), c.messages);
        }
        auto *bins = qobject_cast<QLineEdit *>(formField(pdf, "Parameters", "Number of bins"));
        EXPECT_EQ(bins->text(), "37") << "the edits stay on screen";
        DialogAnswerer answerer({}, QMessageBox::Cancel);
        EXPECT_FALSE(quitsOn(window.get(), quit));
        EXPECT_EQ(answerer.messages(), QStringList("Save changes to untitled?"));
    }
}

TEST_F(MainWindowSession, AnOpenedProjectShowsNothingOfTheEarlierWork)
{
    // A project saved before any run holds no plot.
    const QString blank = directory.filePath("blank.vmq");
    window->saveProjectAs(blank);
    velorinCancelRuns runs(window.get());
    runs.setSmall();
    for (velorinCancelRuns::Kind kind : {velorinCancelRuns::Distribution, velorinCancelRuns::ControlPath,
                                         velorinCancelRuns::HJB}) {
        EXPECT_EQ(runs.run(kind), QStringList());
    }
    QMap<QString, jnxAbstractView *> views;
    for (const velorinTabView *view : std::initializer_list<const velorinTabView *>{
             spot->spotView(), portfolio->portfolioView(), pdf->pdfView(), hjb->hjbView()})
        views.unite(view->views());
    const QStringList shown = viewsShowingData(views);
    for (const char *name : {"ElectricityMarketSpotPrice", "ControlPathWealth", "PDFWealth",
                             "HJBInitialValueFunctionSurface", "HJBValueFunctionSurface"})
        ASSERT_TRUE(shown.contains(name)) << name;

    DialogAnswerer answerer({blank}, QMessageBox::Discard);
    actionNamed(window.get(), "Open")->trigger();
    ASSERT_TRUE(waitForDialogs(answerer, 1, 1));
    EXPECT_EQ(answerer.messages(), QStringList("Save changes to blank.vmq?"));
    EXPECT_EQ(viewsShowingData(views), QStringList());
}

TEST_F(MainWindowSession, TheFailedOpenBoxSaysWhy)
{
    const QString garbage = directory.filePath("garbage.vmq");
    const QString binary = directory.filePath("binary.vmq");
    QFile noise(garbage), packed(binary);
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly) && packed.open(QIODevice::WriteOnly));
    noise.write("x7#k Q!\n<<not a project>> 42 %%\n");
    packed.write(jnxComposerWriter::binaryMagic() + QByteArray("damaged"));
    noise.close();
    packed.close();
    // A node of an unknown type whose title, 10^7 characters, the box would
    // lay out for minutes.
    const QString unknown = directory.filePath("unknown.vmq");
    QFile unknownFile(unknown);
    ASSERT_TRUE(unknownFile.open(QIODevice::WriteOnly));
    unknownFile.write("<!DOCTYPE jnx><jnx><node type=\"nosuchtype\" id=\"1\" title=\"" + QByteArray(10000000, 't')
                      + "\"/></jnx>");
    unknownFile.close();

    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        {directory.filePath("missing.vmq"), "The file does not exist."},
        {garbage, "Not a composition document: "},
        {binary, "Damaged binary composition file " + binary},
        {unknown, "Unknown node type \"nosuchtype\" of node \"" + QString(jnxQuotedLength - 1, 't') + QChar(0x2026)
                      + "\" (10000000 characters)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        DialogAnswerer answerer({c.path});
        actionNamed(window.get(), "Open")->trigger();
        ASSERT_TRUE(waitForDialogs(answerer, 1, 1));
        EXPECT_EQ(answerer.messageBoxes.first().text, "Unable to open the project " + c.path + ".");
        EXPECT_TRUE(answerer.messageBoxes.first().informativeText.startsWith(c.reason))
            << answerer.messageBoxes.first().informativeText.toStdString();
    }
}

// Openbox frames the window with a title bar and borders.
class MainWindowPlace : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString openbox = QStandardPaths::findExecutable("openbox");
        ASSERT_FALSE(openbox.isEmpty()) << "openbox is not installed (scripts/setup.sh installs it)";
        manager.start(openbox, QStringList());
        ASSERT_TRUE(manager.waitForStarted());
        ASSERT_TRUE(velorinWaitUntil([this] {
            return velorinDisplayManaged() || manager.state() == QProcess::NotRunning;
        }) && velorinDisplayManaged())
            << "openbox did not take the display: " << manager.readAllStandardError().toStdString();
    }
    void TearDown() override
    {
        if (manager.state() != QProcess::NotRunning) {
            manager.terminate();
            manager.waitForFinished();
        }
    }

    QProcess manager;
};

// A first window whose stored place leaves no room for the frame above it,
// or whose size is the screen's, lies with its frame on the screen once the
// manager has framed it.
TEST_F(MainWindowPlace, TheFirstWindowLiesOnTheScreenWithItsFrame)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        QPoint position;
        QSize size;
    } stored[] = {{available.topLeft() + QPoint(100, 0), QSize(800, 600)}, {available.topLeft(), available.size()}};
    for (const auto &c : stored) {
        SCOPED_TRACE(QString("%1,%2 %3x%4")
                         .arg(c.position.x())
                         .arg(c.position.y())
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .toStdString());
        QSettings("ostrel", "Velorin").clear();
        {
            QSettings settings("ostrel", "Velorin");
            settings.setValue("velorinMainWindow/pos", c.position);
            settings.setValue("velorinMainWindow/size", c.size);
        }
        velorinMainWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
        EXPECT_TRUE(velorinWaitUntil([&window] { return window.frameGeometry() != window.geometry(); }))
            << "framed by the manager";
        EXPECT_TRUE(velorinWaitUntil([&] { return available.contains(window.frameGeometry()); }))
            << "the frame lies at " << window.frameGeometry().y() << " in an area from " << available.y();
    }
    QSettings("ostrel", "Velorin").clear();
}

TEST_F(MainWindowPlace, FiveQuitsAndStartsLeaveTheWindowInPlace)
{
    QSettings("ostrel", "Velorin").clear();
    {
        QSettings settings("ostrel", "Velorin");
        settings.setValue("velorinMainWindow/pos", QPoint(197, 140));
        settings.setValue("velorinMainWindow/size", QSize(1200, 750));
    }
    QRect first;
    for (int cycle = 0; cycle < 6; ++cycle) {
        SCOPED_TRACE(cycle);
        velorinMainWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
        // The frame comes from the manager a moment after the window shows.
        EXPECT_TRUE(velorinWaitUntil([&window] { return window.frameGeometry() != window.geometry(); }))
            << "framed by the manager";
        if (cycle == 0) {
            // Placed by the manager once framed: the place that holds for half a second.
            QElapsedTimer held;
            held.start();
            first = window.frameGeometry();
            ASSERT_TRUE(velorinWaitUntil([&] {
                if (window.frameGeometry() != first) {
                    first = window.frameGeometry();
                    held.restart();
                }
                return held.elapsed() >= 500;
            }));
        }
        // The check that follows tells which geometry came instead.
        static_cast<void>(velorinWaitUntil([&window, &first] { return window.frameGeometry() == first; }));
        EXPECT_EQ(window.frameGeometry(), first);
        QAction *quit = actionNamed(&window, "Quit");
        QTimer::singleShot(0, quit, &QAction::trigger);
        // Should the quit not end the loop, it ends with 1 at the deadline.
        QTimer::singleShot(velorinWaitDeadlineMs, &window, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    QSettings("ostrel", "Velorin").clear();
}

} // namespace
