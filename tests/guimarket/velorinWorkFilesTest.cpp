// The program's work folder: its own in each running program, removed when
// the program ends, and, left by a program that was killed, removed when
// the next one first asks for a work file; never one a running program holds.
// Each program here is a fresh process of velorinWorkFilesChild. A cache
// folder behind a link of the user's is followed once, and its files are
// written there without a question.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <ostream>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class WorkFilesOfPrograms : public ::testing::Test
{
protected:
    // Starts a child program in that mode ("hold" or "ask"), its cache
    // folder cache when given; its work folder, once it printed it.
    QString start(QProcess &process, const QString &mode, const QString &cache = QString())
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        if (!cache.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
            process.setProcessEnvironment(environment);
        }
        process.start(QStringLiteral(VELORIN_WORK_FILES_CHILD), {mode});
        EXPECT_TRUE(process.waitForStarted(120000));
        const QByteArray mark = "work folder ";
        QByteArray out;
        while (!(out.contains(mark) && out.indexOf('\n', out.indexOf(mark)) > 0) && process.waitForReadyRead(120000))
            out += process.readAllStandardOutput();
        const int start = out.indexOf(mark);
        if (start < 0)
            return QString();
        const int end = out.indexOf('\n', start);
        return QFile::decodeName(out.mid(start + mark.size(), end - start - mark.size()));
    }

    void TearDown() override
    {
        for (QProcess *process : {&held, &killed}) {
            process->kill();
            process->waitForFinished(120000);
        }
    }

    QProcess held;
    QProcess killed;
};

TEST_F(WorkFilesOfPrograms, AKilledProgramsFolderGoesWhenTheNextAsksNeverARunningOnes)
{
    const QString heldFolder = start(held, "hold");
    const QString killedFolder = start(killed, "hold");
    ASSERT_FALSE(heldFolder.isEmpty());
    ASSERT_FALSE(killedFolder.isEmpty());
    EXPECT_NE(heldFolder, killedFolder) << "two programs share a work folder";
    EXPECT_TRUE(QFileInfo::exists(QDir(killedFolder).filePath("week.txt")));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(120000));
    EXPECT_TRUE(QFileInfo::exists(killedFolder)) << "a killed program removed its folder";

    // The next program removes the killed one's folder, and its own at its end.
    QProcess next;
    const QString nextFolder = start(next, "ask");
    ASSERT_TRUE(next.waitForFinished(120000));
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_FALSE(nextFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(nextFolder)) << "a program that ended left its folder";
    EXPECT_FALSE(QFileInfo::exists(killedFolder)) << "the killed program's folder is left";
    EXPECT_TRUE(QFileInfo::exists(QDir(heldFolder).filePath("week.txt"))) << "a running program's folder was removed";
}

TEST_F(WorkFilesOfPrograms, ACacheFolderBehindTheUsersLinkIsWrittenWithoutAQuestion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir here(QFileInfo(dir.path()).canonicalFilePath());
    ASSERT_TRUE(here.mkdir("other-disk"));
    ASSERT_TRUE(QFile::link(here.filePath("other-disk"), here.filePath("cache")));
    QProcess program;
    const QString folder = start(program, "ask", here.filePath("cache"));
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(folder.startsWith(here.filePath("other-disk") + '/')) << folder.toStdString();
}

} // namespace
