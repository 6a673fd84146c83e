#pragma once

#include <QString>

#include <memory>

class QFile;
class velorinRunFilePrivate;
class velorinRunTarget;

// One file a run writes. A temporary file beside its target (same folder,
// hidden name ".<name>.run-XXXXXX") stands for it from its creation to the
// commit: it is held open by its descriptor and by the open folder it lies
// in, and never opened again by name, so that nothing put in its place or in
// its folder's receives the run's results. Its writer says when what it wrote
// is whole; only a whole file is put in place, and only while the target's
// name still stands for what was resolved (velorinRunTarget).
//
// open(), setWhole() and isWhole() may be called from the evaluating thread
// while the run lasts; the rest comes before or after it (velorinRunFiles).
class velorinRunFile
{
public:
    ~velorinRunFile();
    velorinRunFile(const velorinRunFile &) = delete;
    velorinRunFile &operator=(const velorinRunFile &) = delete;

    // Creates the temporary file of target, removing those its earlier runs
    // and saves abandoned (jnxReplaceFile::removeAbandoned()); null, with the
    // reason in error, when the name no longer stands for what was resolved,
    // the file it lands on is no plain file or one the user may not write,
    // or its folder takes none.
    static std::shared_ptr<velorinRunFile> create(const velorinRunTarget &target, QString *error);

    const velorinRunTarget &target() const;
    // The temporary file's path, as it was created.
    QString fileName() const;

    // Opens file on a descriptor of its own to the temporary file, for
    // reading and writing; false when no descriptor is left.
    bool open(QFile &file) const;
    // What the writer says of its output; not whole until it says so.
    void setWhole(bool whole);
    bool isWhole() const;

    // Puts the temporary file in place of its target, with the earlier
    // file's owner, mode and attributes where the user may give them, its
    // data on the disk before it takes the name; false, with the reason in
    // error, when it stays where it is.
    bool putInPlace(QString *error);
    // Removes the temporary file (while it still lies under its name) and
    // lets it go; its target stays as it was.
    void remove();

private:
    velorinRunFile();
    velorinRunFilePrivate *d;
};
