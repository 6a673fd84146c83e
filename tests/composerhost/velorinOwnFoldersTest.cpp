// The program's own folders, as a user who shares folders with another user
// meets them (the tests run as root in CI: the user is nobody in a forked
// child, the other user a third account whose links the test process
// plants): the records folder and the work folder lose nothing the program
// did not record; a save killed at any point leaves only what the next save
// removes; a refused open leaves the composition as it was; an own file
// whose access list stays behind keeps its group's bits no wider.
#include "velorinComposer.h"
#include "velorinWorkFiles.h"

#include "jnxComposerTestDocuments.h"
#include "velorinAccessList.h"
#include "velorinAsUser.h"
#include "velorinFileBytes.h"

#include <jnxWholeFile.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <ctime>
#include <functional>
#include <ostream>
#include <utility>

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The call of the system a forked save is killed at: its name and how many
// calls of it to let through first. Unset in the test process itself.
struct KillPoint
{
    const char *call = nullptr;
    int passing = 0;
};

KillPoint killPoint;

// Ends the process, as a kill does, at the call named when its turn comes.
void reached(const char *call)
{
    if (killPoint.call && std::strcmp(killPoint.call, call) == 0 && killPoint.passing-- == 0)
        ::kill(::getpid(), SIGKILL);
}

template <typename Call>
Call systemCall(const char *name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// The system's calls through which a save holds, marks, records, gives
// access to, syncs and names its temporary file, each a point a save may be
// killed at.
extern "C" {
int flock(int fd, int operation)
{
    reached("flock");
    static const auto call = systemCall<int (*)(int, int)>("flock");
    return call(fd, operation);
}

int fsetxattr(int fd, const char *name, const void *value, size_t size, int flags)
{
    reached("fsetxattr");
    static const auto call = systemCall<int (*)(int, const char *, const void *, size_t, int)>("fsetxattr");
    return call(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char *name)
{
    reached("fremovexattr");
    static const auto call = systemCall<int (*)(int, const char *)>("fremovexattr");
    return call(fd, name);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    reached("fchown");
    static const auto call = systemCall<int (*)(int, uid_t, gid_t)>("fchown");
    return call(fd, owner, group);
}

int fchmod(int fd, mode_t mode)
{
    reached("fchmod");
    static const auto call = systemCall<int (*)(int, mode_t)>("fchmod");
    return call(fd, mode);
}

int fsync(int fd)
{
    reached("fsync");
    static const auto call = systemCall<int (*)(int)>("fsync");
    return call(fd);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    reached("linkat");
    static const auto call = systemCall<int (*)(int, const char *, int, const char *, int)>("linkat");
    return call(fromFolder, from, toFolder, to, flags);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    reached("renameat");
    static const auto call = systemCall<int (*)(int, const char *, int, const char *)>("renameat");
    return call(fromFolder, from, toFolder, to);
}
}

namespace {

// Where the program's location of kind lies below the folder its variable
// names (the program's organisation and name).
QString belowVariable(QStandardPaths::StandardLocation kind, const char *variable)
{
    const QByteArray earlier = qgetenv(variable);
    const bool was = qEnvironmentVariableIsSet(variable);
    qputenv(variable, "/probe");
    const QString location = QStandardPaths::writableLocation(kind);
    if (was)
        qputenv(variable, earlier);
    else
        qunsetenv(variable);
    return location.mid(QStringLiteral("/probe/").size());
}

// The names in folder, hidden ones included, sorted.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// How a forked process ended: 'k' killed, 'd' done, 'f' failed, 't' not
// ended within two minutes (then killed).
char ended(pid_t pid)
{
    const std::time_t deadline = std::time(nullptr) + 120;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::time(nullptr) > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return 't';
        }
        ::usleep(2000);
    }
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGKILL ? 'k' : 's';
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 'd' : 'f';
}

class OwnFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::getuid() != 0)
            GTEST_SKIP() << "a second user's links need the test to run as root";
        ASSERT_TRUE(user.isValid()) << user.failure().toStdString();
        other = user.userId() - 1;
        const QDir here(user.path());
        ASSERT_TRUE(here.mkdir("home") && here.mkdir("sticky"));
        ASSERT_EQ(::chmod(QFile::encodeName(user.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(user.filePath("home")).constData(), user.userId(), user.groupId()), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(user.filePath("home")).constData(), 0700), 0);
        // A folder everybody may write, and the system's kind: sticky, root's.
        ASSERT_EQ(::chmod(QFile::encodeName(user.filePath("sticky")).constData(), 01777), 0);
    }

    // A folder of the user's, made with the folders before it in the user's.
    bool usersFolder(const QString &path) const
    {
        if (!QDir().mkpath(path))
            return false;
        for (QString folder = path; folder.startsWith(user.path() + "/"); folder = QFileInfo(folder).path()) {
            if (::chown(QFile::encodeName(folder).constData(), user.userId(), user.groupId()) != 0)
                return false;
        }
        return true;
    }

    // A file of the user's.
    bool usersFile(const QString &path, const QByteArray &bytes) const
    {
        return velorinWriteBytes(path, bytes)
               && ::chown(QFile::encodeName(path).constData(), user.userId(), user.groupId()) == 0;
    }

    // As the other user, in the sticky folder: the folders of below but the
    // last, and the last a link to target.
    bool plantLink(const QString &below, const QString &target) const
    {
        QString at = user.filePath("sticky");
        const QStringList parts = below.split(QLatin1Char('/'));
        for (int i = 0; i < parts.size(); ++i) {
            at += QLatin1Char('/') + parts.at(i);
            const bool made = i + 1 < parts.size() ? QDir().mkdir(at) : QFile::link(target, at);
            if (!made || ::lchown(QFile::encodeName(at).constData(), other, other) != 0)
                return false;
        }
        return true;
    }

    velorinAsUser user;
    uid_t other = 0;
};

} // namespace

