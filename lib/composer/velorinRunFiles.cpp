#include "velorinRunFiles.h"

#include "velorinShownPath.h"

#include <jnxLogger.h>
#include <velorinHeldFile.h>
#include <velorinValueFunctionFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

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

// Gives the new file fd what the earlier file had that the user set: group
// (and owner, where allowed), permissions, extended attributes (access
// control lists among them). What the system refuses is left as it is.
void takeOver(int fd, const QString &earlier, const struct stat &status)
{
    if (::fchown(fd, status.st_uid, status.st_gid) != 0 && ::fchown(fd, uid_t(-1), status.st_gid) != 0) {
        // The group is the user's default one.
    }
    ::fchmod(fd, status.st_mode & 07777);
    const int from = ::open(QFile::encodeName(earlier).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0)
        return;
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

// Makes the folder's entries (a rename) reach the disk.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

class velorinRunFilesPrivate
{
public:
    QString folder;
    // Where each granted name lands -> its temporary file.
    QMap<QString, std::shared_ptr<velorinHeldFile>> working;

    // Puts the temporary file in place of target; false, with the reason in
    // error, when it stays where it is.
    static bool putInPlace(velorinHeldFile &file, const QString &target, QString *error);
};

bool velorinRunFilesPrivate::putInPlace(velorinHeldFile &file, const QString &target, QString *error)
{
    struct stat earlier;
    if (::stat(QFile::encodeName(target).constData(), &earlier) == 0)
        takeOver(file.handle(), target, earlier);
    else
        ::fchmod(file.handle(), 0666 & ~currentUmask());
    if (::fsync(file.handle()) != 0) {
        *error = systemError();
        return false;
    }
    if (!file.rename(target, error))
        return false;
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

velorinRunFiles::velorinRunFiles(const QString &folder) : d(new velorinRunFilesPrivate)
{
    d->folder = folder;
}

velorinRunFiles::~velorinRunFiles()
{
    discard();
    delete d;
}

QString velorinRunFiles::absolute(const QString &folder, const QString &name)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

QString velorinRunFiles::landing(const QString &folder, const QString &name)
{
    QString path = absolute(folder, name);
    // As many links as the system follows in one path.
    for (int links = 0; links < 40; ++links) {
        const QFileInfo info(path);
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (!parent.isEmpty())
            path = QDir(parent).filePath(info.fileName());
        const QFileInfo landed(path);
        if (!landed.isSymLink())
            return path;
        path = QDir::cleanPath(landed.symLinkTarget());
    }
    return path;
}

bool velorinRunFiles::grant(const QString &name, QString *error)
{
    QString reason;
    if (velorinShownPath::hasControlCharacters(name)) {
        if (error)
            *error = QStringLiteral("the name holds control characters");
        return false;
    }
    const QString target = landing(d->folder, name);
    if (d->working.contains(target))
        return true;
    const QByteArray encoded = QFile::encodeName(target);
    struct stat status;
    if (::lstat(encoded.constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            reason = S_ISDIR(status.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is no plain file");
        else if (::access(encoded.constData(), W_OK) != 0)
            reason = QStringLiteral("the file may not be written (%1)").arg(systemError());
    }
    if (reason.isEmpty()) {
        removeAbandonedFragments(target);
        auto file = std::make_shared<velorinHeldFile>();
        const QString pattern = QFileInfo(target).absolutePath() + QLatin1Char('/') + fragmentPrefix(target)
                                + QStringLiteral("XXXXXX");
        if (file->create(pattern, &reason)) {
            d->working.insert(target, file);
            return true;
        }
    }
    if (error)
        *error = reason;
    return false;
}

QString velorinRunFiles::workingFile(const QString &name) const
{
    const auto file = d->working.constFind(landing(d->folder, name));
    return file == d->working.cend() ? QString() : file.value()->fileName();
}

QStringList velorinRunFiles::targets() const
{
    return d->working.keys();
}

QStringList velorinRunFiles::commit()
{
    QStringList replaced;
    for (auto entry = d->working.cbegin(); entry != d->working.cend(); ++entry) {
        const QString &target = entry.key();
        velorinHeldFile &file = *entry.value();
        const QString temporary = file.fileName();
        QString error;
        if (!velorinValueFunctionFile::isValueFunctionFile(temporary)) {
            QFile::remove(temporary);
        } else if (velorinRunFilesPrivate::putInPlace(file, target, &error)) {
            replaced << target;
        } else {
            jnxLog(256, QStringLiteral("Unable to put %1 in place: %2. The earlier file was kept.")
                            .arg(velorinShownPath::quoted(target), error));
            QFile::remove(temporary);
        }
        file.release();
    }
    d->working.clear();
    return replaced;
}

void velorinRunFiles::discard()
{
    for (const auto &file : qAsConst(d->working)) {
        QFile::remove(file->fileName());
        file->release();
    }
    d->working.clear();
}
