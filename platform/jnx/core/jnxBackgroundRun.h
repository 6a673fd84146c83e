#pragma once

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

// Long computations off the window thread, on threads of their own that run
// below the priority of the thread that made them: on a busy machine the
// window thread comes before them and answers at once, while on an idle one
// they run as fast as before.
class jnxBackgroundRun
{
public:
    // Starts function on one of those threads. Should the thread that
    // started it wait for it before one is free, that thread runs it itself,
    // keeping its own priority.
    template <typename Function>
    static auto start(Function function) -> QFuture<decltype(function())>
    {
        QThread *const starter = QThread::currentThread();
        return QtConcurrent::run(pool(), [function, starter]() mutable {
            if (QThread::currentThread() != starter)
                lowerPriority();
            return function();
        });
    }

    // How much nicer than the thread that made them those threads run where
    // a thread has a niceness of its own (Linux); elsewhere they take the
    // system's low thread priority. On a core shared with the window thread
    // they get about a quarter of its time; not less, since the window waits
    // for a cancelled run to wind down on them.
    static const int niceness = 5;

private:
    // The pool of those threads, used by start() alone.
    static QThreadPool *pool();
    // Lowers the calling thread's priority, once for each thread: it never
    // goes back, which takes a privilege on some systems.
    static void lowerPriority();
};