// What the user keeps in the program's records folder is theirs: a note, a
// file of a record's shape and name that the program did not write; a save
// removes none of them. With the user's data folder in a shared sticky
// folder where the other user made the program's folder a link to one of
// the user's, a save removes nothing there either, and still saves. A
// records folder of the user's that the group may write (a wide umask) is
// closed to it.
TEST_F(OwnFolders, TheRecordsFolderLosesNothingTheProgramDidNotRecord)
{
    const QString below = belowVariable(QStandardPaths::AppLocalDataLocation, "XDG_DATA_HOME");
    ASSERT_FALSE(below.isEmpty());
    const QString project = user.filePath("home/project");
    const QStringList kept = {"803-1a2b", "notes.txt", "plan.vmq"};
    const struct
    {
        const char *name;
        // The data folder; empty: the user's own.
        QString data;
        QString records;
        mode_t mode;
    } cases[] = {
        {"the user's own data folder", QString(), user.filePath("data/") + below + "/temporaries", 0700},
        {"a link the other user planted", user.filePath("sticky"), project + "/temporaries", 0700},
        {"a records folder the group may write", user.filePath("home/wide"),
         user.filePath("home/wide/") + below + "/temporaries", 0770},
    };
    ASSERT_TRUE(plantLink(below, project));
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++row;
        ASSERT_TRUE(usersFolder(c.records));
        ASSERT_EQ(::chmod(QFile::encodeName(c.records).constData(), c.mode), 0);
        for (const QString &name : kept)
            ASSERT_TRUE(usersFile(QDir(c.records).filePath(name), "1 2 3 4 5 6 - -\n"));
        const QString saved = user.filePath(QStringLiteral("home/saved%1.vmq").arg(row));
        const QString failures = user.run([&] {
            velorinFindings found;
            if (!c.data.isEmpty())
                ::setenv("XDG_DATA_HOME", QFile::encodeName(c.data).constData(), 1);
            for (const QByteArray &bytes : {QByteArray("first\n"), QByteArray("second\n")}) {
                QString reason;
                found.expect(jnxWholeFile::save(saved, bytes, &reason), "not saved: " + reason);
            }
            return found.lines;
        });
        EXPECT_EQ(failures, QString());
        EXPECT_EQ(velorinBytesOf(saved), QByteArray("second\n"));
        for (const QString &name : kept)
            EXPECT_TRUE(QFileInfo::exists(QDir(c.records).filePath(name))) << name.toStdString() << " was removed";
        struct stat records;
        ASSERT_EQ(::stat(QFile::encodeName(c.records).constData(), &records), 0);
        EXPECT_EQ(records.st_mode & 022, mode_t(0)) << "others may write the records folder";
    }
}

