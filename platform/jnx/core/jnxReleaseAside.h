#pragma once

#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

// Lets go of large values off the calling thread: handing hundreds of
// megabytes back to the system holds the thread that frees them for tens of
// milliseconds, which the window thread cannot spare. Values are freed one
// after the other on a single thread: each free holds the process's memory
// map, which the window thread needs too (a backing store, a large
// allocation), so frees run side by side would make it wait for all of them.
class jnxReleaseAside
{
public:
    // Frees value, an implicitly shared value, there; value is left empty.
    // The task takes its own reference before the caller drops its own, so
    // that the last one goes there whatever the two threads' pace (a value
    // without move that kept its reference would otherwise free it here as
    // often as not). Without the pool (the application gone) it goes here.
    template <typename T>
    static void release(T &value)
    {
        const auto held = std::make_shared<T>(value);
        value = T();
        start([held] { *held = T(); });
    }
    // As above; a text held nowhere else is handed back in steps of a few
    // megabytes, so that the window thread waits for one step at most.
    static void release(QString &value);

private:
    static void start(const std::function<void()> &free);
};
