#pragma once

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

// Long computations off the window thread, on the application's thread
// pool: a pool thread that takes one goes below the priority it had from
// the thread that made it, so that on a busy machine the window thread comes
// first and answers at once, while on an idle one the computations run as
// fast as before. It never goes back up (that takes a privilege on some
// systems): what else the pool runs on it afterwards is background work too.
class jnxBackgroundRun
{
public:
    // Starts function on a thread of the pool. Should the thread that
    // started it wait for it before one is free, that thread runs it itself,
    // keeping its own priority.
    template <typename Function>
    static auto start(Function function) -> QFuture<decltype(function())>
    {
        QThread *const starter = QThread::currentThread();
        return QtConcurrent::run(QThreadPool::globalInstance(), [function, starter]() mutable {
            if (QThread::currentThread() != starter)
                lowerPriority();
            return function();
        });
    }

    // How much nicer than the thread that made it a pool thread runs where
    // a thread has a niceness of its own (Linux); elsewhere it takes the
    // system's low thread priority. On a core shared with the window thread
    // they get about a quarter of its time; not less, since the window waits
    // for a cancelled run to wind down on them.
    static const int niceness = 5;

private:
    // Lowers the calling thread's priority, once for each thread.
    static void lowerPriority();
};
