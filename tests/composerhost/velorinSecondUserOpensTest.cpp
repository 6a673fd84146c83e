// Every kind of file the program reads into a document, as a user who shares
// folders with another user meets it (the tests run as root in CI: the user
// is nobody in a forked child, the other user the test process). The other
// user swaps a shared file for a link to the user's private file at the
// moment the reader opens it, and back before the reader checks what it
// opened: the read is refused with the reason, nothing of the private file is
// shown, and the document holds no file.
//
// The swap is driven from here: the open calls of the program's libraries
// reach this program's definitions first, which run the swap around the
// system's open of the shared name.
#ifdef _FORTIFY_SOURCE
#undef _FORTIFY_SOURCE
#endif

#include "velorinComposer.h"
#include "velorinStructuredGrid.h"
#include "velorinStructuredGridReader.h"
#include "velorinValueFunctionFile.h"

#include "MessageCapture.h"
#include "jnxComposerTestDocuments.h"
#include "velorinAsUser.h"
#include "velorinFileBytes.h"

#include <jnxComposerScene.h>
#include <jnxComposerSceneNode.h>
#include <jnxComposerSceneNodeComposite.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <ostream>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Runs around the next open of a file of that name (its last part): before
// the system opens it and after, errno kept. Caught once.
struct OpenCatch
{
    const char *name = nullptr;
    std::function<void()> before;
    std::function<void()> after;
};

OpenCatch *armed = nullptr;

template <typename Open>
int caught(const char *path, const Open &open)
{
    OpenCatch *hook = armed;
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    if (!hook || !path || std::strcmp(slash ? slash + 1 : path, hook->name) != 0)
        return open();
    armed = nullptr;
    hook->before();
    const int fd = open();
    const int error = errno;
    hook->after();
    errno = error;
    return fd;
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, unsigned int)) : 0;
}

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto system = next<int (*)(const char *, int, ...)>("open");
    return caught(path, [&] { return system(path, flags, mode); });
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto system = next<int (*)(const char *, int, ...)>("open64");
    return caught(path, [&] { return system(path, flags, mode); });
}

int openat(int folder, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto system = next<int (*)(int, const char *, int, ...)>("openat");
    return caught(path, [&] { return system(folder, path, flags, mode); });
}

int openat64(int folder, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto system = next<int (*)(int, const char *, int, ...)>("openat64");
    return caught(path, [&] { return system(folder, path, flags, mode); });
}

} // extern "C"

namespace {

QByteArray raw(qint32 value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

QByteArray raw(double value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

// A value-function file of no slice over an n x 1 grid.
QByteArray valueFunction(int n)
{
    QByteArray bytes = raw(qint32(n));
    for (int i = 0; i < n; ++i)
        bytes += raw(double(i));
    return bytes + raw(qint32(1)) + raw(7.0) + raw(qint32(0));
}

// One kind of file read into a document: the shared file's content and the
// private file's; the read gives what it shows, empty when it shows nothing,
// and shows what the read of the shared file begins with.
struct Kind
{
    const char *name;
    QByteArray shared;
    QByteArray secret;
    std::function<QString(const QString &path)> read;
    const char *shows;
};

// What a composition read shows: its nodes' titles.
QString titles(const velorinComposer &host)
{
    QStringList shown;
    for (const jnxComposerSceneNode *node : host.scene()->root()->nodes())
        shown << node->title();
    return shown.join(QLatin1Char(' '));
}

const Kind kinds[] = {
    {"composition", docWrap(docLeaf(1, "plan", "integer", {"3"})).toUtf8(),
     docWrap(docLeaf(1, "secret", "integer", {"7"})).toUtf8(),
     [](const QString &path) {
         velorinComposer host;
         const bool opened = host.open(path);
         // An open that fails holds no file for the document.
         return opened || !host.fileName().isEmpty() ? titles(host) + " as " + host.fileName() : titles(host);
     },
     "plan as /"},
    {"project", docWrap(docLeaf(1, "plan", "integer", {"3"})).toUtf8(),
     docWrap(docLeaf(1, "secret", "integer", {"7"})).toUtf8(),
     [](const QString &path) {
         velorinComposer host;
         const bool opened = bool(host.openChecked(path, {}));
         return opened || !host.fileName().isEmpty() ? titles(host) + " as " + host.fileName() : titles(host);
     },
     "plan as /"},
    {"value function", valueFunction(2), valueFunction(3),
     [](const QString &path) {
         velorinValueFunctionFile file;
         return file.readHeader(path) ? QStringLiteral("%1 points").arg(file.nx()) : QString();
     },
     "2 points"},
    {"grid description", "plan 0 1 2\n", "secret 0 1 3\n",
     [](const QString &path) {
         velorinStructuredGrid grid;
         velorinStructuredGridReader reader;
         reader.setStructuredGrid(&grid);
         return reader.read(path) ? QStringLiteral("%1 points").arg(grid.totalNumberOfPoints()) : QString();
     },
     "2 points"},
};

class SecondUserOpens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user.isValid()) << user.failure().toStdString();
        const QDir here(user.path());
        ASSERT_TRUE(here.mkdir("home") && here.mkdir("team") && here.mkdir("sticky"));
        ASSERT_EQ(::chmod(QFile::encodeName(user.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(user.filePath("home")).constData(), 0700), 0);
        // A team folder of the other user's group, and a sticky one all may write.
        ASSERT_EQ(::chmod(QFile::encodeName(user.filePath("team")).constData(), 02775), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(user.filePath("sticky")).constData(), 01777), 0);
        if (::getuid() == 0) {
            other = user.userId() - 1;
            ASSERT_EQ(::chown(QFile::encodeName(user.filePath("home")).constData(), user.userId(), user.groupId()), 0);
            ASSERT_EQ(::chown(QFile::encodeName(user.filePath("team")).constData(), other, other), 0);
        }
    }

