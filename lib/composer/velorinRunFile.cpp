/*
 * Lets a run write its output beside the target and replace the target only at the end. create()
 * opens the folder, checks the target and makes the temporary file; open() hands out handles to
 * it, and putInPlace() checks both files again before the move. Names are looked up relative to
 * the open folder descriptor, so these steps keep to one folder even if its path is renamed
 * meanwhile. putInPlace() does not ask isWhole(); that is for its caller.
 */
#include "velorinRunFile.h"

#include "velorinRunTarget.h"

#include <velorinHeldFile.h>

#include <jnxLogger.h>
#include <jnxReplaceFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Call it straight after the failed system call, before another one changes errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    // Inode numbers are unique only within one device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    // Empty while there is no temporary file to remove: before create() succeeds and after
    // putInPlace() or remove().
    QByteArray temporaryName;
    velorinHeldFile held;
    std::atomic<bool> whole{false};
};

bool velorinRunFilePrivate::stillNamed() const
{
    struct stat open, named;
    // The handle tells which file was made, the name which one lies there now. A symbolic link
    // under the name is compared as itself, not followed.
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
    // On failure the last pointer goes with the return, and the destructor closes the folder.
    std::shared_ptr<velorinRunFile> file(new velorinRunFile);
    velorinRunFilePrivate *d = file->d;
    d->target = target;
    const QFileInfo landing(target.landing());
    d->targetName = QFile::encodeName(landing.fileName());
    d->folder = ::open(QFile::encodeName(landing.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An empty reason means go on; the first one found ends the checks.
    QString reason = d->folder < 0 ? QStringLiteral("its folder takes no file (%1)").arg(systemError())
                                   : target.changed(d->folder, landing.fileName());
    struct stat status;
    // A target that does not exist yet skips these checks.
    if (reason.isEmpty() && ::fstatat(d->folder, d->targetName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(status.st_mode))
            reason = S_ISDIR(status.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is no plain file");
        else if (::faccessat(d->folder, d->targetName.constData(), W_OK, 0) != 0)
            reason = QStringLiteral("the file may not be written (%1)").arg(systemError());
        else if (jnxReplaceFile::keptByFolder(d->folder, status))
            reason = QStringLiteral("it is another user's file in a folder whose sticky bit lets only them replace it");
    }
    if (reason.isEmpty()) {
        jnxReplaceFile::removeAbandoned(d->folder, landing.fileName());
        // A file that replaces another takes its mode at the commit.
        const QString prefix =
            jnxReplaceFile::temporaryPrefix(landing.fileName(), QLatin1String(jnxReplaceFile::runKind));
        if (d->held.create(d->folder, landing.absolutePath(), prefix, landing.fileName(),
                           target.exists() ? 0600 : 0666, &reason)) {
            d->temporaryName = d->held.name();
            return file;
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
    // The QFile gets a descriptor of its own, so closing it leaves the held one open. Both share
    // one file position.
    const int fd = d->held.handle() < 0 ? -1 : ::fcntl(d->held.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
        return true;
    // A QFile that failed to open has not taken over the descriptor.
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
    // Unlike create(), this method needs a non-null error.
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
    QString notes;
    if (!jnxReplaceFile::putInPlace(fd, d->folder, d->temporaryName, d->targetName, error, &notes))
        return false;
    if (!notes.isEmpty())
        jnxLogWarning(17, QStringLiteral("%1 was written, but %2.")
                               .arg(QDir::toNativeSeparators(d->target.landing()), notes));
    // With the name cleared, the later remove() only closes the folder and leaves the written file
    // alone.
    d->temporaryName.clear();
    d->held.release();
    return true;
}

void velorinRunFile::remove()
{
    // Needs the folder and handle still open, so both are let go afterwards; the resets make a
    // second call harmless.
    if (!d->temporaryName.isEmpty())
        jnxReplaceFile::removeIfStill(d->held.handle(), d->folder, d->temporaryName);
    d->temporaryName.clear();
    d->held.release();
    if (d->folder >= 0)
        ::close(d->folder);
    d->folder = -1;
}
