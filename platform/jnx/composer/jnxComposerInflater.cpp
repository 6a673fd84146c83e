#include "jnxComposerInflater.h"

#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

class jnxComposerInflaterPrivate
{
public:
    static constexpr int pieceSize = 1 << 16;

    QIODevice *device = nullptr;
    z_stream stream{};
    bool open = false;
    bool ended = false;
    qint64 size = 0;
    qint64 inflated = 0;
    QByteArray input;
};

jnxComposerInflater::jnxComposerInflater(QIODevice *device) : d(new jnxComposerInflaterPrivate)
{
    d->device = device;
}

jnxComposerInflater::~jnxComposerInflater()
{
    if (d->open)
        inflateEnd(&d->stream);
    delete d;
}

bool jnxComposerInflater::start()
{
    uchar header[4];
    if (d->device->read(reinterpret_cast<char *>(header), 4) != 4)
        return false;
    d->size = qFromBigEndian<quint32>(header);
    d->open = inflateInit(&d->stream) == Z_OK;
    return d->open;
}

qint64 jnxComposerInflater::announcedSize() const
{
    return d->size;
}

bool jnxComposerInflater::next(QByteArray &piece, QString &reason)
{
    piece.clear();
    if (d->ended)
        return true;
    piece.resize(jnxComposerInflaterPrivate::pieceSize);
    z_stream &s = d->stream;
    s.next_out = reinterpret_cast<Bytef *>(piece.data());
    s.avail_out = uInt(piece.size());
    while (s.avail_out > 0) {
        if (s.avail_in == 0) {
            d->input = d->device->read(jnxComposerInflaterPrivate::pieceSize);
            s.next_in = reinterpret_cast<Bytef *>(d->input.data());
            s.avail_in = uInt(d->input.size());
        }
        const bool more = s.avail_in > 0;
        const int result = inflate(&s, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            d->ended = true;
            break;
        }
        // Z_BUF_ERROR: no progress, for want of input when there is none left.
        if (result != Z_OK) {
            reason = result == Z_BUF_ERROR && !more ? QStringLiteral("its compressed stream ends short")
                                                    : QStringLiteral("its compressed stream is damaged");
            return false;
        }
    }
    piece.resize(piece.size() - int(s.avail_out));
    d->inflated += piece.size();
    if (d->inflated > d->size) {
        reason = QStringLiteral("its compressed stream holds more than the %1 bytes it announces").arg(d->size);
        return false;
    }
    if (d->ended && d->inflated < d->size) {
        reason = QStringLiteral("its compressed stream holds %1 bytes instead of the %2 it announces")
                     .arg(d->inflated)
                     .arg(d->size);
        return false;
    }
    return true;
}
