#pragma once

#include <QString>
#include <QStringList>

class velorinRunFilesPrivate;

// The files one run may write, and nothing else. Each granted file is
// written into a temporary file beside it (same folder, hidden name), which
// commit() puts in place whole by a rename; discard(), or the destructor,
// removes the temporary files and leaves every earlier file as it was.
// Relative names are taken against the folder given at construction.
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

    // Creates the temporary file for name; false, with the reason in error,
    // when its folder takes none.
    bool grant(const QString &name, QString *error = nullptr);
    // The temporary file a run writes in place of name; empty when name was
    // not granted.
    QString workingFile(const QString &name) const;
    // The absolute names granted.
    QStringList targets() const;

    // Puts each temporary file that holds a whole value-function file in
    // place of its target and removes the others (their targets stay as they
    // were). Gives the targets replaced; a rename that fails is logged at
    // level 256 and its target stays.
    QStringList commit();
    void discard();

private:
    velorinRunFilesPrivate *d;
};
