#include "jnxFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs read on the pipe path; should it wait for a writer, a writer opened
// after a generous deadline lets it go on. Whether that was needed.
bool waitedForAWriter(const QString &path, const std::function<void()> &read)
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

} // namespace

// A pipe under a name the user gave is no file to read: refused at once,
// where a regular file under it reads.
TEST(jnxFile, readsRegularFilesAndRefusesAPipeAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath("text.vmq");
    const QString binary = dir.filePath("binary.vmq");
    const QString pipe = dir.filePath("pipe.vmq");
    for (const auto &file : {std::make_pair(text, QByteArray("plain \xc3\xa9")), std::make_pair(binary, QByteArray("\x80"))}) {
        QFile out(file.first);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file.second) == file.second.size());
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    EXPECT_EQ(jnxReadFile(text), QString::fromUtf8("plain \xc3\xa9"));
    EXPECT_TRUE(jnxIsBinary(binary));
    QString read = QStringLiteral("not read");
    EXPECT_FALSE(waitedForAWriter(pipe, [&] { read = jnxReadFile(pipe); }));
    EXPECT_EQ(read, QString());
    bool isBinary = true;
    EXPECT_FALSE(waitedForAWriter(pipe, [&] { isBinary = jnxIsBinary(pipe); }));
    EXPECT_FALSE(isBinary);
}