// The work folder: a folder of the work folder's name shape without the
// held file that recorded it stays, in the program's own cache folder and,
// with the cache folder in a shared sticky folder where the other user made
// the program's folder a link to one of the user's, there too; the run is
// then refused with a message naming the folder. A work folder its program
// left when it was killed goes with its record.
TEST_F(OwnFolders, TheWorkFolderLosesNothingWithoutItsRecord)
{
    const QString below = belowVariable(QStandardPaths::CacheLocation, "XDG_CACHE_HOME");
    ASSERT_FALSE(below.isEmpty());
    const QString ownCache = user.filePath("home/cache");
    const QString linkedTo = user.filePath("home/elsewhere");
    const QStringList lookAlikes = {"run-2024Q1.files", "run-ABCDEF.files"};
    for (const QString &work : {ownCache + "/" + below + "/work", linkedTo + "/work"}) {
        for (const QString &name : lookAlikes) {
            ASSERT_TRUE(usersFolder(work + "/" + name));
            ASSERT_TRUE(usersFile(work + "/" + name + "/prices.txt", "the user's\n"));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0700), 0);
    }
    ASSERT_TRUE(plantLink(below, linkedTo));

    // A program killed while it held its work folder, then another.
    const QString ownWork = ownCache + "/" + below + "/work";
    QString failures = user.run([&] {
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(ownCache).constData(), 1);
        const QString path = velorinWorkFiles::path("spot.txt");
        if (!velorinWorkFiles::refusal().isEmpty() || !velorinWriteBytes(path, "spot\n"))
            return "no work file: " + velorinWorkFiles::refusal();
        ::_exit(0);
    });
    EXPECT_EQ(failures, QString());
    const QStringList left = namesIn(ownWork);
    EXPECT_EQ(left.size(), lookAlikes.size() + 2) << left.join(' ').toStdString();
    failures = user.run([&] {
        velorinFindings found;
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(ownCache).constData(), 1);
        const QString path = velorinWorkFiles::path("spot.txt");
        found.expect(velorinWorkFiles::refusal().isEmpty(), "refused: " + velorinWorkFiles::refusal());
        found.expect(velorinWriteBytes(path, "spot\n"), "not written: " + path);
        found.expect(!QFileInfo(path).absolutePath().contains("/elsewhere"), "written elsewhere: " + path);
        return found.lines;
    });
    EXPECT_EQ(failures, QString());
    const QStringList after = namesIn(ownWork);
    for (const QString &name : lookAlikes)
        EXPECT_TRUE(after.contains(name)) << name.toStdString() << " was removed from the program's own folder";
    for (const QString &name : left.filter(QRegularExpression("^run-......(\\.files)?$"))) {
        if (!lookAlikes.contains(name))
            EXPECT_FALSE(after.contains(name)) << name.toStdString() << " the killed program left stays";
    }

    // Through the other user's link.
    failures = user.run([&] {
        velorinFindings found;
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(user.filePath("sticky")).constData(), 1);
        velorinWorkFiles::path("spot.txt");
        const QString told = velorinWorkFiles::refusal();
        found.expect(told.contains(QDir::toNativeSeparators(user.filePath("sticky/") + below)),
                     "the refusal names no folder: " + told);
        return found.lines;
    });
    EXPECT_EQ(failures, QString());
    for (const QString &name : lookAlikes)
        EXPECT_EQ(velorinBytesOf(linkedTo + "/work/" + name + "/prices.txt"), QByteArray("the user's\n"));
    EXPECT_EQ(namesIn(linkedTo + "/work"), lookAlikes);
}

