#include "jnxWholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

// Whether folder refuses a new file, as it refuses one made there now.
bool refusesNewFiles(const QString &folder)
{
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.jnxWholeFile.XXXXXX"));
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM;
    ::close(fd);
    ::unlink(probe.constData());
    return false;
}

// Whether the file opens for writing; it is not changed.
bool mayBeWritten(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A file of its own in the first staging folder that takes one, readable
// by its owner only, removed when it goes unless kept.
class jnxStagedFile
{
public:
    jnxStagedFile() = default;
    jnxStagedFile(const jnxStagedFile &) = delete;
    jnxStagedFile &operator=(const jnxStagedFile &) = delete;
    ~jnxStagedFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!kept && !path.isEmpty())
            ::unlink(QFile::encodeName(path).constData());
    }

    // Named after name; false when no folder takes it.
    bool create(const QString &name)
    {
        QStringList folders;
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!data.isEmpty() && QDir().mkpath(data))
            folders << data;
        folders << QDir::tempPath();
        for (const QString &folder : qAsConst(folders)) {
            QByteArray pattern = QFile::encodeName(folder + QLatin1Char('/') + name + QStringLiteral(".XXXXXX"));
            fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd >= 0) {
                path = QFile::decodeName(pattern);
                return true;
            }
        }
        return false;
    }

    int fd = -1;
    QString path;
    bool kept = false;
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
    QString whatItHolds(const QString &note) const;

    QString fileName;
    // The target after its links, written in place.
    QString resolved;
    std::unique_ptr<QSaveFile> beside;
    std::unique_ptr<jnxStagedFile> staging;
    bool failed = false;
    bool done = false;
};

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
    const int fd = ::open(QFile::encodeName(resolved).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(q, refusal(resolved, systemError(errno)) + whatItHolds(untouched));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &status) != 0)
        return fail(q, systemError(errno) + whatItHolds(untouched));
    const qint64 earlierSize = status.st_size;

    // The earlier content, kept where the program may write.
    jnxStagedFile kept;
    if (!kept.create(QFileInfo(resolved).fileName() + QStringLiteral(".earlier")))
        return fail(q, QStringLiteral("no copy of its earlier content could be kept") + whatItHolds(untouched));
    if (!copy(fd, kept.fd, earlierSize) || ::fsync(kept.fd) != 0)
        return fail(q, QStringLiteral("no copy of its earlier content could be kept: %1").arg(systemError(errno))
                           + whatItHolds(untouched));

    // The room for the new content, before its first byte goes in.
    if (size > 0) {
        int error = 0;
        do
            error = ::posix_fallocate(fd, 0, off_t(size));
        while (error == EINTR);
        if (error != 0) {
            // Only the size may have grown: the earlier bytes are as they were.
            if (::ftruncate(fd, off_t(earlierSize)) == 0)
                return fail(q, systemError(error) + whatItHolds(untouched));
            kept.kept = true;
            return fail(q, systemError(error)
                               + whatItHolds(QStringLiteral("the file may have grown, its earlier content is kept in %1")
                                                 .arg(kept.path)));
        }
    }

    // No stop from here: the file is whole again only once it is written.
    int error = 0;
    if (!copy(staging->fd, fd, size) || ::ftruncate(fd, off_t(size)) != 0 || ::fdatasync(fd) != 0)
        error = errno;
    if (error == 0)
        return true;
    if (copy(kept.fd, fd, earlierSize) && ::ftruncate(fd, off_t(earlierSize)) == 0 && ::fdatasync(fd) == 0)
        return fail(q, systemError(error)
                           + whatItHolds(QStringLiteral("the file was overwritten, then its earlier content put back")));
    kept.kept = true;
    return fail(q, systemError(error)
                       + whatItHolds(QStringLiteral("the file is left partly written, its earlier content is kept in %1")
                                         .arg(kept.path)));
}

jnxWholeFile::jnxWholeFile(const QString &fileName) : d(new jnxWholeFilePrivate)
{
    d->fileName = fileName;
}

jnxWholeFile::~jnxWholeFile()
{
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
    if (isOpen() || d->beside || d->staging || !(mode & WriteOnly) || (mode & ReadOnly) || (mode & Append)) {
        setErrorString(QStringLiteral("the file is opened once, for writing"));
        return false;
    }
    auto beside = std::make_unique<QSaveFile>(d->fileName);
    if (beside->open(WriteOnly)) {
        d->beside = std::move(beside);
        return QIODevice::open(mode | Unbuffered);
    }
    // A folder that takes no new file, round a file that may be written.
    const QString resolved = QFileInfo(d->fileName).canonicalFilePath();
    const QFileInfo target(resolved);
    if (resolved.isEmpty() || !target.isFile() || !refusesNewFiles(target.absolutePath())
        || !mayBeWritten(resolved)) {
        setErrorString(refusal(d->fileName, beside->errorString()));
        return false;
    }
    auto staging = std::make_unique<jnxStagedFile>();
    if (!staging->create(target.fileName())) {
        setErrorString(QStringLiteral("its folder takes no new file, and no copy to write it in place from could "
                                      "be made; the file was left as it was"));
        return false;
    }
    d->staging = std::move(staging);
    d->resolved = resolved;
    return QIODevice::open(mode | Unbuffered);
}

bool jnxWholeFile::commit()
{
    if (d->done || (!d->beside && !d->staging))
        return d->fail(this, QStringLiteral("the file is not open for writing"));
    d->done = true;
    QIODevice::close();
    bool committed = false;
    if (d->failed) {
        // Why the write failed is already told.
        setErrorString(errorString() + d->whatItHolds(QStringLiteral("the file was left as it was")));
    } else if (d->beside) {
        // The flush reports the error of the last buffered bytes, which a
        // commit would not see.
        committed = (d->beside->flush() && d->beside->commit())
            || d->fail(this, refusal(d->fileName, d->beside->errorString()));
    } else {
        committed = d->commitInPlace(this);
    }
    d->beside.reset();
    d->staging.reset();
    return committed;
}

QString jnxWholeFile::discard(const QString &why)
{
    const QString told = (d->failed ? errorString() : why) + d->whatItHolds(QStringLiteral("the file was left as it was"));
    d->done = true;
    QIODevice::close();
    d->beside.reset();
    d->staging.reset();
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
    if (d->beside && !d->beside->seek(pos))
        return d->fail(this, d->beside->errorString());
    return QIODevice::seek(pos);
}

qint64 jnxWholeFile::size() const
{
    if (d->beside)
        return d->beside->size();
    struct stat status;
    return d->staging && ::fstat(d->staging->fd, &status) == 0 ? qint64(status.st_size) : 0;
}

qint64 jnxWholeFile::readData(char *, qint64)
{
    return -1;
}

qint64 jnxWholeFile::writeData(const char *data, qint64 size)
{
    if (d->failed || (!d->beside && !d->staging))
        return -1;
    if (d->staging) {
        // The staged copy is written where the device stands.
        if (!writeAt(d->staging->fd, data, size, pos())) {
            d->fail(this, systemError(errno));
            return -1;
        }
        return size;
    }
    // A short write (the disk full) sets no error: the next one, which then
    // fails, gives the reason.
    for (qint64 done = 0; done < size;) {
        const qint64 written = d->beside->write(data + done, size - done);
        if (written <= 0) {
            d->fail(this, d->beside->errorString());
            return -1;
        }
        done += written;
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
