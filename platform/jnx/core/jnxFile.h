#pragma once

#include <QString>

// A file other than a resource (":...") is read from the one held under its
// name (jnxWriteTarget::heldForReading()), through the descriptor checked to
// be it and a regular file: a pipe under the name is refused at once, never
// waited for.

// The whole content of a file, decoded as UTF-8. When the file cannot be
// opened, writes "Unable to read file" and the file name to
// the debug output and returns "".
QString jnxReadFile(const QString &fileName);

// True when the file holds a byte above 127: the binary form of a composition
// file (the ascii form is pure ASCII). A file that cannot be opened gives
// false.
bool jnxIsBinary(const QString &fileName);
