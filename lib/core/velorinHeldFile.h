#pragma once

#include <QString>

class velorinHeldFilePrivate;

// A new file of a unique name that its process holds, by an exclusive lock,
// while the object lives; the lock goes with the process, however it ends.
// A file of that kind no process holds any more was left by one that ended
// unexpectedly: removeIfAbandoned() removes it, and never one still held.
class velorinHeldFile
{
public:
    velorinHeldFile();
    ~velorinHeldFile();
    velorinHeldFile(const velorinHeldFile &) = delete;
    velorinHeldFile &operator=(const velorinHeldFile &) = delete;

    // Creates and holds a new, empty file named like pattern, whose last six
    // characters "XXXXXX" are replaced; mode 0600. False, with the reason in
    // error, when the folder takes no file.
    bool create(const QString &pattern, QString *error = nullptr);
    // The file's name while it is held; empty otherwise.
    QString fileName() const;
    // The open descriptor of the held file; -1 when none is held.
    int handle() const;
    // Lets the file go; it stays on disk.
    void release();

    // Removes the regular file fileName when no process holds it; true when
    // it was removed.
    static bool removeIfAbandoned(const QString &fileName);

private:
    velorinHeldFilePrivate *d;
};
