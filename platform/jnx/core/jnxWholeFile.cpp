#include "jnxWholeFile.h"

#include "jnxLogger.h"
#include "jnxOwnFolder.h"
#include "jnxReplaceFile.h"
#include "jnxWriteTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 chunkSize = 1 << 20;

// Why fileName could not be opened: what refuses it, the file (read-only),
// its folder (no new file in it) or both, else the system's reason.
QString refusal(const QString &fileName, const QString &systemReason)
{
    const QFileInfo file(fileName);
    const bool fileRefuses = file.exists() && !file.isWritable();
    const QFileInfo folder(file.absolutePath());
    const bool folderRefuses = folder.exists() && !folder.isWritable();
    if (fileRefuses && folderRefuses)
        return QStringLiteral("neither the file nor its folder may be written");
    if (fileRefuses)
        return QStringLiteral("the file may not be written");
    if (folderRefuses && !file.exists())
        return QStringLiteral("its folder takes no new file");
    return systemReason;
}

QString systemError(int error)
{
    return qt_error_string(error);
}

// Writes size bytes at offset of fd; false, errno set, when they do not all go.
bool writeAt(int fd, const char *bytes, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size_t(size), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes += written;
        size -= written;
        offset += written;
    }
    return true;
}

// Whether the entry name of folder opens for writing; it is not changed.
bool mayBeWritten(int folder, const QByteArray &name)
{
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A file of its own in the first staging folder that takes one (the user's
// data folder of the program, else the temporary folder), readable by its
// owner only, a temporary file of the target it is staged for until it is
// removed when it goes, unless kept.
class jnxStagedFile
{
public:
    jnxStagedFile() = default;
    jnxStagedFile(const jnxStagedFile &) = delete;
    jnxStagedFile &operator=(const jnxStagedFile &) = delete;
    ~jnxStagedFile()
    {
        if (!kept)
            jnxReplaceFile::removeIfStill(fd, folder, name);
        if (fd >= 0)
            ::close(fd);
        if (folder >= 0)
            ::close(folder);
    }

    // Named after name, for the target of; false when no folder takes it.
    bool create(const QString &name, const QString &of)
    {
        const QString prefix = jnxReplaceFile::temporaryPrefix(name, QLatin1String(jnxReplaceFile::saveKind));
        for (const QString &path : folders()) {
            folder = openFolder(path, true);
            fd = folder < 0 ? -1 : jnxReplaceFile::create(folder, prefix, of, 0600, &this->name);
            if (fd >= 0) {
                this->path = path + QLatin1Char('/') + QFile::decodeName(this->name);
                return true;
            }
            if (folder >= 0)
                ::close(folder);
            folder = -1;
        }
        return false;
    }

    // Removes what saves in place of the target of, killed mid-write,
    // left staged.
    static void removeAbandoned(const QString &of)
    {
        for (const QString &path : folders()) {
            const int staged = openFolder(path, false);
            if (staged >= 0) {
                jnxReplaceFile::removeAbandoned(staged, of);
                ::close(staged);
            }
        }
    }

    int fd = -1;
    int folder = -1;
    QByteArray name;
    QString path;
    bool kept = false;

private:
    static QStringList folders()
    {
        QStringList all;
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!data.isEmpty())
            all << data;
        return all << QDir::tempPath();
    }

    // The program's data folder as a folder of the user's own, never reached
    // through another user's link, made when make is set (a data folder
    // refused then is said, the temporary folder taking its place); the
    // temporary folder as it is, where a staged file is made new and the
    // user's alone.
    static int openFolder(const QString &path, bool make)
    {
        if (path == QDir::tempPath())
            return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QString reason;
        const int folder = jnxOwnFolder::open(path, make, &reason);
        if (folder < 0 && make && !reason.isEmpty())
            jnxLogWarning(17, QStringLiteral("The folder %1 keeps no staged copy: %2.")
                                  .arg(QDir::toNativeSeparators(path), reason));
        return folder;
    }
};

} // namespace

