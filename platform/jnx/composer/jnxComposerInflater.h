#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class jnxComposerInflaterPrivate;

// Inflates the compressed text of a binary composition file piece by piece,
// as read from a device: what qCompress() writes, the inflated size on four
// bytes (big-endian) and then a zlib stream. The size is known before any
// byte is inflated, and no piece goes past it: a file whose stream holds more
// than it announces is damaged. From the first piece asked for on, a thread
// of its own reads the device and inflates a few pieces ahead of the caller,
// who meanwhile goes on with those it has.
class jnxComposerInflater
{
public:
    // The device stands at the size; it is not owned, and no other reads it
    // once a piece was asked for, until the inflater is gone.
    explicit jnxComposerInflater(QIODevice *device);
    ~jnxComposerInflater();

    jnxComposerInflater(const jnxComposerInflater &) = delete;
    jnxComposerInflater &operator=(const jnxComposerInflater &) = delete;

    // Reads the size; false when the device holds fewer than four bytes.
    bool start();
    // The size the text announces.
    qint64 announcedSize() const;
    // The next piece of text, empty after the last; false, with why, when
    // the stream is damaged, ends short of its size or goes past it (and so
    // for every piece after).
    bool next(QByteArray &piece, QString &reason);

private:
    jnxComposerInflaterPrivate *d;
};
