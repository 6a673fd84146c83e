#pragma once

#include <QByteArray>

#include <functional>

class jnxOrderedPiecesPrivate;

// Pieces of bytes made side by side on computation threads (see
// jnxBackgroundRun) and handed on in the order they were asked for, on the
// thread that asks for them: a few are made ahead while the earlier ones are
// handed on, no more, so that a long output costs a few pieces of memory.
class jnxOrderedPieces
{
public:
    // handOn takes each piece in order; false stops the handing on.
    explicit jnxOrderedPieces(const std::function<bool(const QByteArray &piece)> &handOn);
    // Waits for the pieces still being made; hands on none of them.
    ~jnxOrderedPieces();

    jnxOrderedPieces(const jnxOrderedPieces &) = delete;
    jnxOrderedPieces &operator=(const jnxOrderedPieces &) = delete;

    // Starts making the next piece, handing on the earliest ones while more
    // than a few are under way; false once handOn returned false.
    bool add(const std::function<QByteArray()> &make);
    // Hands on every piece still under way; false when handOn returned false.
    bool finish();

private:
    jnxOrderedPiecesPrivate *d;
};
