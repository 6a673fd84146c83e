// Starts the program as a process on the X server of the test and looks at
// its exit code, its messages and its main window.
#include "velorinDisplayManaged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QDir>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

// Every wait for the program ends here: far above any start-up or quit on a
// loaded machine, so that only a program that never answers fails.
constexpr int answerDeadline = 180000;

struct WindowState
{
    bool found = false;
    unsigned long id = 0;
    QPoint position;
    QSize size;
    // A dialog of another window (the message boxes are transient for the main window).
    bool transient = false;
};

// The title of a window, empty when it has none.
QByteArray windowName(Display *display, unsigned long window)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char *name = nullptr;
    QByteArray title;
    if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &items,
                           &remaining, &name)
            == Success
        && name)
        title = QByteArray(reinterpret_cast<char *>(name), int(items));
    if (name)
        XFree(name);
    return title;
}

// The process that made a window, 0 when unknown.
qint64 windowProcess(Display *display, unsigned long window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char *value = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining,
                           &value)
            == Success
        && value && items == 1 && format == 32)
        pid = qint64(*reinterpret_cast<unsigned long *>(value));
    if (value)
        XFree(value);
    return pid;
}

// The viewable top-level windows titled "Velorin": the main window and the
// message boxes (the splash screen has no title).
QList<WindowState> titledWindows()
{
    QList<WindowState> windows;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return windows;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            const bool titled = windowName(display, children[i]) == "Velorin";
            XWindowAttributes attributes;
            if (!titled || !XGetWindowAttributes(display, children[i], &attributes)
                || attributes.map_state != IsViewable)
                continue;
            WindowState state;
            state.found = true;
            state.id = children[i];
            state.position = QPoint(attributes.x, attributes.y);
            state.size = QSize(attributes.width, attributes.height);
            Window owner = 0;
            state.transient = XGetTransientForHint(display, children[i], &owner);
            windows.append(state);
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return windows;
}

// The main window: the titled window that is no dialog of another.
WindowState mainWindowState()
{
    for (const WindowState &window : titledWindows())
        if (!window.transient)
            return window;
    return WindowState();
}

// A copy of the program in <root>/bin, so that its plug-in directory
// <root>/bin/../plugins is under the test's control, with settings kept in
// <root>/config.
class Installation
{
public:
    Installation()
    {
        QDir(root.path()).mkpath("bin");
        QDir(root.path()).mkpath("config");
        program = root.filePath("bin/velorin");
        QFile::copy(VELORIN_PROGRAM, program);
        QFile(program).setPermissions(QFile::permissions(VELORIN_PROGRAM));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        environment.insert("velorin_DIR", root.filePath("nowhere"));
    }

    // Puts the test plug-in into <root>/<directory>/plugins.
    void addPlugin(const QString &directory)
    {
        QDir(root.path()).mkpath(directory + "/plugins");
        QFile::copy(VELORIN_TEST_PLUGIN, root.filePath(directory + "/plugins/jnxTestPlugin.so"));
    }

    void setPluginRoot(const QString &directory) { environment.insert("velorin_DIR", root.filePath(directory)); }

    void storeWindow(const QPoint &position, const QSize &size)
    {
        QSettings settings(root.filePath("config/ostrel/Velorin.conf"), QSettings::IniFormat);
        settings.setValue("velorinMainWindow/pos", position);
        settings.setValue("velorinMainWindow/size", size);
        settings.setValue("velorinMainWindow/fullScreen", false);
    }

    void start(QProcess &process, const QStringList &arguments)
    {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(root.path());
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(answerDeadline));
    }

    QTemporaryDir root;
    QString program;
    QProcessEnvironment environment;
};

struct Outcome
{
    int exitCode = -1;
    QString messages;
};

