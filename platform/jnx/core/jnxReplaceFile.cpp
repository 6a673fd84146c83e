#include "jnxReplaceFile.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The access control list of a file, as the system stores it.
const char accessList[] = "system.posix_acl_access";

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open file fd is still the one linked at name in folder.
bool stillNamed(int fd, int folder, const QByteArray &name)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0
           && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(open, named);
}

// The names of the extended attributes of the open file fd.
QList<QByteArray> attributes(int fd)
{
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    QByteArray names(size > 0 ? int(size) : 0, '\0');
    const ssize_t listed = size > 0 ? ::flistxattr(fd, names.data(), size_t(names.size())) : 0;
    QList<QByteArray> all;
    for (const QByteArray &name : names.left(listed > 0 ? int(listed) : 0).split('\0')) {
        if (!name.isEmpty())
            all << name;
    }
    return all;
}

// The value of the attribute name of the open file fd; false when it has none.
bool attribute(int fd, const QByteArray &name, QByteArray *value)
{
    const ssize_t length = ::fgetxattr(fd, name.constData(), nullptr, 0);
    if (length < 0)
        return false;
    value->resize(int(length));
    return ::fgetxattr(fd, name.constData(), value->data(), size_t(value->size())) == length;
}

// The permissions the owning group has under the access control list
// stored as value (its own entry limited by the mask); -1 when it holds none.
int groupUnderList(const QByteArray &value)
{
    constexpr int header = 4, entry = 8;
    constexpr quint16 groupObject = 0x04, mask = 0x10;
    int group = -1, limit = 7;
    for (int at = header; at + entry <= value.size(); at += entry) {
        const auto byte = [&value, at](int i) { return quint16(quint8(value.at(at + i))); };
        const quint16 tag = quint16(byte(0) | byte(1) << 8);
        const int permissions = int(byte(2) | byte(3) << 8) & 7;
        if (tag == groupObject)
            group = permissions;
        else if (tag == mask)
            limit = permissions;
    }
    return group < 0 ? -1 : group & limit;
}

} // namespace

