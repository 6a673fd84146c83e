/*
 * Opens a directory by walking its path from the root, one name at a time, each step relative to
 * the descriptor reached so far, so that a name replaced behind the walk cannot divert it. Links
 * are spliced into the names still to walk rather than left to the system, which lets the owner of
 * each be checked. The owner and write bits of the last folder decide whether a readable
 * descriptor is returned; removeTree() goes down from such a descriptor in the same relative way.
 */
#include "jnxOwnFolder.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed on one path at most, as the system allows.
constexpr int mostLinks = 40;

// Lets go of *held and says why path cannot be had.
void failed(const QString &path, const QString &why, QString *reason, int *held)
{
    if (*held >= 0)
        ::close(*held);
    *held = -1;
    if (reason)
        *reason = QStringLiteral("%1 %2").arg(path, why);
}

} // namespace

int jnxOwnFolder::open(const QString &path, bool make, QString *reason)
{
    int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QList<QByteArray> left = QFile::encodeName(path).split('/');
    QString reached = QStringLiteral("/");
    const uid_t user = ::geteuid();
    if (!path.startsWith(QLatin1Char('/'))) {
        failed(path, QStringLiteral("is no absolute path"), reason, &at);
        return -1;
    }
    int links = 0;
    // The name ".." is walked like an ordinary one, so it leads to the parent of the folder really
    // reached, also after a link.
    while (at >= 0 && !left.isEmpty()) {
        const QByteArray name = left.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        const QString here = reached + (reached.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
                             + QFile::decodeName(name);
        struct stat status;
        if (::fstatat(at, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !make || ::mkdirat(at, name.constData(), 0700) != 0) {
                failed(here, qt_error_string(errno), reason, &at);
                return -1;
            }
            // Put back to be looked at again, so that a folder just made passes the same checks as
            // one found there.
            left.prepend(name);
            continue;
        }
        if (S_ISLNK(status.st_mode)) {
            if (status.st_uid != user && status.st_uid != 0) {
                failed(here, QStringLiteral("is a link of another user's"), reason, &at);
                return -1;
            }
            QByteArray target(PATH_MAX, '\0');
            const ssize_t length = ::readlinkat(at, name.constData(), target.data(), size_t(target.size()));
            // readlinkat() cuts silently and adds no terminator, so a length that fills the buffer
            // is refused as possibly cut.
            if (length <= 0 || length >= target.size() || ++links > mostLinks) {
                failed(here, QStringLiteral("is a link that leads nowhere"), reason, &at);
                return -1;
            }
            target.truncate(int(length));
            const QList<QByteArray> leadsTo = target.split('/');
            // Prepended from the last to keep their order: target "a/b" with "c" left gives a, b,
            // c.
            for (int i = leadsTo.size() - 1; i >= 0; --i)
                left.prepend(leadsTo.at(i));
            if (target.startsWith('/')) {
                ::close(at);
                at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                reached = QStringLiteral("/");
            }
            continue;
        }
        // O_NOFOLLOW fails the step when a link took the name after fstatat() looked.
        const int next = ::openat(at, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            failed(here, qt_error_string(errno), reason, &at);
            return -1;
        }
        ::close(at);
        at = next;
        reached = here;
    }
    // An O_PATH descriptor cannot list entries; "." reopens the same folder for reading without
    // walking the path again.
    const int folder = at < 0 ? -1 : ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at >= 0)
        ::close(at);
    struct stat status;
    if (folder < 0 || ::fstat(folder, &status) != 0) {
        int none = folder;
        failed(path, qt_error_string(errno), reason, &none);
        return -1;
    }
    // A folder of the user's that others may write (made under a wide umask)
    // is the program's to narrow when it is to be used.
    if (make && status.st_uid == user && (status.st_mode & 022) && ::fchmod(folder, status.st_mode & 07755) == 0)
        status.st_mode &= ~mode_t(022);
    // A folder of the user's with mode 0775 passes as 0755 when make narrowed it, and is refused
    // without make.
    if (status.st_uid != user || (status.st_mode & 022)) {
        int refused = folder;
        failed(path, status.st_uid != user ? QStringLiteral("is another user's folder")
                                           : QStringLiteral("is a folder others may write"),
               reason, &refused);
        return -1;
    }
    return folder;
}

QString jnxOwnFolder::pathOf(int fd)
{
    QByteArray path(PATH_MAX, '\0');
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), path.data(), size_t(path.size()));
    return length > 0 && length < path.size() ? QFile::decodeName(path.left(int(length))) : QString();
}

bool jnxOwnFolder::removeTree(int folder, const QByteArray &name)
{
    const int inner = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Files and links fail to open as folders and are unlinked themselves; an entry already gone
    // counts as removed.
    if (inner < 0)
        return ::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT;
    DIR *entries = ::fdopendir(inner);
    if (!entries) {
        ::close(inner);
        return false;
    }
    // Gathered first, since removing entries while readdir() runs may upset the listing.
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray entryName(entry->d_name);
        if (entryName != "." && entryName != "..")
            names << entryName;
    }
    bool removed = true;
    // The call stands before && so that one failure does not keep the other entries from being
    // tried.
    for (const QByteArray &entryName : qAsConst(names))
        removed = removeTree(::dirfd(entries), entryName) && removed;
    ::closedir(entries);
    return removed && ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0;
}
