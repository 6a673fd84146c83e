/*
 * Checks that the file helpers read regular files and, given a named pipe, return without waiting
 * for a writer, with an empty text and "not binary" as results.
 */
#include "jnxFile.h"

#include "velorinPipeWait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Starts as something other than the empty text expected, so the check below shows that
    // jnxReadFile() returned and its result was stored. isBinary starts as true for the same
    // reason.
    QString read = QStringLiteral("not read");
    EXPECT_FALSE(velorinWaitedForAWriter(pipe, [&] { read = jnxReadFile(pipe); }));
    EXPECT_EQ(read, QString());
    bool isBinary = true;
    EXPECT_FALSE(velorinWaitedForAWriter(pipe, [&] { isBinary = jnxIsBinary(pipe); }));
    EXPECT_FALSE(isBinary);
}