class jnxWholeFilePrivate
{
public:
    bool fail(jnxWholeFile *q, const QString &why);
    // Copies size bytes from the start of one file to another; false, errno
    // set, when they do not all go.
    static bool copy(int from, int to, qint64 size);
    // The target written in place from the staged bytes, the earlier content
    // kept aside until the new one is whole.
    bool commitInPlace(jnxWholeFile *q);
    // The temporary file put in the target's place.
    bool commitBeside(jnxWholeFile *q);
    QString whatItHolds(const QString &note) const;
    // The descriptor the bytes go to; -1 when none.
    int output() const { return staging ? staging->fd : fd; }
    // Removes the temporary file, if it is still there, and lets the folder go.
    void release();

    QString fileName;
    jnxWriteTarget target;
    // The open folder of the target and the target's name in it.
    int folder = -1;
    QByteArray base;
    // The temporary file beside the target, and its name.
    int fd = -1;
    // The target opened to be written in place.
    int inPlace = -1;
    QByteArray temporary;
    std::unique_ptr<jnxStagedFile> staging;
    bool failed = false;
    bool done = false;
};

void jnxWholeFilePrivate::release()
{
    if (!temporary.isEmpty())
        jnxReplaceFile::removeIfStill(fd, folder, temporary);
    temporary.clear();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (inPlace >= 0)
        ::close(inPlace);
    inPlace = -1;
    if (folder >= 0)
        ::close(folder);
    folder = -1;
    staging.reset();
}

bool jnxWholeFilePrivate::fail(jnxWholeFile *q, const QString &why)
{
    if (!failed)
        q->setErrorString(why);
    failed = true;
    return false;
}

QString jnxWholeFilePrivate::whatItHolds(const QString &note) const
{
    return staging ? QStringLiteral("; %1").arg(note) : QString();
}

bool jnxWholeFilePrivate::copy(int from, int to, qint64 size)
{
    QByteArray chunk(int(chunkSize), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const ssize_t got = ::pread(from, chunk.data(), size_t(qMin(chunkSize, size - at)), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return false;
        }
        if (!writeAt(to, chunk.constData(), got, at))
            return false;
        at += got;
    }
    return true;
}

