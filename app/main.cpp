#include "jnxPluginManager.h"
#include "velorinMainWindow.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QSplashScreen>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <clocale>
#include <cstring>

namespace {
// Loads the plug-ins of a directory; true when some plug-in is loaded.
bool loadPlugins(const QString &directory)
{
    jnxPluginManager::instance()->setPath(directory);
    jnxPluginManager::instance()->initialize();
    return !jnxPluginManager::instance()->plugins().isEmpty();
}

// True when an argument is exactly "--help".
bool asksForHelp(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return true;
    }
    return false;
}

// Makes the window's native window and backing store, and touches the
// store's memory: the first paint then finds its pages mapped, where mapping
// them is slow (some virtual machines take tens of milliseconds for a
// window's worth).
void prepareBackingStore(QWidget *window)
{
    window->winId();
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    store->resize(window->size());
    QPaintDevice *device = store->paintDevice();
    if (device && device->devType() == QInternal::Image)
        static_cast<QImage *>(device)->fill(window->palette().color(QPalette::Window));
}

// Project files named on the command line: ".ywk", and ".vmq", the extension
// the save dialog writes.
bool isProjectArgument(const QString &argument)
{
    return argument.endsWith(".ywk") || argument.endsWith(".vmq");
}
}

int main(int argc, char **argv)
{
    // Answered before the application object exists: the usage line needs no
    // display, and a terminal without one would abort in the platform start.
    if (asksForHelp(argc, argv)) {
        qDebug("Usage: velorin [<file.ywk>]");
        return 1;
    }

    QApplication application(argc, argv);
    // The application object sets the locale from the environment; numbers
    // are printed and parsed with a decimal point everywhere.
    setlocale(LC_NUMERIC, "C");

    QCoreApplication::setApplicationName("Velorin");
    QCoreApplication::setApplicationVersion("1.0.0");
    QCoreApplication::setOrganizationName("ostrel");
    QCoreApplication::setOrganizationDomain("ostrel.example");

    QSplashScreen splash; // an empty image, no window flags
    splash.setPixmap(QPixmap(":velorin/icons/velorin.png"));
    splash.show();
    splash.showMessage(QObject::tr("Loading plugins..."), Qt::AlignBottom | Qt::AlignHCenter, Qt::white);

    jnxPluginManager::instance()->initialize();
    if (!loadPlugins(QCoreApplication::applicationDirPath() + "/../plugins")
        && !loadPlugins(qEnvironmentVariable("velorin_DIR") + "/plugins")) {
        qDebug("Unable to load plugins");
        return 1;
    }

    // Lives until the process ends.
    auto *window = new velorinMainWindow;
    prepareBackingStore(window);
    QThread::sleep(1);

    QStringList projects;
    for (const QString &argument : application.arguments()) {
        if (isProjectArgument(argument))
            projects << argument;
    }
    // Placed and sized as stored (1200 x 750 on a first start), within the
    // screen's available area, frame included.
    window->show();
    window->raise();
    // Waits until the window is exposed (a second at most): its first paint
    // is done by then.
    splash.finish(window);

    // The projects open from the event loop: the first paint and an open's
    // start are not one long slice of the window's thread.
    QTimer::singleShot(0, window, [window, projects] {
        int k = 0;
        for (const QString &project : projects) {
            window->show();
            window->raise();
            window->move(window->pos() + QPoint(30 * k, 30 * k));
            window->openProject(project);
            ++k;
        }
    });

    const int result = application.exec();
    jnxPluginManager::instance()->uninitialize();
    return result;
}