// Runs a start-up that ends by itself.
Outcome runToEnd(Installation &installation, const QStringList &arguments)
{
    QProcess process;
    installation.start(process, arguments);
    EXPECT_TRUE(process.waitForFinished(answerDeadline)) << "the program did not end";
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The size of the X display's screen.
QSize screenSize()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return QSize();
    const QSize size(DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    XCloseDisplay(display);
    return size;
}

// Waits until the main window of a running program is shown and keeps its size.
WindowState waitForMainWindow(QProcess &process)
{
    QElapsedTimer timer;
    timer.start();
    WindowState previous;
    while (timer.elapsed() < answerDeadline && process.state() == QProcess::Running) {
        QThread::msleep(300);
        const WindowState current = mainWindowState();
        if (current.found && previous.found && current.size == previous.size
            && current.position == previous.position)
            return current;
        previous = current;
    }
    return WindowState();
}

// The program paints its window a moment after showing it, later on a loaded
// machine: grabbed until its bars and menu bar are drawn, or the deadline.
// Title and left bars start black, the bottom bar ends black at the right,
// the menu bar and the tab area are light.
bool isDrawn(const QImage &shot)
{
    const auto gray = [&shot](int x, int y) { return qGray(shot.pixel(x, y)); };
    return shot.size() == QSize(1200, 750) && gray(2, 12) < 40 && gray(12, 30) < 40 && gray(1197, 737) < 60
        && gray(1000, 37) > 150 && gray(600, 400) > 150;
}

QImage drawnWindow(unsigned long window)
{
    QImage shot;
    const QDeadlineTimer deadline(answerDeadline);
    do {
        QThread::msleep(100);
        shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    } while (!isDrawn(shot) && !deadline.hasExpired());
    return shot;
}

// Whether a window of the process other than `window` is viewable: its
// splash screen, while it starts.
bool otherWindowShown(Display *display, unsigned long window, qint64 pid)
{
    bool shown = false;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
        if (children[i] == window)
            continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        shown = windowProcess(display, children[i]) == pid;
    }
    XFree(children);
    return shown;
}

// Gives the window the keyboard focus and sends it Ctrl+<key>. The program
// moves the focus itself while it starts (to its splash screen, which then
// closes and leaves the focus to the root window): the key waits until no
// other window of the process shows, and the focus is given again until the
// window has kept it for half a second.
void sendControlKey(unsigned long window, qint64 pid, KeySym key)
{
    Display *display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    const QDeadlineTimer deadline(answerDeadline);
    while (!deadline.hasExpired() && otherWindowShown(display, window, pid))
        QThread::msleep(50);
    EXPECT_FALSE(otherWindowShown(display, window, pid)) << "the splash screen never closed";
    QElapsedTimer kept;
    while (!deadline.hasExpired() && !(kept.isValid() && kept.elapsed() >= 500)) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus != window) {
            kept.invalidate();
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XSync(display, False);
        } else if (!kept.isValid()) {
            kept.start();
        }
        QThread::msleep(50);
    }
    EXPECT_TRUE(kept.isValid()) << "the window never kept the focus";
    XKeyEvent event = {};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.state = ControlMask;
    event.keycode = XKeysymToKeycode(display, key);
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent *>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent *>(&event));
    XSync(display, False);
    XCloseDisplay(display);
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(answerDeadline)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

TEST(velorinProgram, answersHelpOnlyToTheExactArgument)
{
    Installation installation;
    const struct
    {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{"--help"}, "Usage: velorin [<file.ywk>]"},
        {{"project.ywk", "--help"}, "Usage: velorin [<file.ywk>]"},
        {{"--Help"}, "Unable to load plugins"},
        {{"--help2"}, "Unable to load plugins"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome outcome = runToEnd(installation, c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.messages.split('\n').contains(c.message)) << outcome.messages.toStdString();
    }
}

// A terminal without a display (no DISPLAY, no WAYLAND_DISPLAY, no platform
// chosen): "--help" is answered before the platform starts.
TEST(velorinProgram, answersHelpWithoutADisplay)
{
    Installation installation;
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        installation.environment.remove(variable);
    const Outcome outcome = runToEnd(installation, {"--help"});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.messages.toStdString();
    EXPECT_EQ(outcome.messages.toStdString(), "Usage: velorin [<file.ywk>]\n");
}

