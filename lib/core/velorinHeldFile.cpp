#include "velorinHeldFile.h"

#include <jnxReplaceFile.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Whether the open file fd is still the one linked at name in folder.
bool stillNamed(int fd, int folder, const QByteArray &name)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0
           && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

// The open folder of path; -1 with errno set when it opens not.
int folderOf(const QString &path)
{
    return ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

class velorinHeldFilePrivate
{
public:
    QString fileName;
    QByteArray name;
    int fd = -1;
};

velorinHeldFile::velorinHeldFile() : d(new velorinHeldFilePrivate) {}

velorinHeldFile::~velorinHeldFile()
{
    release();
    delete d;
}

bool velorinHeldFile::create(int folderHandle, const QString &folder, const QString &prefix, mode_t mode,
                             QString *error)
{
    release();
    // A file swept away between its creation and its lock is made anew.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name;
        const int fd = jnxReplaceFile::create(folderHandle, prefix, mode, &name);
        if (fd < 0) {
            if (error)
                *error = reason();
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, folderHandle, name)) {
            d->fd = fd;
            d->name = name;
            d->fileName = folder + QLatin1Char('/') + QFile::decodeName(name);
            return true;
        }
        ::close(fd);
    }
    if (error)
        *error = QStringLiteral("no file of a new name could be held");
    return false;
}

bool velorinHeldFile::create(const QString &pattern, QString *error)
{
    const int folder = folderOf(pattern);
    if (folder < 0) {
        if (error)
            *error = reason();
        return false;
    }
    const QString name = QFileInfo(pattern).fileName();
    const bool created =
        create(folder, QFileInfo(pattern).absolutePath(), name.left(name.size() - 6), 0600, error);
    ::close(folder);
    return created;
}

QString velorinHeldFile::fileName() const
{
    return d->fileName;
}

QByteArray velorinHeldFile::name() const
{
    return d->name;
}

int velorinHeldFile::handle() const
{
    return d->fd;
}

void velorinHeldFile::release()
{
    if (d->fd >= 0)
        ::close(d->fd);
    d->fd = -1;
    d->fileName.clear();
    d->name.clear();
}

bool velorinHeldFile::removeIfAbandoned(int folderHandle, const QByteArray &name)
{
    const int fd = ::openat(folderHandle, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status;
    // Removed under the lock, and only the file that was locked.
    const bool removed = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
                         && stillNamed(fd, folderHandle, name) && ::unlinkat(folderHandle, name.constData(), 0) == 0;
    ::close(fd);
    return removed;
}

bool velorinHeldFile::removeIfAbandoned(const QString &fileName)
{
    const int folder = folderOf(fileName);
    if (folder < 0)
        return false;
    const bool removed = removeIfAbandoned(folder, QFile::encodeName(QFileInfo(fileName).fileName()));
    ::close(folder);
    return removed;
}
