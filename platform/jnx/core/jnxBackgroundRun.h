#pragma once

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <functional>

// Long computations off the window thread, each on a thread of its own
// that runs below the priority of the thread that started it: on a busy
// machine the window thread comes first and answers at once, while on an
// idle one the computations run as fast as before. A thread is made for each
// computation by the thread that starts it, whose priority and rights it
// takes, and ends with it: going back up in priority takes a privilege on
// some systems, and a thread kept from an earlier start would hold the
// rights of that time.
class jnxBackgroundRun
{
public:
    // Starts function on a thread of its own. Should the thread that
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

    // Calls work(0), ..., work(count - 1) side by side on computation
    // threads started as start() starts them and on the calling thread,
    // each index once, and returns when every call has returned. first,
    // when given, runs on the calling thread before it takes an index, while
    // the others start: they may wait for what it finds.
    static void forEach(int count, const std::function<void(int)> &work, const std::function<void()> &first = {});

    // How much nicer than the thread that started it a computation runs
    // where a thread has a niceness of its own (Linux); elsewhere it takes
    // the system's low thread priority. On a core shared with the window thread
    // it gets about a quarter of its time; not less, since the window waits
    // for a cancelled run to wind down.
    static const int niceness = 5;

private:
    // The threads of the computations, each ending once its computation
    // has ended.
    static QThreadPool *pool();
    // Lowers the calling thread's priority.
    static void lowerPriority();
};
