/*
 * Makes a uniquely named file through jnxReplaceFile and keeps its descriptor, path and name
 * together in one private record. Both create() forms end in the one that takes an open folder,
 * and the three fields are set only after it succeeds. release() empties the record, and remove()
 * and the destructor finish through it.
 */
#include "velorinHeldFile.h"

#include <jnxReplaceFile.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so it must run before another call can overwrite it.
QString reason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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

bool velorinHeldFile::create(int folderHandle, const QString &folder, const QString &prefix, const QString &of,
                             mode_t mode, QString *error)
{
    // An object holds one file at most: an earlier one is let go first, even if the new one then
    // fails.
    release();
    QByteArray name;
    const int fd = jnxReplaceFile::create(folderHandle, prefix, of, mode, &name);
    if (fd < 0) {
        if (error)
            *error = errno == EEXIST ? QStringLiteral("no file of a new name could be held") : reason();
        return false;
    }
    d->fd = fd;
    d->name = name;
    d->fileName = folder + QLatin1Char('/') + QFile::decodeName(name);
    return true;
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
    // Cutting six characters leaves the prefix: "run.XXXXXX" gives "run.", while the whole pattern
    // name is passed as the file it belongs to.
    const bool created =
        create(folder, QFileInfo(pattern).absolutePath(), name.left(name.size() - 6), name, 0600, error);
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

void velorinHeldFile::remove()
{
    // The removal needs the descriptor and the name, so it comes before release() clears them. If
    // the folder cannot be opened, the file stays on disk and is only let go.
    const int folder = d->fd < 0 ? -1 : folderOf(d->fileName);
    if (folder >= 0) {
        jnxReplaceFile::removeIfStill(d->fd, folder, d->name);
        ::close(folder);
    }
    release();
}

bool velorinHeldFile::removeIfAbandoned(const QString &fileName)
{
    const int folder = folderOf(fileName);
    if (folder < 0)
        return false;
    const bool removed = jnxReplaceFile::removeIfAbandoned(folder, QFile::encodeName(QFileInfo(fileName).fileName()));
    ::close(folder);
    return removed;
}