bool jnxWholeFilePrivate::commitInPlace(jnxWholeFile *q)
{
    const QString untouched = QStringLiteral("the file was left as it was");
    struct stat status;
    if (::fstat(staging->fd, &status) != 0)
        return fail(q, systemError(errno) + whatItHolds(untouched));
    const qint64 size = status.st_size;
    // The file resolved, opened in the folder held, links not followed;
    // the file opened is compared with the one held, so another that took
    // its name since the check is never written.
    const QString changed = target.changed(folder, QFile::decodeName(base), true);
    if (!changed.isEmpty())
        return fail(q, changed + whatItHolds(untouched));
    inPlace = ::openat(folder, base.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (inPlace < 0) {
        const int error = errno;
        const QString now = target.changed(folder, QFile::decodeName(base));
        return fail(q, (now.isEmpty() ? refusal(target.landing(), systemError(error)) : now) + whatItHolds(untouched));
    }
    if (!target.isFile(inPlace)) {
        const QString now = target.changed(folder, QFile::decodeName(base));
        return fail(q, (now.isEmpty() ? QStringLiteral("another file took its name") : now) + whatItHolds(untouched));
    }
    if (::fstat(inPlace, &status) != 0)
        return fail(q, systemError(errno) + whatItHolds(untouched));
    const qint64 earlierSize = status.st_size;

    // The earlier content, kept where the program may write.
    jnxStagedFile kept;
    if (!kept.create(QFile::decodeName(base) + QStringLiteral(".earlier"), QFile::decodeName(base)))
        return fail(q, QStringLiteral("no copy of its earlier content could be kept") + whatItHolds(untouched));
    if (!copy(inPlace, kept.fd, earlierSize) || ::fsync(kept.fd) != 0)
        return fail(q, QStringLiteral("no copy of its earlier content could be kept: %1").arg(systemError(errno))
                           + whatItHolds(untouched));
    // From here the target may change: a copy left by a kill is the user's.
    jnxReplaceFile::forget(kept.fd);

    // The room for the new content, before its first byte goes in.
    if (size > 0) {
        int error = 0;
        do
            error = ::posix_fallocate(inPlace, 0, off_t(size));
        while (error == EINTR);
        if (error != 0) {
            // Only the size may have grown: the earlier bytes are as they were.
            if (::ftruncate(inPlace, off_t(earlierSize)) == 0)
                return fail(q, systemError(error) + whatItHolds(untouched));
            kept.kept = true;
            return fail(q, systemError(error)
                               + whatItHolds(QStringLiteral("the file may have grown, its earlier content is kept in %1")
                                                 .arg(kept.path)));
        }
    }

    // No stop from here: the file is whole again only once it is written.
    int error = 0;
    if (!copy(staging->fd, inPlace, size) || ::ftruncate(inPlace, off_t(size)) != 0 || ::fdatasync(inPlace) != 0)
        error = errno;
    if (error == 0)
        return true;
    if (copy(kept.fd, inPlace, earlierSize) && ::ftruncate(inPlace, off_t(earlierSize)) == 0
        && ::fdatasync(inPlace) == 0)
        return fail(q, systemError(error)
                           + whatItHolds(QStringLiteral("the file was overwritten, then its earlier content put back")));
    kept.kept = true;
    return fail(q, systemError(error)
                       + whatItHolds(QStringLiteral("the file is left partly written, its earlier content is kept in %1")
                                         .arg(kept.path)));
}

bool jnxWholeFilePrivate::commitBeside(jnxWholeFile *q)
{
    const QString changed = target.changed(folder, QFile::decodeName(base), true);
    if (!changed.isEmpty())
        return fail(q, changed + QStringLiteral("; the file was left as it was"));
    QString reason, notes;
    if (!jnxReplaceFile::putInPlace(fd, folder, temporary, base, &reason, &notes))
        return fail(q, refusal(target.landing(), reason) + QStringLiteral("; the file was left as it was"));
    temporary.clear();
    if (!notes.isEmpty())
        jnxLogWarning(17, QStringLiteral("%1 was written, but %2.")
                              .arg(QDir::toNativeSeparators(target.landing()), notes));
    return true;
}

jnxWholeFile::jnxWholeFile(const QString &fileName) : d(new jnxWholeFilePrivate)
{
    d->fileName = fileName;
}

jnxWholeFile::jnxWholeFile(const jnxWriteTarget &target) : d(new jnxWholeFilePrivate)
{
    d->fileName = target.name();
    d->target = target;
}

jnxWholeFile::~jnxWholeFile()
{
    d->release();
    delete d;
}

QString jnxWholeFile::fileName() const
{
    return d->fileName;
}

bool jnxWholeFile::inPlace() const
{
    return d->staging != nullptr;
}

bool jnxWholeFile::open(OpenMode mode)
{
    if (isOpen() || d->done || d->output() >= 0 || !(mode & WriteOnly) || (mode & ReadOnly) || (mode & Append)) {
        setErrorString(QStringLiteral("the file is opened once, for writing"));
        return false;
    }
    if (d->target.isNull())
        d->target = jnxWriteTarget::held(d->fileName);
    const jnxWriteTarget &target = d->target;
    QString refused = target.refusal();
    if (refused.isEmpty() && !target.links().isEmpty() && !target.linksAccepted())
        refused = target.linkText() + QStringLiteral(": nothing is written through a link you did not agree to");
    if (!refused.isEmpty()) {
        setErrorString(refused + QStringLiteral("; the file was left as it was"));
        return false;
    }
    const QString landing = target.landing();
    d->base = QFile::encodeName(QFileInfo(landing).fileName());
    d->folder = ::open(QFile::encodeName(QFileInfo(landing).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    refused = d->folder < 0 ? refusal(landing, systemError(errno)) : target.changed(d->folder, QFile::decodeName(d->base), true);
    struct stat entry;
    const bool exists =
        refused.isEmpty() && ::fstatat(d->folder, d->base.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(entry.st_mode))
        refused = S_ISDIR(entry.st_mode) ? QStringLiteral("a folder has its name") : QStringLiteral("it is no plain file");
    if (!refused.isEmpty()) {
        d->release();
        setErrorString(refused);
        return false;
    }
    // What saves and runs killed mid-write left beside it goes first.
    jnxReplaceFile::removeAbandoned(d->folder, QFile::decodeName(d->base));
    // Another user's file in a sticky folder is written in place, as its
    // name is theirs to replace.
    const bool kept = exists && jnxReplaceFile::keptByFolder(d->folder, entry);
    if (!kept) {
        const QString prefix =
            jnxReplaceFile::temporaryPrefix(QFile::decodeName(d->base), QLatin1String(jnxReplaceFile::saveKind));
        d->fd = jnxReplaceFile::create(d->folder, prefix, QFile::decodeName(d->base), exists ? 0600 : 0666,
                                       &d->temporary);
        if (d->fd >= 0)
            return QIODevice::open(mode | Unbuffered);
    }
    // A folder that takes no new file, round a file that may be written.
    const int error = kept ? EPERM : errno;
    if (!exists || (error != EACCES && error != EPERM) || !mayBeWritten(d->folder, d->base)) {
        d->release();
        setErrorString(kept ? QStringLiteral("it is another user's file in a folder whose sticky bit lets only them "
                                             "replace it, and you may not write it either; the file was left as it "
                                             "was")
                            : refusal(landing, systemError(error)));
        return false;
    }
    // And what saves in place of it killed mid-write staged.
    jnxStagedFile::removeAbandoned(QFile::decodeName(d->base));
    auto staging = std::make_unique<jnxStagedFile>();
    if (!staging->create(QFile::decodeName(d->base), QFile::decodeName(d->base))) {
        d->release();
        setErrorString(QStringLiteral("its folder takes no new file, and no copy to write it in place from could "
                                      "be made; the file was left as it was"));
        return false;
    }
    d->staging = std::move(staging);
    return QIODevice::open(mode | Unbuffered);
}

bool jnxWholeFile::commit()
{
    if (d->done || d->output() < 0)
        return d->fail(this, QStringLiteral("the file is not open for writing"));
    d->done = true;
    QIODevice::close();
    bool committed = false;
    if (d->failed) {
        // Why the write failed is already told.
        setErrorString(errorString() + d->whatItHolds(QStringLiteral("the file was left as it was")));
    } else {
        committed = d->staging ? d->commitInPlace(this) : d->commitBeside(this);
    }
    // The file written, as it now lies under the name: the target held for
    // the name moves to it.
    struct stat written;
    const bool known = committed && ::fstat(d->staging ? d->inPlace : d->fd, &written) == 0;
    d->release();
    if (committed)
        jnxWriteTarget::rememberWritten(d->target, known ? &written : nullptr);
    return committed;
}

QString jnxWholeFile::discard(const QString &why)
{
    const QString told = (d->failed ? errorString() : why) + d->whatItHolds(QStringLiteral("the file was left as it was"));
    d->done = true;
    QIODevice::close();
    d->release();
    d->failed = true;
    setErrorString(told);
    return told;
}

void jnxWholeFile::close()
{
    QIODevice::close();
}

bool jnxWholeFile::isSequential() const
{
    return false;
}

bool jnxWholeFile::seek(qint64 pos)
{
    return QIODevice::seek(pos);
}

qint64 jnxWholeFile::size() const
{
    struct stat status;
    return d->output() >= 0 && ::fstat(d->output(), &status) == 0 ? qint64(status.st_size) : 0;
}

qint64 jnxWholeFile::readData(char *, qint64)
{
    return -1;
}

qint64 jnxWholeFile::writeData(const char *data, qint64 size)
{
    if (d->failed || d->output() < 0)
        return -1;
    // Written where the device stands.
    if (!writeAt(d->output(), data, size, pos())) {
        d->fail(this, systemError(errno));
        return -1;
    }
    return size;
}

bool jnxWholeFile::save(const QString &fileName, const QByteArray &bytes, QString *reason)
{
    jnxWholeFile file(fileName);
    const bool written = file.open(WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && reason)
        *reason = file.errorString();
    return written;
}
