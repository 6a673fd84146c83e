// Names a whole file is written under, as the system takes them: a name as
// long as a folder takes one, in one-byte or in two-byte characters, gets
// a temporary file whose name fits and holds whole characters; "x/../y"
// after a link leads on from where the link leads; a file written is held
// by what lies under its name then, so that another file renamed onto it
// is not written over.
#include "jnxWholeFile.h"
#include "jnxWriteTarget.h"

#include "velorinFileBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>

TEST(jnxWholeFileNames, LongNamesAreWrittenAndLeaveNothingBeside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *what;
        QString name;
    } cases[] = {
        {"255 one-byte characters", QString(NAME_MAX, QLatin1Char('a'))},
        {"248 one-byte characters", QString(248, QLatin1Char('b'))},
        // One byte, then 126 characters of two bytes: the temporary's name
        // cut after an even number of bytes would split one.
        {"253 bytes, mostly two-byte characters", QLatin1Char('x') + QString(126, QChar(0x00e9))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir(dir.path()).filePath(c.name);
        for (const QByteArray &content : {QByteArray("first\n"), QByteArray("second\n")}) {
            QString reason;
            EXPECT_TRUE(jnxWholeFile::save(path, content, &reason)) << reason.toStdString();
            EXPECT_EQ(velorinBytesOf(path), content);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList(c.name));
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST(jnxWholeFileNames, DotDotAfterALinkLeadsOnFromWhereTheLinkLeads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir here(QFileInfo(dir.path()).canonicalFilePath());
    ASSERT_TRUE(here.mkpath("real/deep"));
    ASSERT_TRUE(QFile::link(here.filePath("real/deep"), here.filePath("link")));
    const QString name = here.filePath("link/../y.txt");
    const jnxWriteTarget target = jnxWriteTarget::resolve(name);
    EXPECT_EQ(target.name(), name);
    EXPECT_EQ(target.landing(), here.filePath("real/y.txt"));
    ASSERT_EQ(target.links().size(), 1);
    jnxWriteTarget::remember(target.withLinksAccepted());
    QString reason;
    EXPECT_TRUE(jnxWholeFile::save(name, "through the link\n", &reason)) << reason.toStdString();
    EXPECT_EQ(velorinBytesOf(here.filePath("real/y.txt")), QByteArray("through the link\n"));
    EXPECT_FALSE(QFileInfo::exists(here.filePath("y.txt")));
    // The name as the system opens it reads the file written.
    EXPECT_EQ(velorinBytesOf(name), QByteArray("through the link\n"));
}

TEST(jnxWholeFileNames, AFileChosenIsHeldByEveryWriteAndAgainByANewChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath("held.txt");
    const QString other = QDir(dir.path()).filePath("other.txt");
    jnxWriteTarget::choose(path);
    QString reason;
    ASSERT_TRUE(jnxWholeFile::save(path, "mine\n", &reason)) << reason.toStdString();
    ASSERT_TRUE(jnxWholeFile::save(other, "theirs\n", &reason)) << reason.toStdString();
    ASSERT_TRUE(QFile::rename(path, path + ".old") && QFile::rename(other, path));
    EXPECT_FALSE(jnxWholeFile::save(path, "over theirs\n", &reason));
    EXPECT_EQ(reason, "another file took its name");
    EXPECT_EQ(velorinBytesOf(path), QByteArray("theirs\n"));
    jnxWriteTarget::choose(path);
    EXPECT_TRUE(jnxWholeFile::save(path, "mine again\n", &reason)) << reason.toStdString();
    EXPECT_EQ(velorinBytesOf(path), QByteArray("mine again\n"));
}