// A save written in place (the user may write the file, not its folder)
// stages the new content and a copy of the earlier one in the program's
// data folder: with the data folder in a shared sticky folder where the
// other user made the program's folder a link to a folder of theirs, no
// copy of the user's file goes there, even when the save is killed.
TEST_F(OwnFolders, AStagedCopyGoesToNoFolderReachedThroughAnotherUsersLink)
{
    const QString below = belowVariable(QStandardPaths::AppLocalDataLocation, "XDG_DATA_HOME");
    ASSERT_FALSE(below.isEmpty());
    const QString theirs = user.filePath("theirs");
    ASSERT_TRUE(QDir().mkdir(theirs));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), other, other), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0777), 0);
    ASSERT_TRUE(plantLink(below, theirs));
    // The user's file in a folder of root's.
    const QString locked = user.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0755), 0);
    const QString target = locked + "/plan.vmq";
    ASSERT_TRUE(usersFile(target, "the user's plan\n"));

    for (const KillPoint &point : {KillPoint{"fsync", 0}, KillPoint{}}) {
        SCOPED_TRACE(point.call ? "killed at fsync" : "saved");
        const QString failures = user.run([&] {
            ::setenv("XDG_DATA_HOME", QFile::encodeName(user.filePath("sticky")).constData(), 1);
            killPoint = point;
            QString reason;
            const bool saved = jnxWholeFile::save(target, "the new plan\n", &reason);
            // Killed, the child says nothing.
            if (point.call)
                return QStringLiteral("not killed at ") + point.call;
            return saved ? QString() : "not saved: " + reason;
        });
        EXPECT_EQ(failures, QString());
        EXPECT_EQ(namesIn(theirs), QStringList());
    }
    EXPECT_EQ(velorinBytesOf(target), QByteArray("the new plan\n"));
}

// A save killed at each call that holds, marks, records, gives access to,
// syncs or names its temporary file leaves the user's file whole, earlier
// or new, and the next save of that name leaves only the file and what the
// user keeps beside it.
TEST(KilledSaves, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir here(dir.path());
    ASSERT_TRUE(here.mkpath("data"));
    const QString usersOwn = ".plan.vmq.save-mine";
    const QByteArray earlier("earlier content\n"), later("later content\n");
    QString target;
    // A save of target in a forked process, killed at point when given.
    const auto save = [&](const KillPoint &point, const QByteArray &bytes) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_DATA_HOME", QFile::encodeName(here.filePath("data")).constData(), 1);
            killPoint = point;
            const bool saved = jnxWholeFile::save(target, bytes, nullptr);
            ::_exit(saved ? 0 : 1);
        }
        return pid < 0 ? 'n' : ended(pid);
    };
    int kills = 0;
    for (const char *call : {"flock", "fsetxattr", "linkat", "fchown", "fremovexattr", "fchmod", "fsync", "renameat"}) {
        for (int passing = 0; passing < 8; ++passing) {
            SCOPED_TRACE(std::string(call) + " after " + std::to_string(passing));
            // A folder of each point's own.
            const QString folder = here.filePath(QStringLiteral("%1-%2").arg(QLatin1String(call)).arg(passing));
            ASSERT_TRUE(here.mkpath(folder));
            target = folder + "/plan.vmq";
            ASSERT_TRUE(velorinWriteBytes(folder + "/" + usersOwn, "the user's\n"));
            ASSERT_TRUE(velorinWriteBytes(target, earlier));
            const char killed = save({call, passing}, later);
            if (killed == 'd')
                break;
            ASSERT_EQ(killed, 'k');
            ++kills;
            const QByteArray held = velorinBytesOf(target);
            EXPECT_TRUE(held == earlier || held == later) << held.toStdString();
            ASSERT_EQ(save({}, later), 'd');
            EXPECT_EQ(velorinBytesOf(target), later);
            EXPECT_EQ(namesIn(folder), QStringList({usersOwn, "plan.vmq"}));
        }
    }
    // Every call but the file system's optional ones was met.
    EXPECT_GE(kills, 6);
}

