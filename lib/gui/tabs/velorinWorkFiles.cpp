#include "velorinWorkFiles.h"

#include <QDir>
#include <QStandardPaths>

QString velorinWorkFiles::path(const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/work");
    QDir().mkpath(folder);
    return QDir(folder).absoluteFilePath(name);
}
