// The program's work folder: its own in each running program, removed when
// the program ends, and, left by a program that was killed, removed when
// the next one first asks for a work file; never one a running program holds.
// Each program here is a fresh process of this test program.
#include "velorinWorkFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <ostream>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const char *const childMode = "VELORIN_TEST_WORK_FILES";

// In a child: asks for a work file, writes into it, prints its folder and,
// in "hold" mode, lives on until it is killed.
TEST(WorkFiles, ChildProgram)
{
    const QString mode = qEnvironmentVariable(childMode);
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as a program started by the tests below";
    const QString file = velorinWorkFiles::path("week.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write("1\n2\n") == 4);
    out.close();
    QFile standardOutput;
    ASSERT_TRUE(standardOutput.open(stdout, QIODevice::WriteOnly));
    standardOutput.write("work folder " + QFile::encodeName(QFileInfo(file).absolutePath()) + '\n');
    standardOutput.flush();
    while (mode == "hold")
        QThread::sleep(1);
}

class WorkFilesOfPrograms : public ::testing::Test
{
protected:
    // Starts a child program in that mode; its work folder, once it printed it.
    QString start(QProcess &process, const QString &mode)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(childMode, mode);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=WorkFiles.ChildProgram"});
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

} // namespace
