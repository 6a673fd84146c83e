// The recent files menu: the list shown at once, stored in order off the
// window thread, read back by a menu made anew.
#include "jnxRecentFilesMenu.h"
#include "jnxSettingsWriter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const char *const storedKey = "jnxRecentFilesMenu/recentFiles";

// The settings without a list stored by an earlier test.
void clearStoredList()
{
    jnxSettingsWriter::flush();
    QSettings().remove(storedKey);
}

QString file(const QString &name)
{
    return QStringLiteral("/projects/%1.vmq").arg(name);
}

QStringList files(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << file(QLatin1String(name));
    return list;
}

// The paths the menu's entries name, top to bottom.
QStringList entryPaths(const QMenu &menu)
{
    QStringList paths;
    for (const QAction *action : menu.actions())
        paths << action->toolTip();
    return paths;
}

// The settings file locked as another writer of it locks it, until
// release() or, at the latest, until a deadline: a store that waits for the
// lock then goes on, and expired() tells it waited that long.
class HeldSettingsLock
{
public:
    HeldSettingsLock() : lock(QSettings().fileName() + QStringLiteral(".lock"))
    {
        QDir().mkpath(QFileInfo(QSettings().fileName()).absolutePath());
        held = lock.lock();
        watchdog = std::thread([this] {
            std::unique_lock<std::mutex> locker(mutex);
            expiredFlag = !released.wait_for(locker, std::chrono::seconds(10), [this] { return releasedFlag; });
            lock.unlock();
        });
    }
    ~HeldSettingsLock() { release(); }

    bool isHeld() const { return held; }
    void release()
    {
        if (!watchdog.joinable())
            return;
        {
            std::lock_guard<std::mutex> locker(mutex);
            releasedFlag = true;
        }
        released.notify_all();
        watchdog.join();
    }
    // Valid after release().
    bool expired() const { return expiredFlag; }

private:
    QLockFile lock;
    bool held = false;
    std::mutex mutex;
    std::condition_variable released;
    bool releasedFlag = false;
    bool expiredFlag = false;
    std::thread watchdog;
};

TEST(jnxRecentFilesMenu, manyQuickAddsStoreTheLastListInOrderAndANewMenuReadsItBack)
{
    clearStoredList();
    const QStringList expected = files({"f20", "f24", "f23", "f22", "f21", "f19", "f18", "f17", "f16", "f15"});
    {
        jnxRecentFilesMenu menu(QStringLiteral("Open recent..."));
        EXPECT_TRUE(menu.recentFiles().isEmpty());
        EXPECT_FALSE(menu.isEnabled());
        for (int i = 0; i < 25; ++i)
            menu.addRecentFile(file(QStringLiteral("f%1").arg(i)));
        menu.addRecentFile(file(QStringLiteral("f20")));
        EXPECT_EQ(menu.recentFiles(), expected) << "the menu's list at once";
        EXPECT_EQ(entryPaths(menu), expected);
        EXPECT_TRUE(menu.isEnabled());

        const jnxRecentFilesMenu other(QStringLiteral("Open recent..."));
        EXPECT_EQ(other.recentFiles(), expected) << "a menu made beside it";
        EXPECT_EQ(entryPaths(other), expected);
    }
    // Gone, the menu has stored its list under its key and in its form.
    EXPECT_EQ(QSettings().value(storedKey).toStringList(), expected);
    const jnxRecentFilesMenu later(QStringLiteral("Open recent..."));
    EXPECT_EQ(later.recentFiles(), expected);
    clearStoredList();
}

TEST(jnxRecentFilesMenu, addingAFileDoesNotWaitForTheSettingsFile)
{
    clearStoredList();
    jnxRecentFilesMenu menu(QStringLiteral("Open recent..."));
    HeldSettingsLock lock;
    ASSERT_TRUE(lock.isHeld());
    menu.addRecentFile(file(QStringLiteral("a")));
    menu.addRecentFile(file(QStringLiteral("b")));
    lock.release();
    EXPECT_FALSE(lock.expired()) << "the window thread waited for the settings file";
    EXPECT_EQ(menu.recentFiles(), files({"b", "a"}));
    jnxSettingsWriter::flush();
    EXPECT_EQ(QSettings().value(storedKey).toStringList(), files({"b", "a"})) << "stored once the file is free";
    clearStoredList();
}

} // namespace
