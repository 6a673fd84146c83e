#pragma once

#include <QString>

#include <memory>

#include <sys/types.h>

class velorinRunTargetPrivate;

// A file a run is to write, resolved once: its name, where it lands
// (velorinRunFiles::landing) and what lay there then, by identity (device
// and inode) of the file and of its folder. The question about the file, its
// grant and the run's commit all go by this one resolution: a name that
// later stands for something else (a link put in its place, another file,
// another folder) is refused, never followed.
class velorinRunTarget
{
public:
    // A null target: nothing resolved.
    velorinRunTarget();

    // Resolves name now, a relative name taken against folder.
    static velorinRunTarget resolve(const QString &folder, const QString &name);

    bool isNull() const;
    // The absolute, cleaned name, as the run's writers give it.
    QString name() const;
    // Where it lands: the folders' links resolved and a link to a file followed.
    QString landing() const;
    // Whether something lay at landing() when it was resolved.
    bool exists() const;

    // Why the entry named fileName in the open folder folderHandle is not
    // what was resolved at landing(): another folder, a link put in the
    // file's place, another file, or the file gone. Empty when it is the
    // same; links are not followed.
    QString changed(int folderHandle, const QString &fileName) const;
    // As changed(), for the folder: empty when folderHandle is the open
    // folder of landing() as it was resolved, and its path still leads there.
    QString folderChanged(int folderHandle) const;

private:
    std::shared_ptr<const velorinRunTargetPrivate> d;
};
