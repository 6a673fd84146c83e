#include "jnxFile.h"

#include <QDebug>
#include <QFile>

QString jnxReadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Unable to read file" << fileName;
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

bool jnxIsBinary(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char buffer[65536];
    qint64 n;
    while ((n = file.read(buffer, sizeof(buffer))) > 0) {
        for (qint64 i = 0; i < n; ++i)
            if (static_cast<unsigned char>(buffer[i]) > 127)
                return true;
    }
    return false;
}
