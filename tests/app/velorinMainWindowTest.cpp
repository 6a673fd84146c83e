/*
 * Drives a real main window in-process and checks its layout, menus, stored placement, display
 * modes, project dialogs and mouse dragging, then tests the screen-placement arithmetic and the
 * binary-file check by themselves. The window tests share one settings store, which the fixture
 * empties around each test; a window reads its place from there while it is constructed, so values
 * have to be stored first. Calls that block in a modal dialog are answered by a polling timer that
 * must be started before the call. Helper functions find actions by their visible text and send
 * mouse events straight to a widget.
 */
#include "jnxFile.h"
#include "jnxRecentFilesMenu.h"
#include "velorinMainWindow.h"
#include "velorinMainWindowBottomBar.h"
#include "velorinMainWindowLeftBar.h"
#include "velorinMainWindowRightBar.h"
#include "velorinMainWindowTitleBar.h"
#include "velorinTab.h"
#include "velorinWaitUntil.h"
#include "velorinWindowPlacement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Searches all descendants of the owner and returns the first action with exactly this text, or
// null. Texts change with the window's state and can occur more than once, so callers narrow the
// owner where needed and keep the pointer instead of looking it up again.
QAction *actionNamed(QObject *owner, const QString &text)
{
    for (QAction *action : owner->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Runs `inspect` on the next modal dialog of that kind, then closes it; a
// progress dialog that a slow save shows first is left alone. Gives up at the
// deadline, so that a dialog that never comes fails the test's checks, or
// when context, which the test owns, goes.
template <typename Dialog>
void onNextModalDialog(QObject *context, std::function<void(Dialog *)> inspect,
                       QDeadlineTimer deadline = QDeadlineTimer(velorinWaitDeadlineMs))
{
    // Polls every 10 ms. The call under test blocks in the dialog's own event loop, and that loop
    // fires this timer, so the helper has to be called before the dialog is opened. The deadline
    // is handed on by value to each retry, so retrying does not extend it.
    QTimer::singleShot(10, context, [context, inspect, deadline]() {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (!deadline.hasExpired())
                onNextModalDialog<Dialog>(context, inspect, deadline);
            return;
        }
        // Runs while the dialog is still open, so its title, filters and icon can be read; the
        // caller must copy what it needs, since the dialog may be gone once the blocked call
        // returns.
        inspect(dialog);
        // Closing counts as a cancel, which ends the dialog's loop and lets the blocked call
        // return.
        dialog->close();
    });
}

// Takes a position in screen coordinates and delivers the event synchronously, so its effect can
// be checked on the next line. A caller that passes accepted learns whether the event was taken.
void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, const QPoint &global, bool *accepted = nullptr)
{
    // The buttons argument is the state after the event: a release therefore reports none held,
    // while a press or a move reports the given button.
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    // Qt creates events as accepted; clearing the flag first means that true afterwards comes from
    // a handler that took the event.
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    if (accepted)
        *accepted = event.isAccepted();
}

// Empties the settings before each test, so that a window starts with its defaults, and again
// afterwards, so that nothing is left for other tests.
class velorinMainWindowTest : public testing::Test
{
protected:
    void SetUp() override { clearSettings(); }
    void TearDown() override { clearSettings(); }

    static void clearSettings()
    {
        // Two stores are emptied: the one named here, where the window keeps its place, and the
        // default one of the running application.
        QSettings("ostrel", "Velorin").clear();
        QSettings().clear();
    }

    // Writes the keys that storedValue reads, under the same group. Call it before constructing
    // the window, because the constructor has already applied them when it returns.
    static void storeWindowSettings(const QPoint &position, const QSize &size, bool fullScreen)
    {
        QSettings settings("ostrel", "Velorin");
        settings.beginGroup("velorinMainWindow");
        settings.setValue("pos", position);
        settings.setValue("size", size);
        settings.setValue("fullScreen", fullScreen);
    }

    // An absent key gives an invalid QVariant, which converts to a null point, an invalid size or
    // false; a check against false alone therefore does not prove that the key was written.
    static QVariant storedValue(const QString &key)
    {
        return QSettings("ostrel", "Velorin").value("velorinMainWindow/" + key);
    }
};

