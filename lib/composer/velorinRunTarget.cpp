#include "velorinRunTarget.h"

#include "velorinRunFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

class velorinRunTargetPrivate
{
public:
    QString name;
    QString landing;
    bool exists = false;
    bool folderExists = false;
    struct stat file = {};
    struct stat folder = {};
};

namespace {

bool sameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

} // namespace

velorinRunTarget::velorinRunTarget() = default;

velorinRunTarget velorinRunTarget::resolve(const QString &folder, const QString &name)
{
    auto d = std::make_shared<velorinRunTargetPrivate>();
    d->name = velorinRunFiles::absolute(folder, name);
    d->landing = velorinRunFiles::landing(folder, name);
    d->exists = ::lstat(QFile::encodeName(d->landing).constData(), &d->file) == 0;
    d->folderExists =
        ::stat(QFile::encodeName(QFileInfo(d->landing).absolutePath()).constData(), &d->folder) == 0;
    velorinRunTarget target;
    target.d = std::move(d);
    return target;
}

bool velorinRunTarget::isNull() const
{
    return !d;
}

QString velorinRunTarget::name() const
{
    return d ? d->name : QString();
}

QString velorinRunTarget::landing() const
{
    return d ? d->landing : QString();
}

bool velorinRunTarget::exists() const
{
    return d && d->exists;
}

QString velorinRunTarget::folderChanged(int folderHandle) const
{
    // The open folder is the one resolved, and its path still leads to it.
    struct stat open, named;
    if (!d || !d->folderExists || ::fstat(folderHandle, &open) != 0 || !sameEntry(open, d->folder)
        || ::stat(QFile::encodeName(QFileInfo(d->landing).absolutePath()).constData(), &named) != 0
        || !sameEntry(named, d->folder))
        return QStringLiteral("its folder was moved or replaced");
    return QString();
}

QString velorinRunTarget::changed(int folderHandle, const QString &fileName) const
{
    const QString folder = folderChanged(folderHandle);
    if (!folder.isEmpty())
        return folder;
    struct stat now;
    if (::fstatat(folderHandle, QFile::encodeName(fileName).constData(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return QString::fromLocal8Bit(std::strerror(errno));
        return d->exists ? QStringLiteral("the file was removed") : QString();
    }
    if (d->exists && sameEntry(now, d->file))
        return QString();
    if (S_ISLNK(now.st_mode))
        return QStringLiteral("a link was put in its place");
    if (S_ISDIR(now.st_mode))
        return QStringLiteral("a folder was put in its place");
    return QStringLiteral("another file took its name");
}
