#pragma once

#include <QString>

// A folder the program keeps for itself (its records, its work files):
// reached from the root, one name at a time, following only links of the
// user's own or the system's, and held only when it is the user's and no one
// else may write it. What the program removes from such a folder was
// therefore put there by the user or the program, never planted or reached
// through someone else's link.
namespace jnxOwnFolder {

// Opens the folder at the absolute path for reading, the folders missing on
// the way made (mode 0700) when make is set, and then the folder, when it is
// the user's, kept from the writes of others; its descriptor, or -1 with why
// in *reason (when given) when it cannot be had as a folder of the user's
// own.
int open(const QString &path, bool make, QString *reason = nullptr);

// Where the open folder fd lies, every link resolved; empty when unknown.
QString pathOf(int fd);

// Removes the entry name of the open folder, a folder with everything in it
// (no link followed); false when something stayed.
bool removeTree(int folder, const QByteArray &name);

} // namespace jnxOwnFolder
