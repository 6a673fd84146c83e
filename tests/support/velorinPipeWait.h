#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Runs read on the pipe path; should it wait for a writer, a writer opened
// after a generous deadline lets it go on. Whether that was needed.
inline bool velorinWaitedForAWriter(const QString &path, const std::function<void()> &read)
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool released = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (answered.wait_for(lock, std::chrono::seconds(30), [&] { return done; }))
            return;
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        released = writer >= 0;
        if (writer >= 0)
            ::close(writer);
    });
    read();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    answered.notify_all();
    watchdog.join();
    return released;
}
