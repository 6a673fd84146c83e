/*
 * Reads a file whole as text or scans it for bytes above 127. Both functions open it through one
 * helper, which gives resource paths directly to QFile.
 */
#include "jnxFile.h"

#include "jnxWriteTarget.h"

#include <QDebug>
#include <QFile>

namespace {

// Opens fileName into file, read-only, as the header tells.
bool openToRead(const QString &fileName, QFile &file)
{
    if (!fileName.startsWith(QLatin1Char(':')))
        return jnxWriteTarget::heldForReading(fileName).openToRead(file);
    file.setFileName(fileName);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

QString jnxReadFile(const QString &fileName)
{
    QFile file;
    if (!openToRead(fileName, file)) {
        qDebug().noquote() << "Unable to read file" << fileName;
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

bool jnxIsBinary(const QString &fileName)
{
    QFile file;
    if (!openToRead(fileName, file))
        return false;
    char buffer[65536];
    qint64 n;
    // A read error gives -1 and ends the scan just as the end of the file does.
    while ((n = file.read(buffer, sizeof(buffer))) > 0) {
        // Plain char may be signed, making byte 200 read as -56.
        for (qint64 i = 0; i < n; ++i)
            if (static_cast<unsigned char>(buffer[i]) > 127)
                return true;
    }
    return false;
}
