/*
 * Builds the byte forms the fuzzers feed to the readers and stores them under one reused path,
 * each write replacing the document before.
 */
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

QByteArray utf16(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QByteArray encoded("\xff\xfe", 2);
    encoded.reserve(2 + 2 * text.size());
    for (const QChar c : text) {
        // Low byte first, to match the mark FF FE: U+0041 becomes 41 00, a surrogate pair two such
        // units.
        encoded += char(c.unicode() & 0xff);
        encoded += char(c.unicode() >> 8);
    }
    return encoded;
}

} // namespace velorinFuzzDocument
