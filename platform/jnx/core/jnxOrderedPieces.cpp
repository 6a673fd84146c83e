/*
 * Runs the makers given to add() in the background and passes their results to one callback in the
 * order of the calls. The futures wait in a queue: add() appends one and drains the front while
 * the queue exceeds its bound, finish() drains the rest.
 */
#include "jnxOrderedPieces.h"

#include "jnxBackgroundRun.h"

#include <QFuture>
#include <QThread>

#include <deque>

class jnxOrderedPiecesPrivate
{
public:
    // Hands on the earliest piece once made (made here when no thread took
    // it yet); false once handOn returned false.
    bool handFront();

    std::function<bool(const QByteArray &)> handOn;
    std::deque<QFuture<QByteArray>> underWay;
    int ahead = 1;
    bool stopped = false;
};

bool jnxOrderedPiecesPrivate::handFront()
{
    QFuture<QByteArray> front = underWay.front();
    underWay.pop_front();
    const QByteArray piece = front.result();
    // After a stop, finish() may still pop one piece here; the short circuit keeps it from handOn.
    stopped = stopped || !handOn(piece);
    return !stopped;
}

jnxOrderedPieces::jnxOrderedPieces(const std::function<bool(const QByteArray &)> &handOn)
    : d(new jnxOrderedPiecesPrivate)
{
    d->handOn = handOn;
    // With a bound of 2, the third add() waits for the first piece.
    d->ahead = qMax(2, QThread::idealThreadCount());
}

jnxOrderedPieces::~jnxOrderedPieces()
{
    for (QFuture<QByteArray> &piece : d->underWay)
        piece.waitForFinished();
    delete d;
}

bool jnxOrderedPieces::add(const std::function<QByteArray()> &make)
{
    if (d->stopped)
        return false;
    d->underWay.push_back(jnxBackgroundRun::start(make));
    while (int(d->underWay.size()) > d->ahead)
        if (!d->handFront())
            return false;
    return true;
}

bool jnxOrderedPieces::finish()
{
    while (!d->underWay.empty() && d->handFront()) {
    }
    return !d->stopped;
}
