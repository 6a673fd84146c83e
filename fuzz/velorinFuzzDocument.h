#pragma once

#include <QByteArray>
#include <QString>

// Fuzz inputs as document files, for the readers' file path (the plain and
// the compressed branch, which a string never reaches).
namespace velorinFuzzDocument {

// Writes bytes into the one document file of the process (in a temporary
// folder of its own) and returns its path; a null path when it cannot.
QString write(const QByteArray &bytes);
// bytes as the program writes a binary composition file: the magic, then
// the compressed bytes.
QByteArray binary(const QByteArray &bytes);
// bytes read as UTF-8 and written in UTF-16 with a byte-order mark, the
// encoding the stream reader takes from it (little-endian).
QByteArray utf16(const QByteArray &bytes);

} // namespace velorinFuzzDocument
