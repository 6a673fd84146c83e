#pragma once

#include <QString>

class QFontMetrics;

// A file's path as the user is shown it: quoted, with every character that
// could not be told from another escaped (\n, \t, \r, \\, \" and \u{XXXX}
// for control and invisible characters, spaces other than the blank, and
// letters of another script inside a word, such as a Cyrillic letter among
// Latin ones). Two different paths never show alike.
namespace velorinShownPath {

// The quoted, escaped path, with native separators; a path of more than
// jnxQuotedLength characters by its prefix and its length, "/d/…" (5000
// characters).
QString quoted(const QString &path);
// quoted(path) within width pixels: whole, or cut in the middle of its
// folders with its file name kept (cut in its middle when even the name is
// too wide).
QString elided(const QString &path, const QFontMetrics &metrics, int width);
// Whether the name holds a control character or a line or paragraph
// separator.
bool hasControlCharacters(const QString &name);

} // namespace velorinShownPath
