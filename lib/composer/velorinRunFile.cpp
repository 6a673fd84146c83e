#include "velorinRunFile.h"

#include "velorinRunTarget.h"

#include <velorinHeldFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The start of the hidden names of target's temporary files, six characters
// follow.
QString fragmentPrefix(const QString &target)
{
    return QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".run-");
}

// Removes the temporary files of target, the user's, that no run holds any
// more.
void removeAbandonedFragments(const QString &target)
{
    const QString prefix = fragmentPrefix(target);
    const QDir folder(QFileInfo(target).absolutePath());
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat status;
        const QString fragment = folder.filePath(entry);
        if (entry.size() == prefix.size() + 6 && entry.startsWith(prefix)
            && ::lstat(QFile::encodeName(fragment).constData(), &status) == 0 && status.st_uid == ::geteuid())
            velorinHeldFile::removeIfAbandoned(fragment);
    }
}

mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            bool ok = false;
            const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
            if (ok)
                return mode_t(mask);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Gives the new file fd what the earlier file, status, had that the user
// set: group (and owner, where allowed), permissions, extended attributes
// (access control lists among them), these read from the earlier file
// opened in folder without following a link. What the system refuses is
// left as it is.
void takeOver(int fd, int folder, const QByteArray &earlier, const struct stat &status)
{
    if (::fchown(fd, status.st_uid, status.st_gid) != 0 && ::fchown(fd, uid_t(-1), status.st_gid) != 0) {
        // The group is the user's default one.
    }
    ::fchmod(fd, status.st_mode & 07777);
    const int from = ::openat(folder, earlier.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    struct stat opened;
    if (from < 0)
        return;
    if (::fstat(from, &opened) != 0 || !sameFile(opened, status)) {
        ::close(from);
        return;
    }
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    QByteArray names(size > 0 ? int(size) : 0, '\0');
    const ssize_t listed = size > 0 ? ::flistxattr(from, names.data(), size_t(names.size())) : 0;
    for (const QByteArray &name : names.left(listed > 0 ? int(listed) : 0).split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t length = ::fgetxattr(from, name.constData(), nullptr, 0);
        QByteArray value(length > 0 ? int(length) : 0, '\0');
        if (length >= 0 && ::fgetxattr(from, name.constData(), value.data(), size_t(value.size())) == length)
            ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0);
    }
    ::close(from);
}

} // namespace

class velorinRunFilePrivate
{
public:
    // Whether the temporary file still lies under its name in the folder.
    bool stillNamed() const;

    velorinRunTarget target;
    // The open folder of the target, and the names in it.
    int folder = -1;
    QByteArray targetName;
    QByteArray temporaryName;
    velorinHeldFile held;
    std::atomic<bool> whole{false};
};

bool velorinRunFilePrivate::stillNamed() const
{
    struct stat open, named;
    return held.handle() >= 0 && ::fstat(held.handle(), &open) == 0
           && ::fstatat(folder, temporaryName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(open, named);
}

velorinRunFile::velorinRunFile() : d(new velorinRunFilePrivate) {}

velorinRunFile::~velorinRunFile()
{
    remove();
    delete d;
}

std::shared_ptr<velorinRunFile> velorinRunFile::create(const velorinRunTarget &target, QString *error)
{
    std::shared_ptr<velorinRunFile> file(new velorinRunFile);
    velorinRunFilePrivate *d = file->d;
    d->target = target;
    const QFileInfo landing(target.landing());
    d->targetName = QFile::encodeName(landing.fileName());
    d->folder = ::open(QFile::encodeName(landing.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QString reason = d->folder < 0 ? QStringLiteral("its folder takes no file (%1)").arg(systemError())
                                   : target.changed(d->folder, landing.fileName());
    struct stat status;
    if (reason.isEmpty() && ::fstatat(d->folder, d->targetName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(status.st_mode))
            reason = S_ISDIR(status.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is no plain file");
        else if (::faccessat(d->folder, d->targetName.constData(), W_OK, 0) != 0)
            reason = QStringLiteral("the file may not be written (%1)").arg(systemError());
    }
    if (reason.isEmpty()) {
        removeAbandonedFragments(landing.absoluteFilePath());
        const QString pattern =
            landing.absolutePath() + QLatin1Char('/') + fragmentPrefix(landing.fileName()) + QStringLiteral("XXXXXX");
        if (d->held.create(pattern, &reason)) {
            d->temporaryName = QFile::encodeName(QFileInfo(d->held.fileName()).fileName());
            // Made by name: it must lie in the folder held open.
            if (d->stillNamed())
                return file;
            reason = target.folderChanged(d->folder);
            ::unlink(QFile::encodeName(d->held.fileName()).constData());
            d->held.release();
        }
    }
    if (error)
        *error = reason;
    return nullptr;
}

const velorinRunTarget &velorinRunFile::target() const
{
    return d->target;
}

QString velorinRunFile::fileName() const
{
    return d->held.fileName();
}

bool velorinRunFile::open(QFile &file) const
{
    const int fd = d->held.handle() < 0 ? -1 : ::fcntl(d->held.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
        return true;
    if (fd >= 0)
        ::close(fd);
    return false;
}

void velorinRunFile::setWhole(bool whole)
{
    d->whole = whole;
}

bool velorinRunFile::isWhole() const
{
    return d->whole;
}

bool velorinRunFile::putInPlace(QString *error)
{
    const int fd = d->held.handle();
    if (!d->stillNamed()) {
        *error = QStringLiteral("the run's temporary file %1 was replaced during the run")
                     .arg(QDir::toNativeSeparators(d->held.fileName()));
        return false;
    }
    const QString changed = d->target.changed(d->folder, QFile::decodeName(d->targetName));
    if (!changed.isEmpty()) {
        *error = changed + QStringLiteral(" during the run");
        return false;
    }
    struct stat earlier;
    if (::fstatat(d->folder, d->targetName.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0)
        takeOver(fd, d->folder, d->targetName, earlier);
    else
        ::fchmod(fd, 0666 & ~currentUmask());
    if (::fsync(fd) != 0
        || ::renameat(d->folder, d->temporaryName.constData(), d->folder, d->targetName.constData()) != 0) {
        *error = systemError();
        return false;
    }
    // The folder's entries reach the disk.
    ::fsync(d->folder);
    d->temporaryName.clear();
    d->held.release();
    return true;
}

void velorinRunFile::remove()
{
    if (!d->temporaryName.isEmpty() && d->stillNamed())
        ::unlinkat(d->folder, d->temporaryName.constData(), 0);
    d->temporaryName.clear();
    d->held.release();
    if (d->folder >= 0)
        ::close(d->folder);
    d->folder = -1;
}