TEST_F(velorinMainWindowTest, framesTheTabContainerWithFourBarsAndMenus)
{
    velorinMainWindow window;
    window.resize(1200, 750);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
    EXPECT_EQ(window.windowTitle(), "Velorin");
    EXPECT_FALSE(window.windowIcon().isNull());

    // The bars are measured against the central widget's own rectangle. In an area of 1200 x 750
    // the side bars are 700 high, between the title and bottom bars, and the menu bar is 1150
    // wide, between the side bars.
    const QRect area = window.centralWidget()->rect();
    const QRect title = window.findChild<velorinMainWindowTitleBar *>()->geometry();
    const QRect bottom = window.findChild<velorinMainWindowBottomBar *>()->geometry();
    const QRect left = window.findChild<velorinMainWindowLeftBar *>()->geometry();
    const QRect right = window.findChild<velorinMainWindowRightBar *>()->geometry();
    EXPECT_EQ(title, QRect(0, 0, area.width(), 25));
    EXPECT_EQ(bottom, QRect(0, area.height() - 25, area.width(), 25));
    EXPECT_EQ(left, QRect(0, 25, 25, area.height() - 50));
    EXPECT_EQ(right, QRect(area.width() - 25, 25, 25, area.height() - 50));

    auto *menuBar = window.findChild<QMenuBar *>();
    ASSERT_TRUE(menuBar);
    EXPECT_EQ(menuBar->geometry(), QRect(25, 25, area.width() - 50, 25));
    const QList<QAction *> menus = menuBar->actions();
    ASSERT_EQ(menus.count(), 2);
    QStringList fileEntries;
    for (QAction *entry : menus[0]->menu()->actions())
        fileEntries << entry->text();
    EXPECT_EQ(menus[0]->text(), "File");
    // The empty text is the separator before Quit.
    EXPECT_EQ(fileEntries, QStringList({"Open", "Open recent...", "Save", "Save As...", "", "Quit"}));
    EXPECT_EQ(menus[1]->text(), "Help");
    ASSERT_EQ(menus[1]->menu()->actions().count(), 1);
    EXPECT_EQ(menus[1]->menu()->actions()[0]->text(), "About Velorin");
    EXPECT_EQ(actionNamed(&window, "Quit")->shortcut(), QKeySequence("Ctrl+Q"));

    auto *tab = window.findChild<velorinTab *>();
    ASSERT_TRUE(tab);
    // The tab container takes what remains: the 75 is the title bar, the menu bar and the bottom
    // bar at 25 each, so an area of 1200 x 750 leaves 1150 x 675.
    EXPECT_EQ(tab->geometry(), QRect(25, 50, area.width() - 50, area.height() - 75));
    auto *pages = tab->findChild<QTabWidget *>();
    ASSERT_TRUE(pages);
    QStringList pageTitles;
    for (int i = 0; i < pages->count(); ++i)
        pageTitles << pages->tabText(i);
    EXPECT_EQ(pageTitles, QStringList({"Electricity market", "Producer portfolio",
                                       "Probability density function analyse", "Hamilton-Jacobi-Bellman analyse",
                                       "Composer", "Plot"}));
}

TEST_F(velorinMainWindowTest, settingsRoundTripWithDefaultsWhenAbsent)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // The position is that of the window's inside, its frame left out:
        // 1200 x 750 at (200, 200), inside the screen.
        velorinMainWindow window;
        EXPECT_TRUE(available.contains(window.geometry()));
        EXPECT_EQ(window.size(), QSize(1200, 750).boundedTo(available.size()));
        // The default place reaches to 1400 across and 950 down. On a smaller screen the window is
        // moved inside, so the exact corner is checked just where the default fits.
        if (available.contains(QRect(200, 200, 1200, 750)))
            EXPECT_EQ(window.geometry().topLeft(), QPoint(200, 200));
        EXPECT_FALSE(window.isFullScreen());
        // setGeometry places the inside of the window, which is what gets stored, whereas move
        // would place the frame.
        window.setGeometry(QRect(QPoint(123, 87), window.size()));
        window.resize(567, 432);
        // The spy counts the signal by which writeSettings has further settings written along with
        // the window's own; one call must emit it once.
        QSignalSpy written(&window, &velorinMainWindow::writeGeneralSettings);
        window.writeSettings();
        EXPECT_EQ(written.count(), 1);
    }
    EXPECT_EQ(storedValue("pos").toPoint(), QPoint(123, 87));
    EXPECT_EQ(storedValue("size").toSize(), QSize(567, 432));
    EXPECT_EQ(storedValue("fullScreen").toBool(), false);

    // A second window, built after the first is destroyed, can know these values just from the
    // store.
    velorinMainWindow restored;
    EXPECT_EQ(restored.geometry().topLeft(), QPoint(123, 87));
    EXPECT_EQ(restored.size(), QSize(567, 432));
    EXPECT_FALSE(restored.isFullScreen());
}

