#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// One policy for every file the program replaces, through the folder it
// holds open (never by path): the new content goes to a file of its own
// beside the target, made in that folder, which takes the target's name once
// it is on the disk. The file that replaces an earlier one takes its
// permissions, its group (where the user may give it), its extended
// attributes and with them its access control lists; its owner stays the
// user's. A file of several names (hard links) gets a new file under the
// name written, its other names keep the earlier content. A new file takes
// the mode the system gives a file made with 0666 (the umask, a folder's
// default access control list).
namespace jnxReplaceFile {

// Creates a new file in the open folder, named prefix and six random
// characters, for reading and writing, links not followed; its descriptor,
// its name in *name, or -1 with errno set. mode is 0600 for a file that
// replaces another (it takes that file's mode at the end), 0666 for a new
// one.
int create(int folder, const QString &prefix, mode_t mode, QByteArray *name);

// Gives the new file fd what the earlier file, status, had that the user
// set, these read from the earlier file opened in folder without following
// a link; what the system refuses is left as it is.
void takeOver(int fd, int folder, const QByteArray &earlier, const struct stat &status);

// Puts the file fd, named temporary in folder, in place of target: what the
// earlier file had taken over (when there is one), its data on the disk
// before it takes the name, the folder's entries after. False, errno set,
// when it stays where it is.
bool putInPlace(int fd, int folder, const QByteArray &temporary, const QByteArray &target);

// Removes the entry name of folder when it is still the open file fd.
void removeIfStill(int fd, int folder, const QByteArray &name);

} // namespace jnxReplaceFile
