#include "jnxLogger.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// What the subscribers and Qt's message handler are given while it lives,
// from any thread.
class Written
{
public:
    Written()
    {
        savedLevel = jnxLogger::instance()->level();
        jnxLogger::instance()->setLevel(17);
        key = jnxLogger::instance()->subscribe([this](int, const QString &message) {
            QMutexLocker locker(&mutex);
            published << message;
        });
        previous = qInstallMessageHandler(&Written::handle);
        handled().clear();
    }
    ~Written()
    {
        qInstallMessageHandler(previous);
        jnxLogger::instance()->unsubscribe(key);
        jnxLogger::instance()->setLevel(savedLevel);
    }
    QStringList subscribed() const
    {
        QMutexLocker locker(&mutex);
        return published;
    }
    static QStringList handledMessages()
    {
        QMutexLocker locker(&handlerMutex());
        return handled();
    }

private:
    static QMutex &handlerMutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &handled()
    {
        static QStringList messages;
        return messages;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker locker(&handlerMutex());
        handled() << message;
    }

    mutable QMutex mutex;
    QStringList published;
    int key = 0;
    int savedLevel = 0;
    QtMessageHandler previous = nullptr;
};

} // namespace

// Every way of writing a message, in the thread of a diversion: none reaches
// a subscriber or the handler, the last warning is kept (a failure is no
// warning), an inner diversion keeps what is written while it lives, and
// once the diversions end the messages are written again.
TEST(jnxLogDiversion, KeepsItsThreadsMessagesOutOfTheLog)
{
    Written written;
    {
        jnxLogDiversion outer;
        EXPECT_TRUE(outer.lastWarning().isNull());
        jnxLog(17, "a notice of a failure");
        jnxLogEngine(256).stream() << "an error";
        jnxLogWarning(17, "the first warning");
        jnxLogWarning(17, "the second warning");
        jnxLog(17, "a message after them");
        EXPECT_EQ(outer.lastWarning(), "the second warning");
        {
            jnxLogDiversion inner;
            jnxLogWarning(17, "an inner warning");
            EXPECT_EQ(inner.lastWarning(), "an inner warning");
        }
        EXPECT_EQ(outer.lastWarning(), "the second warning");
        jnxLogWarning(1, "below the logger's level");
        EXPECT_EQ(outer.lastWarning(), "the second warning");
    }
    EXPECT_EQ(written.subscribed(), QStringList());
    EXPECT_EQ(Written::handledMessages(), QStringList());

    jnxLogWarning(17, "written again");
    EXPECT_EQ(written.subscribed(), QStringList("written again"));
    EXPECT_EQ(Written::handledMessages(), QStringList("written again"));
}

// Another thread logs warnings while this one makes and ends diversions
// again and again: every message of the other thread is written, none is
// kept by a diversion of this one, and nothing is written after a diversion
// ended into what it kept.
TEST(jnxLogDiversion, OtherThreadsLogAsEverWhileDiversionsComeAndGo)
{
    Written written;
    const int messages = 2000;
    std::atomic<bool> diverting{false};
    std::atomic<bool> finished{false};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::thread other([&] {
        // Logs only once this thread's diversions have begun, so the two overlap
        // however the threads are scheduled.
        while (!diverting && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        for (int i = 0; i < messages; ++i)
            jnxLogWarning(17, QStringLiteral("other %1").arg(i));
        finished = true;
    });
    do {
        jnxLogDiversion quiet;
        diverting = true;
        jnxLogWarning(17, "this thread's own");
        EXPECT_EQ(quiet.lastWarning(), "this thread's own");
    } while (!finished && std::chrono::steady_clock::now() < deadline);
    other.join();
    const QStringList subscribed = written.subscribed();
    ASSERT_EQ(subscribed.size(), messages);
    for (int i = 0; i < messages; ++i)
        EXPECT_EQ(subscribed.at(i), QStringLiteral("other %1").arg(i));
    EXPECT_EQ(Written::handledMessages().size(), messages);
}
