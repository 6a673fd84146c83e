#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <sys/mount.h>

#include <cerrno>

// A file system of a given size (a tmpfs mounted on a temporary folder) for
// the failures of a full or read-only disk. Mounting needs the right to mount
// (root): isValid() is false without it, and the test skips:
//     velorinSmallFileSystem disk(160);
//     if (!disk.isValid())
//         GTEST_SKIP() << disk.failure();
class velorinSmallFileSystem
{
public:
    explicit velorinSmallFileSystem(int kibibytes)
    {
        if (!folder.isValid()) {
            reason = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
        if (::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            reason = QStringLiteral("no small file system can be mounted here: %1").arg(qt_error_string(errno));
            return;
        }
        mounted = true;
    }
    ~velorinSmallFileSystem()
    {
        if (mounted)
            ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH);
    }
    velorinSmallFileSystem(const velorinSmallFileSystem &) = delete;
    velorinSmallFileSystem &operator=(const velorinSmallFileSystem &) = delete;

    bool isValid() const { return mounted; }
    QString failure() const { return reason; }
    QString filePath(const QString &name) const { return folder.filePath(name); }

    // Fills the free room but about that many kibibytes with a file "filler";
    // false when it cannot be written.
    bool leaveFree(int kibibytes) const
    {
        const qint64 free = QStorageInfo(folder.path()).bytesAvailable();
        const qint64 size = free - qint64(kibibytes) * 1024;
        if (size <= 0)
            return size > -4096;
        QFile filler(folder.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        return filler.write(QByteArray(int(size), 'f')) == size && filler.flush();
    }

    // Mounted again read-only: nothing more can be written, by root either.
    bool setReadOnly() const
    {
        return ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }

private:
    QTemporaryDir folder;
    bool mounted = false;
    QString reason;
};
