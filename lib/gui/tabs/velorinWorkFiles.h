#pragma once

#include <QString>

// The files the program writes for its own runs (the spot price and price
// hours files a calibration or a control path reads) live in the user's
// cache folder of the program, never beside the user's files, in a folder of
// the running program's own: two programs at once never share one. The
// folder goes when the program ends; one left by a program that ended
// unexpectedly goes when another one first asks for a work file. The cache
// folder is resolved once, its links followed, so that its files are
// written without a question about them.
namespace velorinWorkFiles {

// The absolute path of the work file name in the program's own folder; the
// folder is created when missing (a failure shows when the file is written).
QString path(const QString &name);
// Whether path lies in the work folder of this or another running program:
// a file that goes when that program ends.
bool holds(const QString &path);

} // namespace velorinWorkFiles