// A file open() refuses (it does not read; another file took its name while
// it was read) leaves the composition and its name as they were: save()
// writes the earlier composition, never the refused file's.
TEST(RefusedOpen, LeavesTheCompositionAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString opened = dir.filePath("opened.jnx"), refused = dir.filePath("refused.jnx");
    const QByteArray other = docWrap(docLeaf(1, "other", "integer", {"7"})).toUtf8();
    const QByteArray unknown =
        docWrap(docLeaf(1, "other", "integer", {"7"}) + docLeaf(2, "odd", "noSuchKind")).toUtf8();
    const struct
    {
        const char *name;
        QByteArray bytes;
        // Another file takes the name once it has been read.
        bool swapped;
    } cases[] = {
        {"a file that does not read", unknown, false},
        {"a file replaced while it was read", other, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        velorinComposer host;
        bool swap = false;
        host.setAside([&](const QString &, const std::function<bool(const std::atomic<bool> &)> &work,
                          const std::atomic<int> *) {
            const std::atomic<bool> stop{false};
            const bool done = work(stop);
            if (std::exchange(swap, false)) {
                const QString replacement = dir.filePath("replacement.jnx");
                if (!writeFile(replacement, other) || !QFile::remove(refused) || !QFile::rename(replacement, refused))
                    ADD_FAILURE() << "the file was not replaced";
            }
            return done;
        });
        ASSERT_TRUE(writeFile(opened, docWrap(docLeaf(1, "count", "integer", {"3"})).toUtf8()));
        ASSERT_TRUE(host.open(opened));
        ASSERT_TRUE(host.save());
        const QByteArray saved = velorinBytesOf(opened);
        ASSERT_TRUE(writeFile(refused, c.bytes));
        swap = c.swapped;
        EXPECT_FALSE(host.open(refused));
        EXPECT_EQ(host.fileName(), opened);
        ASSERT_TRUE(host.save());
        EXPECT_EQ(velorinBytesOf(opened), saved);
        EXPECT_EQ(velorinBytesOf(refused), c.swapped ? other : c.bytes);
    }
}

// An own file whose access control list the save does not take over (its
// owner may not read the file) keeps, for its group, what the list's entry
// for the group gave it, never the list's mask.
TEST_F(OwnFolders, AnOwnFileWhoseListStaysBehindKeepsItsGroupsBits)
{
    const QString path = user.filePath("home/listed.vmq");
    ASSERT_TRUE(usersFile(path, "earlier\n"));
    constexpr quint32 none = 0xffffffff;
    // Owner -w-, another user rw-, the group r--, mask rw-, others ---.
    const QByteArray list = velorinAccessList({{0x01, 2, none}, {0x02, 6, quint32(other)}, {0x04, 4, none},
                                        {0x10, 6, none}, {0x20, 0, none}});
    if (::setxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", list.constData(),
                   size_t(list.size()), 0)
        != 0)
        GTEST_SKIP() << "the file system takes no access control list: " << std::strerror(errno);
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_EQ(before.st_mode & 0777, mode_t(0260));
    const QString failures = user.run([&] {
        QString reason;
        return jnxWholeFile::save(path, "later\n", &reason) ? QString() : "not saved: " + reason;
    });
    EXPECT_EQ(failures, QString());
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the file was not replaced";
    EXPECT_EQ(after.st_mode & 070, mode_t(040));
    EXPECT_EQ(after.st_mode & 0707, mode_t(0200));
}
