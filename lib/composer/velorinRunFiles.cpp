#include "velorinRunFiles.h"

#include <jnxLogger.h>
#include <velorinValueFunctionFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

class velorinRunFilesPrivate
{
public:
    QString folder;
    // Absolute target -> its temporary file.
    QMap<QString, QString> working;
};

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

bool velorinRunFiles::grant(const QString &name, QString *error)
{
    const QString target = absolute(d->folder, name);
    if (d->working.contains(target))
        return true;
    const QFileInfo info(target);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    d->working.insert(target, file.fileName());
    return true;
}

QString velorinRunFiles::workingFile(const QString &name) const
{
    return d->working.value(absolute(d->folder, name));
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
        const QString &temporary = entry.value();
        if (!velorinValueFunctionFile::isValueFunctionFile(temporary)) {
            QFile::remove(temporary);
            continue;
        }
        // The new file takes the earlier one's permissions, or the usual ones.
        const QFileInfo earlier(target);
        QFile::setPermissions(temporary, earlier.isFile() && !earlier.isSymLink()
                                             ? earlier.permissions()
                                             : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                   | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
        // rename() replaces the target in one step: never a part of a file.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0) {
            replaced << target;
            continue;
        }
        jnxLog(256, QStringLiteral("Unable to put %1 in place: %2. The earlier file was kept.")
                        .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno))));
        QFile::remove(temporary);
    }
    d->working.clear();
    return replaced;
}

void velorinRunFiles::discard()
{
    for (const QString &temporary : qAsConst(d->working))
        QFile::remove(temporary);
    d->working.clear();
}
