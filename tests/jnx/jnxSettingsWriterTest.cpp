// The settings writer: the application's end waits for the values still to
// be written. A program of its own: its application object ends in the test.
#include "jnxSettingsWriter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include <chrono>
#include <thread>

namespace {

TEST(jnxSettingsWriter, theApplicationsEndWaitsForTheValuesStillToBeWritten)
{
    static int argc = 1;
    static char name[] = "jnxSettingsWriterTest";
    static char *argv[] = {name, nullptr};
    auto *application = new QCoreApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("jnxTest"));
    const QString file = QSettings().fileName();
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));

    // Another writer holds the file: the values wait for it, and it lets go
    // while the application ends.
    QLockFile lock(file + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.lock());
    for (int i = 0; i < 100; ++i)
        jnxSettingsWriter::setValue(QStringLiteral("values/v%1").arg(i % 7), i);
    std::thread other([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lock.unlock();
    });
    delete application;
    other.join();

    // Read as text from the disk: the last value of each key.
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = stored.readAll().split('\n');
    EXPECT_TRUE(lines.contains("[values]"));
    for (const char *line : {"v0=98", "v1=99", "v2=93", "v3=94", "v4=95", "v5=96", "v6=97"})
        EXPECT_TRUE(lines.contains(line)) << line;
}

} // namespace
