#pragma once

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <functional>

// Long computations off the window thread, on threads kept for them that all
// run at one priority below the window thread's: on a busy machine the
// window thread comes first and answers at once, while on an idle one the
// computations run as fast as before. Whichever thread starts a computation,
// the window thread or a computation thread, the computation runs at that
// same level.
class jnxBackgroundRun
{
public:
    // Starts function on a computation thread. Should the thread that
    // started it wait for it before one is free, that thread runs it itself,
    // keeping its own priority.
    template <typename Function>
    static auto start(Function function) -> QFuture<decltype(function())>
    {
        QThread *const starter = QThread::currentThread();
        return QtConcurrent::run(pool(), [function, starter]() mutable {
            if (QThread::currentThread() != starter)
                takeComputationLevel();
            return function();
        });
    }

    // Calls work(0), ..., work(count - 1) side by side on computation
    // threads and on the calling thread, each index once, and returns when
    // every call has returned. first, when given, runs on the calling thread
    // before it takes an index, while the others start: they may wait for
    // what it finds, but not past a failure of first. Should first or a call
    // of work throw, no index is handed out any more and, once the calls
    // under way have returned, the first exception thrown is thrown again
    // here: forEach never returns while a call of work still runs.
    static void forEach(int count, const std::function<void(int)> &work, const std::function<void()> &first = {});

    // How much nicer than the window thread every computation thread runs
    // where a thread has a niceness of its own (Linux); the window thread's
    // niceness is read when the first computation starts. Elsewhere they
    // take the system's low thread priority. On a core shared with the window
    // thread a computation gets about a quarter of its time; not less, since
    // the window waits for a cancelled run to wind down.
    static const int niceness = 5;

    // Waits for the computations under way, then ends the threads kept for
    // the next ones: those start on threads made anew, which take the rights
    // of the thread that makes them (after a thread changed its own).
    static void endThreads();

private:
    // The computation threads, kept for the next computation.
    static QThreadPool *pool();
    // Puts the calling thread, a computation thread, at the computations'
    // level.
    static void takeComputationLevel();
};