TEST(velorinProgram, endsWithoutPlugins)
{
    Installation installation;
    installation.setPluginRoot("empty");
    QDir(installation.root.path()).mkpath("empty/plugins");
    const Outcome outcome = runToEnd(installation, {});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.messages.split('\n').contains("Unable to load plugins")) << outcome.messages.toStdString();
}

// The window is sized to 1200 x 750 unless it is already larger in both
// directions, or a project was named on the command line; it moves 30 pixels
// right and down before opening each project after the first. With nothing
// stored (a new profile) it is 1200 x 750 at (200, 200), a project named or
// not, moved left as far as the screen's right edge asks.
TEST(velorinProgram, showsTheMainWindowSizedAtStartUp)
{
    const QSize screen = screenSize();
    ASSERT_GE(screen.width(), 1200);
    ASSERT_GE(screen.height(), 950);
    const QPoint firstPlace(std::min(200, screen.width() - 1200), 200);
    const struct
    {
        const char *pluginRoot; // where the plug-in lies: beside the executable or under velorin_DIR
        QSize stored;
        QStringList arguments;
        QSize shown;
        QPoint shownAt;
    } cases[] = {
        // The stored size comes back, with or without a project to open.
        {"", {600, 400}, {}, {600, 400}, {0, 0}},
        {"velorinDir", {1300, 700}, {}, {std::min(1300, screen.width()), 700}, {0, 0}},
        {"", {1250, 800}, {}, {1250, 800}, {0, 0}},
        {"", {600, 400}, {"missing.vmq"}, {600, 400}, {0, 0}},
        {"", {600, 400}, {"missing.VMQ", "missing.ywk2"}, {600, 400}, {0, 0}},
        {"", {600, 400}, {"a.ywk", "b.vmq", "c.ywk"}, {600, 400}, {90, 90}},
        {"", {}, {"missing.vmq"}, {1200, 750}, firstPlace},
        {"", {}, {}, {1200, 750}, firstPlace},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 %2x%3 %4")
                         .arg(c.pluginRoot)
                         .arg(c.stored.width())
                         .arg(c.stored.height())
                         .arg(c.arguments.join(' '))
                         .toStdString());
        Installation installation;
        if (QString(c.pluginRoot).isEmpty()) {
            installation.addPlugin(".");
        } else {
            installation.addPlugin(c.pluginRoot);
            installation.setPluginRoot(c.pluginRoot);
        }
        if (c.stored.isValid())
            installation.storeWindow(QPoint(0, 0), c.stored);
        QProcess process;
        installation.start(process, c.arguments);
        const WindowState window = waitForMainWindow(process);
        EXPECT_TRUE(window.found) << process.readAllStandardError().toStdString();
        EXPECT_EQ(window.size, c.shown);
        EXPECT_EQ(window.position, c.shownAt);
        stop(process);
    }
}

TEST(velorinProgram, screenshotShowsTheBarsAndTheMenuBar)
{
    Installation installation;
    installation.addPlugin(".");
    installation.storeWindow(QPoint(0, 0), QSize(1200, 750));
    QProcess process;
    installation.start(process, {});
    const WindowState window = waitForMainWindow(process);
    ASSERT_TRUE(window.found);
    const QImage shot = drawnWindow(window.id);
    const auto gray = [&shot](int x, int y) { return qGray(shot.pixel(x, y)); };
    stop(process);
    ASSERT_EQ(shot.size(), QSize(1200, 750));
    shot.save(QDir(qEnvironmentVariable("VELORIN_BUILD_DIR", ".")).filePath("tests/velorin-main-window.png"));

    EXPECT_LT(gray(2, 12), 40);
    EXPECT_LT(gray(12, 30), 40);
    EXPECT_LT(gray(1197, 737), 60);
    EXPECT_GT(gray(1000, 37), 150);
    EXPECT_GT(gray(600, 400), 150);
}

