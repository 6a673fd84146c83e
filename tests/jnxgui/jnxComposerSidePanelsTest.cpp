// The log view, the notification displays and the distributor panel of the
// composer page: messages logged on worker threads reach the view on the GUI
// thread, bounded and clearable; notifications show in every live display
// for their time; the distributor tells that evaluation stays local.
#include "jnxDistributor.h"
#include "jnxLogView.h"
#include "jnxNotificationDisplay.h"
#include "jnxComposerWidgetsTestSupport.h"
#include "velorinWaitUntil.h"

#include "jnxLogger.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

namespace {
// Keeps the logger writing warnings for the test's duration.
class LoggerAtWarnings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = jnxLogger::instance()->level();
        jnxLogger::instance()->setLevel(17);
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        jnxLogger::instance()->setLevel(saved);
    }

    int saved = 17;
    QtMessageHandler previous = nullptr;
};

QStringList lines(const jnxLogView &view)
{
    const QString text = view.text();
    return text.isEmpty() ? QStringList() : text.split('\n');
}
} // namespace

TEST_F(LoggerAtWarnings, LogViewShowsMessagesOfWorkerThreadsInTheirOrder)
{
    jnxLogView view;
    view.resize(500, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, velorinWaitDeadlineMs));

    const int threads = 4;
    const int perThread = 150;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                jnxLogEngine(17).stream() << "worker" << t << "message" << i;
        });
    jnxLog(1, "below the logger's level");
    for (std::thread &worker : workers)
        worker.join();
    // Nothing is appended off the GUI thread: the lines arrive through its event loop.
    EXPECT_TRUE(view.text().isEmpty());
    ASSERT_TRUE(velorinWaitUntil([&] { return lines(view).size() == threads * perThread; }))
        << lines(view).size();

    const QStringList shown = lines(view);
    EXPECT_FALSE(shown.contains("below the logger's level"));
    for (int t = 0; t < threads; ++t) {
        const QStringList mine = shown.filter(QStringLiteral("worker %1 ").arg(t));
        ASSERT_EQ(mine.size(), perThread);
        for (int i = 0; i < perThread; ++i)
            EXPECT_EQ(mine[i], QStringLiteral("worker %1 message %2").arg(t).arg(i));
    }

    const QImage shot = saveScreenshot(&view, "jnxLogView");
    EXPECT_GT(colourCount(shot), 2);

    // Clear empties the view; later messages show again.
    auto *clear = view.findChild<QPushButton *>();
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->text(), "Clear");
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(view.text().isEmpty());
    jnxLog(256, "Unable to read file /tmp/missing");
    ASSERT_TRUE(velorinWaitUntil([&] { return !view.text().isEmpty(); }));
    EXPECT_EQ(lines(view), QStringList("Unable to read file /tmp/missing"));
}

TEST_F(LoggerAtWarnings, LogViewKeepsTheLastLinesOnly)
{
    jnxLogView view;
    const int extra = 120;
    for (int i = 0; i < jnxLogView::maximumLines + extra; ++i)
        jnxLog(17, QString::number(i));
    ASSERT_TRUE(velorinWaitUntil([&] { return view.text().endsWith(QString::number(jnxLogView::maximumLines + extra - 1)); }));
    const QStringList shown = lines(view);
    ASSERT_EQ(shown.size(), jnxLogView::maximumLines);
    EXPECT_EQ(shown.first(), QString::number(extra));
}

// A message is kept by a prefix: the view holds no more than its bound on
// lines times its bound on a message, whatever is logged.
TEST_F(LoggerAtWarnings, LogViewKeepsAPrefixOfEachLongMessage)
{
    jnxLogView view;
    const int bound = jnxLogView::maximumMessageLength;
    const QString title(1 << 20, 't');
    jnxLog(256, "Unknown node type of node " + title);
    jnxLog(256, QString("line\n").repeated(100000) + "last");
    jnxLog(17, "after them");
    ASSERT_TRUE(velorinWaitUntil([&] { return view.text().endsWith("after them"); }));
    const QStringList shown = lines(view);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), ("Unknown node type of node " + title).left(bound - 1) + QChar(0x2026));
    // The many lines of the second message, cut within its bound.
    EXPECT_EQ(shown.filter(QRegExp("^line$")).size(), (bound - 1) / 5);
    EXPECT_FALSE(shown.contains("last"));
    EXPECT_LE(view.text().size(), 2 * bound + 20);
}

TEST_F(LoggerAtWarnings, LogViewDestroyedWhileWorkersLogIsSafe)
{
    for (int round = 0; round < 20; ++round) {
        auto view = std::make_unique<jnxLogView>();
        std::thread worker([] {
            for (int i = 0; i < 500; ++i)
                jnxLog(17, "busy worker");
        });
        QThread::usleep(200);
        view.reset();
        worker.join();
        QCoreApplication::processEvents();
    }
    // A view made afterwards still receives messages.
    jnxLogView view;
    jnxLog(17, "after the others");
    EXPECT_TRUE(velorinWaitUntil([&] { return view.text() == "after the others"; }));
}

TEST(jnxNotify, ShowsTheTextInEveryLiveDisplayForItsTime)
{
    jnxNotificationDisplay first;
    auto second = std::make_unique<jnxNotificationDisplay>();
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first, velorinWaitDeadlineMs));

    jnxNotify("Discovered 3 plugins", 40);
    EXPECT_EQ(first.text(), "Discovered 3 plugins");
    EXPECT_EQ(second->text(), "Discovered 3 plugins");
    const QImage shot = saveScreenshot(&first, "jnxNotificationDisplay");
    EXPECT_GT(colourCount(shot), 1);
    EXPECT_TRUE(velorinWaitUntil([&] { return first.text().isEmpty() && second->text().isEmpty(); }));

    // A later notification replaces the earlier one and restarts the time:
    // the short timer of the first no longer clears the second.
    jnxNotify("Composition workspace", 30);
    jnxNotify("Distribution workspace", 60000);
    EXPECT_EQ(first.text(), "Distribution workspace");
    // Once a timer started after the short one and longer has fired, the
    // short one would have too.
    bool passed = false;
    QTimer::singleShot(200, [&passed] { passed = true; });
    ASSERT_TRUE(velorinWaitUntil([&] { return passed; }));
    EXPECT_EQ(first.text(), "Distribution workspace");
    // And a long one is cut short by a short one.
    jnxNotify("Composition workspace", 30);
    EXPECT_TRUE(velorinWaitUntil([&] { return first.text().isEmpty(); }));

    // A destroyed display is no longer reached; from a worker thread the
    // notification arrives through the GUI thread.
    second.reset();
    std::thread worker([] { jnxNotify("from a worker", 60000); });
    worker.join();
    EXPECT_TRUE(velorinWaitUntil([&] { return first.text() == "from a worker"; }));
}

TEST(jnxDistributor, SaysThatEvaluationStaysOnThisMachine)
{
    jnxDistributor distributor;
    distributor.resize(300, 200);
    distributor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&distributor, velorinWaitDeadlineMs));
    QStringList texts;
    for (const QLabel *label : distributor.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_EQ(texts, QStringList("Evaluation is local: compositions never leave this machine."));
    EXPECT_GT(colourCount(saveScreenshot(&distributor, "jnxDistributor")), 2);
}
