#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// One policy for every file the program replaces, through the folder it
// holds open (never by path): the new content goes to a file of its own
// beside the target, made in that folder, which takes the target's name once
// it is on the disk. A file of several names (hard links) gets a new file
// under the name written, its other names keep the earlier content. A new
// file takes the mode the system gives a file made with 0666 (the umask, a
// folder's default access control list).
//
// The file that replaces an earlier one has exactly the earlier one's
// access, never wider: an access control list it took from its folder's
// default and the earlier file lacked is removed. From the user's own file
// it takes the permissions, set-id bits included, the group (where the user
// may give it), the extended attributes and with them the access control
// list; where that list is not taken over, the owning group has what the
// list's entry for it let it have (never the list's mask). From another user's file it takes the permissions without set-id
// bits, the owning group's limited by that file's access control list, and
// neither its list nor its other attributes. Its owner stays the user's.
// Where the earlier file's group cannot be given to it, its group and
// others each get only what the earlier file gave both its group and
// others, and no set-group-id bit: no one gains access by the other group.
namespace jnxReplaceFile {

// Creates a new file in the open folder, named prefix and six random
// characters, for reading and writing, links not followed, held by an
// exclusive lock while it is open (the lock goes with its process, however
// it ends); its descriptor, its name in *name, or -1 with errno set; no
// file is left by a failed attempt. mode is 0600 for a file that
// replaces another (it takes that file's mode at the end), 0666 for a new
// one. The file is recorded as a temporary file of the file named of in
// that folder, in the program's own records (the folder "temporaries" of
// the user's data folder of the program, of the user's own: jnxOwnFolder;
// removeAbandoned()), until it is put in place or removed (putInPlace(),
// removeIfStill(), forget()). It is made without a name, held and recorded
// before it takes one: a process ended at any point leaves no file, or one
// that is recorded. Where neither a birth time nor an attribute can mark it,
// there is no such folder, or its file system makes no file without a name,
// it is not recorded, and never removed as abandoned.
int create(int folder, const QString &prefix, const QString &of, mode_t mode, QByteArray *name);

// The kinds of temporary files: of saves and of runs.
constexpr const char *saveKind = "save-";
constexpr const char *runKind = "run-";

// The prefix of the temporary files of the file name: hidden, name, a dot
// and kind and, where name is long, cut so that the temporary's name stays
// within what the folder takes: ".NAME.save-XXXXXX", ".NAME.run-XXXXXX".
// The kind tells a save's from a run's; whether one is the program's at all
// only its record tells (removeAbandoned()).
QString temporaryPrefix(const QString &name, const QString &kind);

// Removes from the open folder the temporary files of the file name, of
// saves and of runs, that this program made and abandoned: those its
// records name with their device, inode and birth (and the token they
// carry as an attribute where the file system takes one), still of one
// link, the user's, held open or locked by no process anywhere. A record
// whose file is gone or is another is dropped, never acted on; a file no
// record names is never removed, whatever its name, nor is an entry of the
// records folder that is no record the program wrote.
void removeAbandoned(int folder, const QString &name);

// Whether the entry of status in the open folder is another user's that
// the folder's sticky bit keeps from being replaced by the user.
bool keptByFolder(int folder, const struct stat &status);

// Removes the file name of the open folder by the rule of removeAbandoned(),
// whichever file it is a temporary of; true when it was removed.
bool removeIfAbandoned(int folder, const QByteArray &name);

// Drops the record of the open file fd: it is no temporary file any more
// (kept for the user), and is never removed as abandoned.
void forget(int fd);

// Gives the new file fd the access of the earlier file, status, read from
// it opened in folder without following a link. False, with why in
// *reason, when its access cannot be made the earlier one's; what else it
// does not take over is added to *untaken.
bool takeOver(int fd, int folder, const QByteArray &earlier, const struct stat &status, QString *reason,
              QStringList *untaken);

// Puts the file fd, named temporary in folder, in place of target: what the
// earlier file had taken over (when there is one), its data on the disk
// before it takes the name, the folder's entries after, its record dropped
// once it has the name. False, with why in
// *reason, when it stays where it is; once in place, what was not done
// (attributes not taken over, the folder not synced) in *notes, empty when
// all was.
bool putInPlace(int fd, int folder, const QByteArray &temporary, const QByteArray &target, QString *reason,
                QString *notes);

// Removes the entry name of folder when it is still the open file fd, and
// drops its record.
void removeIfStill(int fd, int folder, const QByteArray &name);

} // namespace jnxReplaceFile