// A stored place beyond any edge of the screen, or a size larger than the
// screen, comes back as a window wholly inside the screen's available area.
TEST_F(velorinMainWindowTest, restoredWindowLiesInsideTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        QPoint position;
        QSize size;
    } stored[] = {
        {{5000, 40}, {600, 400}},
        {{-3000, -3000}, {600, 400}},
        {{40, 5000}, {600, 400}},
        {{10, 10}, {available.width() + 300, available.height() + 200}},
    };
    for (const auto &place : stored) {
        SCOPED_TRACE(testing::Message() << place.position.x() << "," << place.position.y());
        storeWindowSettings(place.position, place.size, false);
        velorinMainWindow window;
        EXPECT_TRUE(available.contains(window.geometry()));
        // boundedTo takes the smaller value in each dimension: the first three sizes come back
        // unchanged if the screen has room for them, while the last one, larger both ways, shrinks
        // to the available area.
        EXPECT_EQ(window.size(), place.size.boundedTo(available.size()));
    }
}

// The placement alone: the frame counts, the nearest place inside is taken,
// and only a window larger than the area is shrunk.
TEST(velorinWindowPlacement, movesInsideAndShrinksOnlyWhatDoesNotFit)
{
    const QRect screen(0, 0, 1280, 900);
    // The margins are in the order left, top, right, bottom, so the frame adds 4 to the width and
    // 26 to the height.
    const QMargins frame(2, 24, 2, 2);
    // On the 1280 x 900 screen, a window 1200 wide can start at 1280 - 1200 = 80 at most, or at 78
    // with the right border of 2. The oversized one shrinks to 1280 - 4 = 1276 by 900 - 26 = 874.
    // Under the panel the top is 30 + 24 = 54 and the height 670 - 26 = 644.
    const struct
    {
        QRect wanted;
        QMargins frame;
        QRect available;
        // Like the wanted rectangle, this is the inside of the window; the frame lies around it
        // and must fit in the available area too.
        QRect placed;
    } cases[] = {
        {{200, 200, 1200, 750}, {}, screen, {80, 150, 1200, 750}},
        {{200, 200, 1200, 750}, frame, screen, {78, 148, 1200, 750}},
        {{100, 100, 600, 400}, frame, screen, {100, 100, 600, 400}},
        {{-50, -50, 600, 400}, frame, screen, {2, 24, 600, 400}},
        {{10, 10, 2000, 1000}, frame, screen, {2, 24, 1276, 874}},
        // 1024 x 700 with a panel of 30 at the top.
        {{200, 200, 1200, 750}, frame, {0, 30, 1024, 670}, {2, 54, 1020, 644}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted.x() << "," << c.wanted.y() << " " << c.wanted.width());
        EXPECT_EQ(velorinWindowPlacement::inside(c.wanted, c.frame, c.available), c.placed);
    }
}

TEST_F(velorinMainWindowTest, fullScreenWindowComesBackFullScreenAndLeavesToTwoThirdsOfItsSize)
{
    storeWindowSettings(QPoint(10, 40), QSize(1440, 900), true);
    velorinMainWindow window;
    EXPECT_TRUE(window.isFullScreen());
    // The action names what it will do next, so finding it under this text also shows that the
    // restored state reached its label.
    QAction *fullScreen = actionNamed(&window, "Restore view");
    ASSERT_TRUE(fullScreen);

    fullScreen->trigger();
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(fullScreen->text(), "Show fullscreen");
    // Two thirds of the stored 1440 x 900.
    EXPECT_EQ(window.size(), QSize(960, 600));
}

