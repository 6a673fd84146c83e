#pragma once

#include <QString>

#include <sys/types.h>

class velorinHeldFilePrivate;

// A new file of a unique name that its process holds, by an exclusive lock,
// while the object lives; the lock goes with the process, however it ends.
// A file of that kind no process holds any more was left by one that ended
// unexpectedly: removeIfAbandoned() removes it, and never one still held
// nor one the program did not make.
// The file is made in, and removed from, a folder held open: never by a path
// whose folders could be swapped meanwhile.
class velorinHeldFile
{
public:
    velorinHeldFile();
    ~velorinHeldFile();
    velorinHeldFile(const velorinHeldFile &) = delete;
    velorinHeldFile &operator=(const velorinHeldFile &) = delete;

    // Creates and holds a new, empty file in the open folder folderHandle,
    // whose path is folder, named prefix and six random characters, mode as
    // jnxReplaceFile::create() takes it, recorded as a temporary file of the
    // file named of in the folder. False, with the reason in error, when the
    // folder takes no file.
    bool create(int folderHandle, const QString &folder, const QString &prefix, const QString &of, mode_t mode,
                QString *error = nullptr);
    // As create(), for a pattern whose last six characters "XXXXXX" are
    // replaced, in the folder it names, of itself; mode 0600.
    bool create(const QString &pattern, QString *error = nullptr);
    // The file's path while it is held; empty otherwise.
    QString fileName() const;
    // Its name in its folder while it is held; empty otherwise.
    QByteArray name() const;
    // The open descriptor of the held file; -1 when none is held.
    int handle() const;
    // Lets the file go; it stays on disk.
    void release();
    // Removes the file while it still lies under its name, and lets it go.
    void remove();

    // Removes the file at the path fileName when it is one the program made
    // and abandoned (jnxReplaceFile::removeIfAbandoned()); true when it was
    // removed.
    static bool removeIfAbandoned(const QString &fileName);

private:
    velorinHeldFilePrivate *d;
};
