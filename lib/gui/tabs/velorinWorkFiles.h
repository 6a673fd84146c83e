#pragma once

#include <QString>

// The files the program writes for its own runs (the spot price and price
// hours files a calibration or a control path reads) live in the user's
// cache folder of the program, never beside the user's files, in a folder of
// the running program's own: two programs at once never share one. The
// folder goes when the program ends; one left by a program that ended
// unexpectedly goes, with the held file that recorded it, when another one
// first asks for a work file; a folder without that record is never removed.
// The cache folder is resolved once, only links of the user's own followed,
// and taken only when it is the user's and no one else may write it
// (jnxOwnFolder), so that its files are written without a question about
// them.
namespace velorinWorkFiles {

// The absolute path of the work file name in the program's own folder; the
// folder is created when missing (a failure shows when the file is written).
QString path(const QString &name);
// Why no work file can be written, naming the folder (no folder of the
// program's own could be had there): a run that needs one is refused with
// it. Empty when work files can be written.
QString refusal();
// Whether path lies in the work folder of this or another running program:
// a file that goes when that program ends.
bool holds(const QString &path);

} // namespace velorinWorkFiles
