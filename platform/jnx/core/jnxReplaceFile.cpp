#include "jnxReplaceFile.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

void jnxReplaceFile::takeOver(int fd, int folder, const QByteArray &earlier, const struct stat &status)
{
    if (::fchown(fd, status.st_uid, status.st_gid) != 0 && ::fchown(fd, uid_t(-1), status.st_gid) != 0) {
        // The group is the user's default one.
    }
    ::fchmod(fd, status.st_mode & 07777);
    const int from = ::openat(folder, earlier.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (from < 0)
        return;
    struct stat opened;
    if (::fstat(from, &opened) != 0 || !sameFile(opened, status)) {
        ::close(from);
        return;
    }
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    QByteArray names(size > 0 ? int(size) : 0, '\0');
    const ssize_t listed = size > 0 ? ::flistxattr(from, names.data(), size_t(names.size())) : 0;
    for (const QByteArray &attribute : names.left(listed > 0 ? int(listed) : 0).split('\0')) {
        if (attribute.isEmpty())
            continue;
        const ssize_t length = ::fgetxattr(from, attribute.constData(), nullptr, 0);
        QByteArray value(length > 0 ? int(length) : 0, '\0');
        if (length >= 0 && ::fgetxattr(from, attribute.constData(), value.data(), size_t(value.size())) == length)
            ::fsetxattr(fd, attribute.constData(), value.constData(), size_t(value.size()), 0);
    }
    ::close(from);
}

bool jnxReplaceFile::putInPlace(int fd, int folder, const QByteArray &temporary, const QByteArray &target)
{
    struct stat earlier;
    if (::fstatat(folder, target.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(earlier.st_mode))
        takeOver(fd, folder, target, earlier);
    if (::fsync(fd) != 0 || ::renameat(folder, temporary.constData(), folder, target.constData()) != 0)
        return false;
    ::fsync(folder);
    return true;
}

void jnxReplaceFile::removeIfStill(int fd, int folder, const QByteArray &name)
{
    struct stat open, named;
    if (fd >= 0 && folder >= 0 && ::fstat(fd, &open) == 0
        && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(open, named))
        ::unlinkat(folder, name.constData(), 0);
}
