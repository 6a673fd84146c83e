#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// The file of that name in a folder the bench keeps to its end, written once
// with what make gives; empty, nothing kept, when make gives null or the
// file cannot be written whole.
inline QString velorinBenchFile(const QString &name, const std::function<QByteArray()> &make)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (QFile::exists(path))
        return path;
    const QByteArray text = make();
    QFile out(path);
    if (text.isNull() || !out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush()) {
        out.remove();
        return QString();
    }
    return path;
}