TEST(velorinProgram, quitsWithCtrlQAndStoresTheWindow)
{
    Installation installation;
    installation.addPlugin(".");
    installation.storeWindow(QPoint(10, 20), QSize(1200, 750));
    QProcess process;
    installation.start(process, {});
    const WindowState window = waitForMainWindow(process);
    ASSERT_TRUE(window.found);
    ASSERT_TRUE(isDrawn(drawnWindow(window.id))) << "the window was never drawn";
    // Once the window is active (it has kept the focus), one Ctrl+Q ends the program.
    sendControlKey(window.id, process.processId(), XK_q);
    process.waitForFinished(answerDeadline);
    EXPECT_EQ(process.state(), QProcess::NotRunning) << "the program still runs after one Ctrl+Q";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    if (process.state() != QProcess::NotRunning)
        stop(process);

    const QSettings settings(installation.root.filePath("config/ostrel/Velorin.conf"), QSettings::IniFormat);
    EXPECT_EQ(settings.value("velorinMainWindow/size").toSize(), QSize(1200, 750));
    EXPECT_EQ(settings.value("velorinMainWindow/fullScreen").toBool(), false);
}

TEST(velorinProgram, tellsOfEachProjectOfTheCommandLineThatCannotBeOpened)
{
    Installation installation;
    installation.addPlugin(".");
    installation.storeWindow(QPoint(0, 0), QSize(600, 400));
    QFile garbage(installation.root.filePath("garbage.vmq"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("x7#k Q!\n <<not a project>> 42\n");
    garbage.close();
    const struct
    {
        QStringList arguments;
        int boxes;
    } cases[] = {{{"missing.vmq"}, 1}, {{"garbage.vmq"}, 1}, {{"missing.vmq", "garbage.vmq"}, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        installation.start(process, c.arguments);
        ASSERT_TRUE(waitForMainWindow(process).found);
        // A box may open a moment after the window: counted once all are up, or at the deadline.
        const QDeadlineTimer deadline(answerDeadline);
        while (titledWindows().size() < 1 + c.boxes && !deadline.hasExpired())
            QThread::msleep(100);
        EXPECT_EQ(titledWindows().size(), 1 + c.boxes) << "the window and one message box a file";
        stop(process);
    }
}

// The splash screen closes once the window is shown, before the projects of
// the command line open: it is unmapped before the message box of a project
// that cannot be opened is mapped, in the X server's order of both.
TEST(velorinProgram, closesTheSplashScreenBeforeTheCommandLineProjectsOpen)
{
    Installation installation;
    installation.addPlugin(".");
    installation.storeWindow(QPoint(0, 0), QSize(600, 400));
    Display *display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    QProcess process;
    installation.start(process, {"missing.vmq"});
    unsigned long splash = 0;
    bool splashClosed = false;
    bool boxShown = false;
    bool splashClosedFirst = false;
    const QDeadlineTimer deadline(answerDeadline);
    while (!boxShown && !deadline.hasExpired() && process.state() == QProcess::Running) {
        if (!XPending(display)) {
            QThread::msleep(20);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == UnmapNotify && event.xunmap.window == splash) {
            splashClosed = true;
        } else if (event.type == MapNotify && windowProcess(display, event.xmap.window) == process.processId()) {
            Window owner = 0;
            if (!splash && windowName(display, event.xmap.window).isEmpty()) {
                splash = event.xmap.window;
            } else if (XGetTransientForHint(display, event.xmap.window, &owner)) {
                boxShown = true;
                splashClosedFirst = splashClosed;
            }
        }
    }
    XCloseDisplay(display);
    stop(process);
    ASSERT_TRUE(splash) << "no splash screen was seen";
    ASSERT_TRUE(boxShown) << "no message box was seen";
    EXPECT_TRUE(splashClosedFirst) << "the splash screen was still shown when the project was opened";
}

// A display of the test's own: an X server with one screen of the given
// size, openbox managing its windows.
class Desktop
{
public:
    explicit Desktop(const QSize &size)
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (xvfb.isEmpty() || openbox.isEmpty()) {
            ADD_FAILURE() << "Xvfb and openbox are needed (scripts/setup.sh installs them)";
            return;
        }
        // The server picks a free display and writes its number on its output once it takes clients.
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(size.width()).arg(size.height()),
                            "-nolisten", "tcp", "-noreset"});
        const QDeadlineTimer deadline(answerDeadline);
        QByteArray number;
        while (!number.endsWith('\n') && !deadline.hasExpired() && server.state() != QProcess::NotRunning)
            if (server.waitForReadyRead(100))
                number += server.readAllStandardOutput();
        if (!number.endsWith('\n')) {
            ADD_FAILURE() << "the X server did not start";
            return;
        }
        const QString display = ":" + QString::fromLatin1(number.trimmed());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        manager.setProcessEnvironment(environment);
        manager.start(openbox, QStringList());
        // Managing once it names itself on the root window.
        while (!velorinDisplayManaged(display) && !deadline.hasExpired() && manager.state() != QProcess::NotRunning)
            QThread::msleep(50);
        if (velorinDisplayManaged(display))
            name = display;
        else
            ADD_FAILURE() << "openbox did not take the display " << display.toStdString() << ": "
                          << manager.readAllStandardError().toStdString();
    }
    ~Desktop()
    {
        for (QProcess *process : {&manager, &server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(answerDeadline)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    // The display's name once openbox manages it; empty before, or when it did not.
    QString name;

private:
    QProcess server;
    QProcess manager;
};

// The main window as the window manager holds it: its inside in the
// screen's coordinates and the frame drawn around it.
struct ManagedWindow
{
    bool found = false;
    unsigned long id = 0;
    QRect inside;
    QMargins frame;
    QRect framed() const { return inside.marginsAdded(frame); }
};

// Cardinals of a property of a window.
QList<long> cardinals(Display *display, unsigned long window, const char *property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char *value = nullptr;
    QList<long> list;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, AnyPropertyType,
                           &type, &format, &items, &remaining, &value)
            == Success
        && value && format == 32)
        for (unsigned long i = 0; i < items; ++i)
            list << reinterpret_cast<long *>(value)[i];
    if (value)
        XFree(value);
    return list;
}

// The program's main window among the windows the manager holds: titled,
// of the normal type, and no dialog of another.
ManagedWindow managedMainWindow(const QString &displayName)
{
    ManagedWindow found;
    Display *display = XOpenDisplay(displayName.toLatin1().constData());
    if (!display)
        return found;
    const long normal = long(XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False));
    for (long client : cardinals(display, DefaultRootWindow(display), "_NET_CLIENT_LIST")) {
        const auto window = static_cast<Window>(client);
        Window owner = 0;
        XWindowAttributes attributes;
        if (windowName(display, window) != "Velorin" || XGetTransientForHint(display, window, &owner)
            || !cardinals(display, window, "_NET_WM_WINDOW_TYPE").contains(normal)
            || !XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            continue;
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        found.found = true;
        found.id = window;
        found.inside = QRect(x, y, attributes.width, attributes.height);
        const QList<long> extents = cardinals(display, window, "_NET_FRAME_EXTENTS");
        if (extents.size() == 4)
            found.frame = QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
        break;
    }
    XCloseDisplay(display);
    return found;
}

// Waits until the main window, framed, meets the condition and still meets
// it half a second later; the window as it was last seen.
ManagedWindow waitForManagedWindow(const QString &displayName, QProcess &process,
                                   const std::function<bool(const ManagedWindow &)> &condition)
{
    const QDeadlineTimer deadline(answerDeadline);
    ManagedWindow window;
    QElapsedTimer held;
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        window = managedMainWindow(displayName);
        if (window.found && !window.frame.isNull() && condition(window)) {
            if (!held.isValid())
                held.start();
            else if (held.elapsed() >= 500)
                return window;
        } else {
            held.invalidate();
        }
        QThread::msleep(50);
    }
    ADD_FAILURE() << "the main window never met the condition: last seen " << window.found << " at "
                  << window.inside.x() << "," << window.inside.y() << " " << window.inside.width() << "x"
                  << window.inside.height() << ", frame " << window.frame.left() << "," << window.frame.top() << ","
                  << window.frame.right() << "," << window.frame.bottom();
    return window;
}