TEST_F(velorinMainWindowTest, displaySwitchesKeepTheBarActionsInStep)
{
    velorinMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
    // The view side panes have full-screen actions of their own.
    QAction *fullScreen = actionNamed(window.findChild<velorinMainWindowBottomBar *>(), "Show fullscreen");
    // Both actions are looked up while the window is in its normal state and kept as pointers,
    // since their texts change with each switch below.
    QAction *maximize = actionNamed(&window, "Maximize");
    ASSERT_TRUE(fullScreen && maximize);

    // Full screen twice from a maximized window: back to normal, not maximized.
    maximize->trigger();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(maximize->text(), "Unmaximize");
    fullScreen->trigger();
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(fullScreen->text(), "Restore view");
    // Going full screen also resets the maximize label, although the window was maximized a moment
    // ago.
    EXPECT_EQ(maximize->text(), "Maximize");
    fullScreen->trigger();
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(fullScreen->text(), "Show fullscreen");

    // Maximizing from full screen puts the full-screen action back.
    fullScreen->trigger();
    // Calls the window directly instead of triggering the action, so the label checked below has
    // to be updated by the window itself.
    window.switchMaximizedNormalScreen();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(fullScreen->text(), "Show fullscreen");
    window.switchMaximizedNormalScreen();
    EXPECT_FALSE(window.isMaximized());

    // Ctrl+F does what the full-screen action does.
    QApplication::setActiveWindow(&window);
    // Window-wide shortcuts in Qt fire just in the active window, so activation is awaited before
    // the keys are sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, velorinWaitDeadlineMs));
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(fullScreen->text(), "Restore view");
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(fullScreen->text(), "Show fullscreen");

    window.switchMinimizedNormalScreen();
    EXPECT_TRUE(window.isMinimized());
    window.switchMinimizedNormalScreen();
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(velorinMainWindowTest, quitAndTheCloseButtonStoreTheSettingsOnlyQuitEndsTheEventLoop)
{
    velorinMainWindow window;
    window.show();
    window.setGeometry(QRect(50, 60, 900, 650));
    window.close();
    // The position is compared with where the window really is, because a window manager may have
    // moved it from the requested (50, 60).
    EXPECT_EQ(storedValue("pos").toPoint(), window.geometry().topLeft());
    EXPECT_EQ(storedValue("size").toSize(), QSize(900, 650));
    // Empties the store between the two halves, so that the values read after the quit cannot be
    // left over from the close.
    clearSettings();

    window.show();
    // Queued, so that it fires once exec is running; a quit requested before that would have no
    // loop to end.
    QTimer::singleShot(0, actionNamed(&window, "Quit"), &QAction::trigger);
    // Should the quit not end the loop, it ends with 1 at the deadline.
    QTimer::singleShot(velorinWaitDeadlineMs, &window, [] { QCoreApplication::exit(1); });
    // The exit code tells the two endings apart: 0 from the quit, 1 from the deadline timer.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(storedValue("pos").toPoint(), window.geometry().topLeft());
    EXPECT_EQ(storedValue("size").toSize(), window.size());
}

TEST_F(velorinMainWindowTest, projectThatCannotBeOpenedChangesNothing)
{
    QTemporaryDir directory;
    const QString project = directory.filePath("a.b.vmq");
    velorinMainWindow window;
    // The path names a file that was never created. Nothing here answers a dialog, so openProject
    // has to return without one that waits for the user.
    window.openProject(project);
    EXPECT_EQ(window.findChild<velorinMainWindowTitleBar *>()->title(), "untitled");
    EXPECT_TRUE(window.findChild<jnxRecentFilesMenu *>()->recentFiles().isEmpty());
}

TEST_F(velorinMainWindowTest, projectThatIsNotWrittenIsReportedAndKeepsTheTitle)
{
    velorinMainWindow window;
    QString reportTitle;
    // Set up before the save, which blocks in its message box. If no box comes, reportTitle stays
    // empty and the check below fails.
    onNextModalDialog<QMessageBox>(&window, [&](QMessageBox *box) { reportTitle = box->windowTitle(); });
    QTemporaryDir directory;
    // The missing folder makes the write fail.
    window.saveProjectAs(directory.filePath("no-such-folder/written.vmq"));
    EXPECT_EQ(reportTitle, "Velorin");
    EXPECT_EQ(window.findChild<velorinMainWindowTitleBar *>()->title(), "untitled");
}

TEST_F(velorinMainWindowTest, firstSaveAsksForAnAsciiOrBinaryProject)
{
    velorinMainWindow window;
    QStringList filters;
    QString suffix;
    // Starts as the opposite of the expected mode, so that a dialog which never appeared cannot
    // pass the check.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    onNextModalDialog<QFileDialog>(&window, [&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        mode = dialog->acceptMode();
    });
    // An untitled project has no file yet, so the save asks for one; the helper closes that
    // dialog, which must make the save return false and leave the title alone.
    EXPECT_FALSE(window.saveProject());
    EXPECT_EQ(filters, QStringList({"Ascii project (*.vmq)", "Binary project (*.vmq)"}));
    EXPECT_EQ(suffix, "vmq");
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(window.findChild<velorinMainWindowTitleBar *>()->title(), "untitled");
}

