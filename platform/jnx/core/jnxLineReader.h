#pragma once

#include <QString>

class jnxLineReaderPrivate;

// Reads a text file line by line with a bound on every line: a file that
// holds no line end (a device such as /dev/zero, a huge file of one line)
// costs no more than the bound. Only a regular file is read: a device or a
// pipe may never end, and opening a pipe waits for a writer. The file read is
// the one held under its name (jnxWriteTarget::heldForReading()), every byte
// through the descriptor checked to be that file.
class jnxLineReader
{
public:
    // Characters a line may hold unless readLine() is given another bound.
    static constexpr int maximumLineLength = 1 << 20;

    jnxLineReader();
    ~jnxLineReader();

    jnxLineReader(const jnxLineReader &) = delete;
    jnxLineReader &operator=(const jnxLineReader &) = delete;

    // False, with error() telling why, when the file is not a regular file,
    // not the one held under its name, or cannot be opened.
    bool open(const QString &fileName);
    bool atEnd() const;
    // The next line without its end; false, with error() telling why, when
    // it holds more than maximumLength characters (nothing more is read).
    bool readLine(QString &line, int maximumLength = maximumLineLength);
    // The number of the last line read, from 1.
    qint64 lineNumber() const;
    // The file's size in bytes.
    qint64 size() const;
    QString error() const;
    // Whether the last open() refused the file (no regular file, not the
    // one held), rather than failed to open it.
    bool refused() const;

private:
    jnxLineReaderPrivate *d;
};