// Asks the manager, as a pager does, for a message about a client window.
void sendToManager(const QString &displayName, unsigned long window, const char *message, const QList<long> &data)
{
    Display *display = XOpenDisplay(displayName.toLatin1().constData());
    ASSERT_TRUE(display);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    for (int i = 0; i < data.size() && i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

// A first start under a window manager: the window with its frame lies on
// the screen whatever the screen's size, at its first size where that fits.
TEST(velorinProgramUnderAWindowManager, theFirstWindowLiesWithItsFrameOnTheScreen)
{
    for (const QSize screen : {QSize(1024, 700), QSize(1280, 1024)}) {
        SCOPED_TRACE(QString("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        Desktop desktop(screen);
        ASSERT_FALSE(desktop.name.isEmpty());
        Installation installation;
        installation.addPlugin(".");
        installation.environment.insert("DISPLAY", desktop.name);
        QProcess process;
        installation.start(process, {});
        const QRect area(QPoint(0, 0), screen);
        const ManagedWindow window = waitForManagedWindow(
            desktop.name, process, [&area](const ManagedWindow &shown) { return area.contains(shown.framed()); });
        EXPECT_TRUE(area.contains(window.framed()))
            << "frame at " << window.framed().x() << "," << window.framed().y();
        if (screen.width() >= 1200 + window.frame.left() + window.frame.right())
            EXPECT_EQ(window.inside.size(), QSize(1200, 750));
        else
            // As large as the screen takes.
            EXPECT_EQ(window.framed().size(), screen);
        stop(process);
    }
}

// The close button stores a place and a size smaller than the first: a
// restart, with or without a project named on the command line, shows the
// window so again.
TEST(velorinProgramUnderAWindowManager, aRestartAfterTheCloseButtonBringsBackASmallerWindow)
{
    Desktop desktop(QSize(1280, 1024));
    ASSERT_FALSE(desktop.name.isEmpty());
    Installation installation;
    installation.addPlugin(".");
    installation.environment.insert("DISPLAY", desktop.name);
    const QRect smaller(150, 100, 1000, 700);
    {
        QProcess process;
        installation.start(process, {});
        const ManagedWindow first =
            waitForManagedWindow(desktop.name, process, [](const ManagedWindow &shown) {
                return shown.inside.size() == QSize(1200, 750);
            });
        ASSERT_TRUE(first.found);
        // Moved and sized as the user does with the frame: static gravity, the
        // inside's place given; then closed by the close button.
        const long staticGravity = 10, xywh = 0xf << 8, fromPager = 2 << 12;
        sendToManager(desktop.name, first.id, "_NET_MOVERESIZE_WINDOW",
                      {staticGravity | xywh | fromPager, smaller.x(), smaller.y(), smaller.width(), smaller.height()});
        waitForManagedWindow(desktop.name, process,
                             [&smaller](const ManagedWindow &shown) { return shown.inside == smaller; });
        sendToManager(desktop.name, first.id, "_NET_CLOSE_WINDOW", {0, 2});
        EXPECT_TRUE(process.waitForFinished(answerDeadline)) << "the close button did not end the program";
        EXPECT_EQ(process.exitCode(), 0);
        if (process.state() != QProcess::NotRunning)
            stop(process);
    }
    const QSettings settings(installation.root.filePath("config/ostrel/Velorin.conf"), QSettings::IniFormat);
    EXPECT_EQ(settings.value("velorinMainWindow/pos").toPoint(), smaller.topLeft());
    EXPECT_EQ(settings.value("velorinMainWindow/size").toSize(), smaller.size());

    for (const QStringList &arguments : {QStringList(), QStringList("missing.vmq")}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        installation.start(process, arguments);
        const ManagedWindow window = waitForManagedWindow(
            desktop.name, process, [&smaller](const ManagedWindow &shown) { return shown.inside == smaller; });
        EXPECT_EQ(window.inside, smaller);
        stop(process);
    }
}

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
