#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class velorinRunFile;
class velorinRunFilesPrivate;
class velorinRunTarget;

// The files one run may write, and nothing else. Each granted file is
// written into a temporary file beside the file it lands on, held open from
// its creation to the commit (velorinRunFile); commit() puts in place whole
// the files their writers finished, discard(), or the destructor, removes
// the temporary files and leaves every earlier file as it was. A temporary
// file is held by its process while it lasts: one left by a process that
// ended mid-run is removed when its target is next granted.
//
// A file is granted as it was resolved (velorinRunTarget), where the user
// was asked about it: through the links on its way only when the user
// agreed to them, and never through one the program does not write through
// (jnxWriteTarget::refusal()). The grant and the commit refuse a name that
// no longer stands for what was resolved; the run's writers find their
// files by name alone.
//
// A file is replaced by the policy of jnxReplaceFile: a new one takes the
// mode the system gives it, one that replaces an earlier one takes its
// permissions, group, extended attributes and access control lists, and a
// file of several names gets a new file under the name written.
// workingFile() may be called from the evaluating thread while the run lasts;
// grant(), commit() and discard() come before or after it.
class velorinRunFiles
{
public:
    explicit velorinRunFiles(const QString &folder);
    ~velorinRunFiles();
    velorinRunFiles(const velorinRunFiles &) = delete;
    velorinRunFiles &operator=(const velorinRunFiles &) = delete;

    // The absolute path of name, relative names taken against folder, ".."
    // left to be resolved as the system resolves it (jnxWriteTarget::absolute()).
    static QString absolute(const QString &folder, const QString &name);
    // Where a file of that name lands: every link on its way followed.
    static QString landing(const QString &folder, const QString &name);

    // Creates the temporary file for target; false, with the reason in
    // error, when its name holds control characters, it leads through a link
    // not agreed to or never written through, or the file is refused
    // (velorinRunFile::create). Targets that land on one file share it.
    bool grant(const velorinRunTarget &target, QString *error = nullptr);
    // The file a run writes in place of name, a relative name taken against
    // the folder; null when name was not granted. Nothing on the disk is
    // looked at.
    std::shared_ptr<velorinRunFile> workingFile(const QString &name) const;
    // Where the names granted land.
    QStringList targets() const;

    // Puts each file its writer said whole in place of its target and
    // removes the others (their targets stay as they were). Gives the
    // targets replaced; a whole file refused (its target's name now stands
    // for something else, a rename that fails) is logged at level 256, its
    // target stays, and refused, when given, maps the target to the reason.
    QStringList commit(QMap<QString, QString> *refused = nullptr);
    void discard();

private:
    velorinRunFilesPrivate *d;
};