TEST_F(velorinMainWindowTest, aboutBoxShowsTheProductImage)
{
    velorinMainWindow window;
    QString title;
    // A default QSize is invalid, so the size check fails if the box was never inspected.
    QSize image;
    onNextModalDialog<QMessageBox>(&window, [&](QMessageBox *box) {
        title = box->windowTitle();
        image = box->iconPixmap().size();
    });
    window.about();
    EXPECT_EQ(title, "About Velorin");
    EXPECT_EQ(image, QSize(275, 275));
}

TEST_F(velorinMainWindowTest, leftButtonDragsTheWindowWithItsTopKeptBelowTheLimit)
{
    velorinMainWindow window;
    window.move(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
    // Read after the window is exposed, as it may not lie exactly where it was moved to; the press
    // points below are offsets from this corner.
    const QPoint corner = window.frameGeometry().topLeft();

    // Starts as true so that the false expected after the right-button press must come from the
    // event.
    bool accepted = true;
    sendMouse(&window, QEvent::MouseButtonPress, Qt::RightButton, corner + QPoint(40, 30), &accepted);
    EXPECT_FALSE(accepted);
    sendMouse(&window, QEvent::MouseMove, Qt::NoButton, corner + QPoint(90, 90));
    EXPECT_EQ(window.frameGeometry().topLeft(), corner);

    sendMouse(&window, QEvent::MouseButtonPress, Qt::LeftButton, corner + QPoint(40, 30), &accepted);
    EXPECT_TRUE(accepted);
    // The grab point stays 40 right of and 30 below the corner, so this move asks for (500, 5);
    // the top is held at 22 instead. The next move asks for (600, 400), which is below the limit
    // and taken as it is.
    sendMouse(&window, QEvent::MouseMove, Qt::LeftButton, QPoint(540, 35));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(500, 22));
    sendMouse(&window, QEvent::MouseMove, Qt::LeftButton, QPoint(640, 430));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(600, 400));
    sendMouse(&window, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(640, 430));
    // After the release a move must no longer drag the window.
    sendMouse(&window, QEvent::MouseMove, Qt::NoButton, QPoint(700, 500));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(600, 400));
}

} // namespace

// A file counts as binary as soon as it holds one byte of 0x80 or above. Hence 0x7f is still
// ASCII, an accented letter in UTF-8 makes a file binary, and an empty or missing file is not
// binary.
TEST(jnxIsBinary, tellsBinaryFromAsciiProjects)
{
    QTemporaryDir directory;
    // Long enough that a check which reads just the beginning of the file would miss the high byte
    // placed at its end.
    const QByteArray longAscii(200000, 'a');
    const struct
    {
        const char *name;
        QByteArray content;
        bool binary;
    } cases[] = {
        {"empty.vmq", "", false},
        {"ascii.vmq", "<composition>\n\t<node title=\"x\"/>\n</composition>\n", false},
        {"delete.vmq", "abc\x7f", false},
        {"lastByte.vmq", longAscii + '\x80', true},
        {"firstByte.vmq", QByteArray(1, '\xff') + longAscii, true},
        {"utf8.vmq", "caf\xc3\xa9", true},
    };
    for (const auto &c : cases) {
        QFile file(directory.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing flushes the content to disk before jnxIsBinary opens the file by its name.
        file.close();
        EXPECT_EQ(jnxIsBinary(file.fileName()), c.binary) << c.name;
    }
    EXPECT_FALSE(jnxIsBinary(directory.filePath("missing.vmq")));
}
