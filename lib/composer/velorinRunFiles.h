#pragma once

#include <QString>
#include <QStringList>

class velorinRunFilesPrivate;

// The files one run may write, and nothing else. Each granted file is
// written into a temporary file beside the file it lands on (same folder,
// hidden name ".<name>.run-XXXXXX"), which commit() puts in place whole by a
// rename; discard(), or the destructor, removes the temporary files and
// leaves every earlier file as it was. A temporary file is held by its
// process while it lasts: one left by a process that ended mid-run is
// removed when its target is next granted.
//
// Relative names are taken against the folder given at construction; a
// file is written where it lands (landing()): through folder links, and
// through a link to a file onto the file it names.
//
// A new file takes the user's umask. The file that replaces an earlier one
// takes its permissions, its group (where the user may give it), its
// extended attributes and with them its access control lists; its owner
// stays the user's. A file of several names (hard links) gets a new file
// under the name written; its other names keep the earlier results.
// workingFile() may be called from the evaluating thread while the run lasts;
// grant(), commit() and discard() come before or after it.
class velorinRunFiles
{
public:
    explicit velorinRunFiles(const QString &folder);
    ~velorinRunFiles();
    velorinRunFiles(const velorinRunFiles &) = delete;
    velorinRunFiles &operator=(const velorinRunFiles &) = delete;

    // The absolute, cleaned path of name, relative names taken against folder.
    static QString absolute(const QString &folder, const QString &name);
    // Where a file of that name lands: the absolute path with the links of
    // its folders resolved and a link to a file followed.
    static QString landing(const QString &folder, const QString &name);

    // Creates the temporary file for name; false, with the reason in error,
    // when the name holds control characters, the file it lands on is no
    // plain file or one the user may not write, or its folder takes none.
    bool grant(const QString &name, QString *error = nullptr);
    // The temporary file a run writes in place of name; empty when name was
    // not granted.
    QString workingFile(const QString &name) const;
    // Where the names granted land.
    QStringList targets() const;

    // Puts each temporary file that holds a whole value-function file in
    // place of its target, its data on the disk before it takes the name, and
    // removes the others (their targets stay as they were). Gives the targets
    // replaced; a rename that fails is logged at level 256 and its target
    // stays.
    QStringList commit();
    void discard();

private:
    velorinRunFilesPrivate *d;
};
