#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of a file as a test compares them: "(unreadable)" for a file
// that cannot be read, which no written content equals.
inline QByteArray velorinBytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Writes the file whole with these bytes, over what it held; false when it
// could not.
inline bool velorinWriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}
