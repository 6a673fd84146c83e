#include "velorinHeldFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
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

// Whether the open file fd is still the one linked at name.
bool stillNamed(int fd, const QByteArray &name)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(name.constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

class velorinHeldFilePrivate
{
public:
    QString fileName;
    int fd = -1;
};

velorinHeldFile::velorinHeldFile() : d(new velorinHeldFilePrivate) {}

velorinHeldFile::~velorinHeldFile()
{
    release();
    delete d;
}

bool velorinHeldFile::create(const QString &pattern, QString *error)
{
    release();
    const QByteArray encoded = QFile::encodeName(pattern);
    // A file swept away between its creation and its lock is made anew.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = encoded;
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            if (error)
                *error = reason();
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, name)) {
            d->fd = fd;
            d->fileName = QFile::decodeName(name);
            return true;
        }
        ::close(fd);
    }
    if (error)
        *error = QStringLiteral("no file of a new name could be held");
    return false;
}

QString velorinHeldFile::fileName() const
{
    return d->fileName;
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
}

bool velorinHeldFile::removeIfAbandoned(const QString &fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status;
    // Removed under the lock, and only the file that was locked.
    const bool removed = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
                         && stillNamed(fd, name) && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}
