#pragma once

#include <QString>

// The files the program writes for its own runs (the spot price and price
// hours files a calibration or a control path reads) live in the user's
// cache folder of the program, never beside the user's files.
namespace velorinWorkFiles {

// The absolute path of the work file name; its folder is created when
// missing (a failure shows when the file is written).
QString path(const QString &name);

} // namespace velorinWorkFiles