    // A file of owner's with that mode.
    bool file(const QString &path, const QByteArray &bytes, uid_t owner, gid_t group, mode_t mode) const
    {
        return velorinWriteBytes(path, bytes) && ::chmod(QFile::encodeName(path).constData(), mode) == 0
               && (::getuid() != 0 || ::chown(QFile::encodeName(path).constData(), owner, group) == 0);
    }

    velorinAsUser user;
    uid_t other = 0;
};

TEST_F(SecondUserOpens, AFileSwappedForALinkWhileItIsOpenedIsRefused)
{
    const char *const folders[] = {"team", "sticky"};
    int row = 0;
    for (const Kind &kind : kinds) {
        for (const char *folder : folders) {
            SCOPED_TRACE(std::string(kind.name) + " in the " + folder + " folder");
            ++row;
            const QString name = QStringLiteral("plan%1.vmq").arg(row);
            const QString path = user.filePath(QStringLiteral("%1/%2").arg(QLatin1String(folder), name));
            const QString secret = user.filePath(QStringLiteral("home/secret%1.vmq").arg(row));
            const QString kept = path + QStringLiteral(".kept");
            const QString link = path + QStringLiteral(".link");
            ASSERT_TRUE(file(path, kind.shared, other, other, 0644));
            ASSERT_TRUE(file(secret, kind.secret, user.userId(), user.groupId(), 0600));
            // The other user's link to the private file, and a second name
            // of the shared file that puts it back as it was.
            ASSERT_TRUE(QFile::link(secret, link));
            ASSERT_TRUE(::getuid() != 0 || ::lchown(QFile::encodeName(link).constData(), other, other) == 0);
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()), 0);
            struct stat before;
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

            bool swapped = false;
            const QString failures = user.runSteps(
                [&](const std::function<bool()> &step) {
                    velorinFindings found;
                    const QByteArray caughtName = name.toUtf8();
                    bool answered = true;
                    OpenCatch swap;
                    swap.name = caughtName.constData();
                    swap.before = [&] { answered = step() && answered; };
                    swap.after = [&] { answered = step() && answered; };
                    armed = &swap;
                    QString shown, told;
                    {
                        MessageCapture capture;
                        shown = kind.read(path);
                        told = MessageCapture::messages().join(QLatin1Char('\n'));
                    }
                    found.expect(!armed, "the file was never opened");
                    armed = nullptr;
                    found.expect(answered, "the other user did not answer");
                    found.expect(shown.isEmpty(), "shown: " + shown);
                    found.expect(told.contains(path + QStringLiteral(": a link was put in its place")),
                                 "told: " + told);
                    // Read again, left alone, the shared file is what is shown.
                    const QString again = kind.read(path);
                    found.expect(again.startsWith(QLatin1String(kind.shows)), "shown when read again: " + again);
                    return found.lines;
                },
                [&](int step) {
                    const QByteArray from = QFile::encodeName(step == 0 ? link : kept);
                    swapped = ::rename(from.constData(), QFile::encodeName(path).constData()) == 0 || swapped;
                });
            EXPECT_EQ(failures, QString());
            EXPECT_TRUE(swapped);
            struct stat after;
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
            EXPECT_TRUE(S_ISREG(after.st_mode) && after.st_ino == before.st_ino) << "the shared file was not put back";
            EXPECT_TRUE(velorinBytesOf(secret) == kind.secret);
        }
    }
}

} // namespace