int jnxReplaceFile::create(int folder, const QString &prefix, mode_t mode, QByteArray *name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray start = prefix.toLocal8Bit();
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = start;
        // The system's generator: a forked process draws names of its own.
        for (int i = 0; i < 6; ++i)
            candidate += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
        const int fd =
            ::openat(folder, candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // Held while it is open: a sweep of abandoned files passes it by.
        // One swept between its creation and its lock is made anew.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, folder, candidate)) {
            *name = candidate;
            return fd;
        }
        removeIfStill(fd, folder, candidate);
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

QString jnxReplaceFile::temporaryPrefix(const QString &name, const QString &kind)
{
    // Dot, name, dot, kind and six characters within the longest name.
    const QByteArray after = QFile::encodeName(QLatin1Char('.') + kind);
    QByteArray encoded = QFile::encodeName(name);
    const int room = NAME_MAX - 1 - after.size() - 6;
    if (encoded.size() > room) {
        encoded.truncate(room);
        // Never half a character.
        while (!encoded.isEmpty() && (quint8(encoded.back()) & 0xC0) == 0x80)
            encoded.chop(1);
        if (!encoded.isEmpty() && quint8(encoded.back()) >= 0xC0)
            encoded.chop(1);
    }
    return QLatin1Char('.') + QFile::decodeName(encoded + after);
}

void jnxReplaceFile::removeAbandoned(int folder, const QString &name)
{
    const QList<QByteArray> prefixes{QFile::encodeName(temporaryPrefix(name, QLatin1String(saveKind))),
                                     QFile::encodeName(temporaryPrefix(name, QLatin1String(runKind)))};
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR *entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    QList<QByteArray> abandoned;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray candidate(entry->d_name);
        struct stat status;
        const bool temporary = std::any_of(prefixes.cbegin(), prefixes.cend(), [&candidate](const QByteArray &prefix) {
            return candidate.size() == prefix.size() + 6 && candidate.startsWith(prefix);
        });
        if (temporary && ::fstatat(folder, candidate.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            abandoned << candidate;
    }
    ::closedir(entries);
    for (const QByteArray &candidate : qAsConst(abandoned))
        removeIfAbandoned(folder, candidate);
}

bool jnxReplaceFile::keptByFolder(int folder, const struct stat &status)
{
    struct stat folderStatus;
    const uid_t user = ::geteuid();
    return user != 0 && status.st_uid != user && ::fstat(folder, &folderStatus) == 0
           && (folderStatus.st_mode & S_ISVTX) && folderStatus.st_uid != user;
}

bool jnxReplaceFile::removeIfAbandoned(int folder, const QByteArray &name)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status;
    // Removed under the lock, and only the file that was locked.
    const bool removed = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
                         && stillNamed(fd, folder, name) && ::unlinkat(folder, name.constData(), 0) == 0;
    ::close(fd);
    return removed;
}

bool jnxReplaceFile::takeOver(int fd, int folder, const QByteArray &earlier, const struct stat &status,
                              QString *reason, QStringList *untaken)
{
    const bool own = status.st_uid == ::geteuid();
    if (::fchown(fd, status.st_uid, status.st_gid) != 0 && ::fchown(fd, uid_t(-1), status.st_gid) != 0)
        *untaken << QStringLiteral("its group");
    // What the earlier file holds, read from the file named, if it is still the one.
    const int from = ::openat(folder, earlier.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    struct stat opened;
    const bool readable = from >= 0 && ::fstat(from, &opened) == 0 && sameFile(opened, status);
    const QList<QByteArray> earlierAttributes = readable ? attributes(from) : QList<QByteArray>();
    QByteArray list;
    const bool listed = readable && attribute(from, accessList, &list);

    // What the new file took from its folder (a default access control
    // list) and the earlier file lacks goes; from another user's file
    // nothing of the kind is taken.
    for (const QByteArray &name : attributes(fd)) {
        if (name.startsWith("security.") || (own && earlierAttributes.contains(name)))
            continue;
        if (::fremovexattr(fd, name.constData()) != 0 && name == accessList) {
            *reason = QStringLiteral("the access control list it took from its folder could not be removed (%1)")
                          .arg(qt_error_string(errno));
            if (from >= 0)
                ::close(from);
            return false;
        }
    }
    if (own) {
        for (const QByteArray &name : earlierAttributes) {
            QByteArray value;
            if (name.startsWith("security."))
                continue;
            if (!attribute(from, name, &value)
                || ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
                *untaken << (name == accessList ? QStringLiteral("its access control list")
                                                : QStringLiteral("its attribute %1").arg(QString::fromLatin1(name)));
        }
        if (!readable)
            *untaken << QStringLiteral("its attributes (it could not be read)");
    }
    if (from >= 0)
        ::close(from);

    // Another user's set-id bits never go to the user's file; its owning
    // group has what the earlier list let it have, the bits of a file
    // whose list could not be read none.
    mode_t mode = status.st_mode & 07777;
    if (!own) {
        const int group = listed ? groupUnderList(list) : -1;
        mode &= 0777;
        if (listed && group >= 0)
            mode = (mode & 0707) | mode_t(group << 3);
        else if (!readable)
            mode &= 0707;
    }
    if (::fchmod(fd, mode) != 0) {
        *reason = QStringLiteral("its permissions could not be set (%1)").arg(qt_error_string(errno));
        return false;
    }
    return true;
}

bool jnxReplaceFile::putInPlace(int fd, int folder, const QByteArray &temporary, const QByteArray &target,
                                QString *reason, QString *notes)
{
    notes->clear();
    QStringList untaken;
    struct stat earlier;
    if (::fstatat(folder, target.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(earlier.st_mode)
        && !takeOver(fd, folder, target, earlier, reason, &untaken))
        return false;
    if (::fsync(fd) != 0 || ::renameat(folder, temporary.constData(), folder, target.constData()) != 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    QStringList left;
    if (!untaken.isEmpty())
        left << QStringLiteral("it did not take over %1 of the earlier file").arg(untaken.join(QStringLiteral(", ")));
    if (::fsync(folder) != 0)
        left << QStringLiteral("its folder could not be synced (%1): its new name may be lost on a crash")
                    .arg(qt_error_string(errno));
    *notes = left.join(QStringLiteral("; "));
    return true;
}

void jnxReplaceFile::removeIfStill(int fd, int folder, const QByteArray &name)
{
    struct stat open, named;
    if (fd >= 0 && folder >= 0 && ::fstat(fd, &open) == 0
        && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(open, named))
        ::unlinkat(folder, name.constData(), 0);
}
