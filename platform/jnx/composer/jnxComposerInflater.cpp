#include "jnxComposerInflater.h"

#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class jnxComposerInflaterPrivate
{
public:
    static constexpr int pieceSize = 1 << 16;
    // Pieces inflated ahead of the reader at most.
    static constexpr size_t piecesAhead = 32;

    // A piece as inflated: the text, or why the stream stops there.
    struct Piece
    {
        QByteArray text;
        bool ok;
        QString reason;
    };

    // Inflates the next piece of the stream (see jnxComposerInflater::next()).
    bool inflatePiece(QByteArray &piece, QString &reason);
    // Inflates piece after piece into ahead until the stream ends or fails,
    // or stopping is asked; on a thread of its own.
    void inflateAhead();

    QIODevice *device = nullptr;
    z_stream stream{};
    bool open = false;
    bool ended = false;
    qint64 size = 0;
    qint64 inflated = 0;
    QByteArray input;

    std::thread inflating;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Piece> ahead;
    bool stopping = false;
    // The reader took the piece that ends the stream, or the failure, which
    // every later piece repeats.
    bool done = false;
    bool failed = false;
    QString failure;
};

bool jnxComposerInflaterPrivate::inflatePiece(QByteArray &piece, QString &reason)
{
    piece.clear();
    if (ended)
        return true;
    piece.resize(pieceSize);
    z_stream &s = stream;
    s.next_out = reinterpret_cast<Bytef *>(piece.data());
    s.avail_out = uInt(piece.size());
    while (s.avail_out > 0) {
        if (s.avail_in == 0) {
            input = device->read(pieceSize);
            s.next_in = reinterpret_cast<Bytef *>(input.data());
            s.avail_in = uInt(input.size());
        }
        const bool more = s.avail_in > 0;
        const int result = inflate(&s, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            ended = true;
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
    inflated += piece.size();
    if (inflated > size) {
        reason = QStringLiteral("its compressed stream holds more than the %1 bytes it announces").arg(size);
        return false;
    }
    if (ended && inflated < size) {
        reason = QStringLiteral("its compressed stream holds %1 bytes instead of the %2 it announces")
                     .arg(inflated)
                     .arg(size);
        return false;
    }
    return true;
}

void jnxComposerInflaterPrivate::inflateAhead()
{
    for (;;) {
        Piece piece{QByteArray(), false, QString()};
        piece.ok = inflatePiece(piece.text, piece.reason);
        const bool last = !piece.ok || piece.text.isEmpty();
        std::unique_lock<std::mutex> locker(mutex);
        changed.wait(locker, [this] { return stopping || ahead.size() < piecesAhead; });
        if (stopping)
            return;
        ahead.push_back(std::move(piece));
        changed.notify_all();
        if (last)
            return;
    }
}

jnxComposerInflater::jnxComposerInflater(QIODevice *device) : d(new jnxComposerInflaterPrivate)
{
    d->device = device;
}

jnxComposerInflater::~jnxComposerInflater()
{
    if (d->inflating.joinable()) {
        {
            std::lock_guard<std::mutex> locker(d->mutex);
            d->stopping = true;
        }
        d->changed.notify_all();
        d->inflating.join();
    }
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
    if (d->done) {
        reason = d->failure;
        return !d->failed;
    }
    // The device and the stream are the inflating thread's from the first
    // piece on.
    if (!d->inflating.joinable())
        d->inflating = std::thread([this] { d->inflateAhead(); });
    std::unique_lock<std::mutex> locker(d->mutex);
    d->changed.wait(locker, [this] { return !d->ahead.empty(); });
    jnxComposerInflaterPrivate::Piece taken = std::move(d->ahead.front());
    d->ahead.pop_front();
    d->changed.notify_all();
    d->done = !taken.ok || taken.text.isEmpty();
    d->failed = !taken.ok;
    d->failure = taken.reason;
    piece = std::move(taken.text);
    reason = taken.reason;
    return taken.ok;
}
