#include "velorinFuzzDocument.h"

#include <jnxComposerWriter.h>

#include <QFile>
#include <QTemporaryDir>

namespace velorinFuzzDocument {

QString write(const QByteArray &bytes)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("document.vmq"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QByteArray binary(const QByteArray &bytes)
{
    return jnxComposerWriter::binaryMagic() + qCompress(bytes);
}

} // namespace velorinFuzzDocument
