// The files a run writes, as a user who is not root meets them (the tests
// run as root in CI: each case runs in a forked child that becomes nobody):
// what the user protected stays protected, a new file takes the umask, a
// link the user agreed to is written through, a run killed mid-way leaves no fragment once its
// target is written again, a name that comes to stand for something else
// after it was resolved is refused, and a second user who swaps the run's
// temporary file gets nothing written outside it.
#include "velorinComposerNodeHJBWriteValueFunction.h"
#include "velorinRunFile.h"
#include "velorinRunFiles.h"
#include "velorinRunTarget.h"
#include "velorinShownPath.h"

#include <jnxQuote.h>

#include <velorinValueFunctionFile.h>

#include "HJBNodeTestSupport.h"
#include "velorinAsUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A whole value-function file of a 1 x 1 grid and one slice of value v.
QByteArray valueFunction(double v)
{
    QByteArray bytes;
    const auto put = [&bytes](const void *data, int size) { bytes.append(static_cast<const char *>(data), size); };
    const qint32 one = 1;
    const double axis = 0.0;
    put(&one, 4);
    put(&axis, 8);
    put(&one, 4);
    put(&axis, 8);
    put(&one, 4);
    put(&v, 8);
    return bytes;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

mode_t modeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Everything a pipe gives until its writer closes it, waiting at most a
// minute; "(no answer)" after that.
QByteArray readAll(int fd)
{
    QByteArray out;
    const std::time_t deadline = std::time(nullptr) + 60;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int left = int(deadline - std::time(nullptr));
        if (left <= 0 || ::poll(&wait, 1, left * 1000) <= 0)
            return out + "(no answer)";
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return out;
        out.append(buffer, int(n));
    }
}

// Grants name, resolved now, to run; its links agreed to when accepted.
bool grant(velorinRunFiles &run, const QString &folder, const QString &name, QString *error = nullptr,
           bool accepted = false)
{
    const velorinRunTarget target = velorinRunTarget::resolve(folder, name);
    return run.grant(accepted ? target.withLinksAccepted() : target, error);
}

// Writes bytes whole into the run's file for name, as a writer does.
bool writeWhole(const velorinRunFiles &run, const QString &name, const QByteArray &bytes)
{
    const std::shared_ptr<velorinRunFile> working = run.workingFile(name);
    QFile file;
    if (!working || !working->open(file) || !file.resize(0) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    working->setWhole(true);
    return true;
}

// A run of granted files, each given its content: commit()'s replaced list.
QStringList writeRun(const QString &folder, const QList<QPair<QString, QByteArray>> &files, QString *error,
                     bool accepted = false)
{
    velorinRunFiles run(folder);
    for (const auto &file : files) {
        if (!grant(run, folder, file.first, error, accepted) || !writeWhole(run, file.first, file.second))
            return {};
    }
    return run.commit();
}

class RunFilesAsUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::getuid() == 0 && !::getpwnam("nobody"))
            GTEST_SKIP() << "running as root, and there is no user nobody to become";
        ASSERT_TRUE(user.isValid()) << user.failure().toStdString();
        folder = user.path();
        uid = user.userId();
        gid = user.groupId();
    }

    // Runs check in a forked child that is not root; gives the lines it
    // found wrong.
    QString asUser(const std::function<QString()> &check) const { return user.run(check); }

    velorinAsUser user;
    QString folder;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Collects what does not hold in the child.
struct Findings
{
    QString lines;
    void expect(bool holds, const QString &what)
    {
        if (!holds)
            lines += what + QLatin1Char('\n');
    }
};

TEST_F(RunFilesAsUser, WhatTheUserProtectedStaysProtected)
{
    const QString failures = asUser([this] {
        Findings found;
        ::umask(022);
        const QDir here(folder);
        const QByteArray earlier = valueFunction(1.0);
        QString error;

        // A file the user may not write is refused, not replaced.
        const QString readOnly = here.filePath("readonly.vf");
        found.expect(writeBytes(readOnly, earlier) && ::chmod(QFile::encodeName(readOnly).constData(), 0444) == 0,
                     "set-up of the read-only file");
        found.expect(writeRun(folder, {{"readonly.vf", valueFunction(2.0)}}, &error).isEmpty() && !error.isEmpty(),
                     "a 0444 file was granted");
        found.expect(contents(readOnly) == earlier && modeOf(readOnly) == 0444, "the 0444 file changed");
        // So is a file in a folder the user may not write.
        const QString closed = here.filePath("closed");
        found.expect(here.mkdir("closed") && ::chmod(QFile::encodeName(closed).constData(), 0555) == 0,
                     "set-up of the closed folder");
        error.clear();
        found.expect(writeRun(folder, {{"closed/new.vf", valueFunction(2.0)}}, &error).isEmpty() && !error.isEmpty(),
                     "a file in a 0555 folder was granted");
        found.expect(!QFileInfo::exists(here.filePath("closed/new.vf")), "a file was made in the 0555 folder");

        // A replaced file keeps the permissions the user gave it, whatever the
        // umask; a new file takes the umask.
        const struct
        {
            mode_t umask;
            mode_t earlier; // 0: no earlier file
            mode_t expected;
        } rows[] = {{077, 0, 0600}, {022, 0, 0644}, {027, 0, 0640}, {077, 0640, 0640}, {022, 0604, 0604},
                    {000, 0600, 0600}};
        int row = 0;
        for (const auto &r : rows) {
            const QString name = QStringLiteral("mode%1.vf").arg(row++);
            const QString path = here.filePath(name);
            if (r.earlier != 0)
                found.expect(writeBytes(path, earlier) && ::chmod(QFile::encodeName(path).constData(), r.earlier) == 0,
                             "set-up of " + name);
            ::umask(r.umask);
            const QStringList replaced = writeRun(folder, {{name, valueFunction(2.0)}}, &error);
            ::umask(022);
            found.expect(replaced == QStringList(path), name + " was not written: " + error);
            found.expect(modeOf(path) == r.expected,
                         QStringLiteral("%1: mode %2, not %3 (umask %4, earlier %5)")
                             .arg(name)
                             .arg(modeOf(path), 4, 8, QLatin1Char('0'))
                             .arg(r.expected, 4, 8, QLatin1Char('0'))
                             .arg(r.umask, 3, 8, QLatin1Char('0'))
                             .arg(r.earlier, 4, 8, QLatin1Char('0')));
        }

        // Extended attributes stay (where the file system keeps them).
        const QString tagged = here.filePath("tagged.vf");
        found.expect(writeBytes(tagged, earlier), "set-up of the tagged file");
        const QByteArray taggedName = QFile::encodeName(tagged);
        if (::setxattr(taggedName.constData(), "user.velorin.note", "kept", 4, 0) == 0) {
            found.expect(writeRun(folder, {{"tagged.vf", valueFunction(2.0)}}, &error) == QStringList(tagged),
                         "the tagged file was not written");
            char value[16] = {};
            found.expect(::getxattr(taggedName.constData(), "user.velorin.note", value, sizeof value) == 4
                             && QByteArray(value) == "kept",
                         "the extended attribute was lost");
        }

        // A name with a control character is refused.
        error.clear();
        velorinRunFiles newline(folder);
        found.expect(!grant(newline, folder, QStringLiteral("a\nb.vf"), &error) && !error.isEmpty(),
                     "a name with a newline was granted");
        found.expect(entries(folder).filter(QStringLiteral(".vf.")).isEmpty(), "a temporary file was left");
        return found.lines;
    });
    EXPECT_EQ(failures, QString());
}

TEST_F(RunFilesAsUser, ALinkTheUserAgreedToIsWrittenThroughToTheFileItNames)
{
    const QString failures = asUser([this] {
        Findings found;
        const QDir here(folder);
        const QByteArray earlier = valueFunction(1.0);
        const QByteArray later = valueFunction(2.0);
        QString error;

        // A link to a file: refused until the user agrees to it; then the file
        // it names receives the results, the link stays.
        const QString real = here.filePath("real.vf");
        const QString link = here.filePath("link.vf");
        found.expect(writeBytes(real, earlier) && QFile::link(real, link), "set-up of the link");
        found.expect(velorinRunFiles::landing(folder, "link.vf") == real, "the link does not land on its file");
        found.expect(writeRun(folder, {{"link.vf", later}}, &error).isEmpty()
                         && error == QStringLiteral("\"%1\" is a link of yours to \"%2\": nothing is written "
                                                    "through a link you did not agree to")
                                         .arg(link, real)
                         && contents(real) == earlier,
                     "a link not agreed to was written through: " + error);
        found.expect(writeRun(folder, {{"link.vf", later}}, &error, true) == QStringList(real),
                     "no file was written: " + error);
        found.expect(contents(real) == later, "the linked file kept the old results");
        found.expect(QFileInfo(link).isSymLink() && QFileInfo(link).symLinkTarget() == real, "the link was replaced");

        // A dangling link: the file it names is made.
        const QString missing = here.filePath("missing.vf");
        found.expect(QFile::link(missing, here.filePath("dangling.vf")), "set-up of the dangling link");
        found.expect(writeRun(folder, {{"dangling.vf", later}}, &error, true) == QStringList(missing),
                     "the dangling link's file was not written: " + error);
        found.expect(contents(missing) == later && QFileInfo(here.filePath("dangling.vf")).isSymLink(),
                     "the dangling link's file");

        // A folder link: the file lands in the folder it names.
        found.expect(here.mkdir("elsewhere") && QFile::link(here.filePath("elsewhere"), here.filePath("through")),
                     "set-up of the folder link");
        const QString landed = here.filePath("elsewhere/x.vf");
        found.expect(velorinRunFiles::landing(folder, "through/x.vf") == landed, "the folder link was not resolved");
        found.expect(writeRun(folder, {{"through/x.vf", later}}, &error, true) == QStringList(landed),
                     "the file behind the folder link was not written: " + error);

        // A loop of links is no plain file: refused.
        found.expect(QFile::link(here.filePath("loopA"), here.filePath("loopB"))
                         && QFile::link(here.filePath("loopB"), here.filePath("loopA")),
                     "set-up of the loop");
        error.clear();
        found.expect(writeRun(folder, {{"loopA", later}}, &error, true).isEmpty() && !error.isEmpty(), "a loop was granted");

        // A file of two names: the name written gets the new file, the other
        // name keeps the earlier results.
        const QString first = here.filePath("first.vf");
        const QString second = here.filePath("second.vf");
        found.expect(writeBytes(first, earlier) && ::link(QFile::encodeName(first).constData(),
                                                         QFile::encodeName(second).constData()) == 0,
                     "set-up of the hard link");
        found.expect(writeRun(folder, {{"first.vf", later}}, &error) == QStringList(first), "first.vf: " + error);
        found.expect(contents(first) == later && contents(second) == earlier, "the hard link's names");
        return found.lines;
    });
    EXPECT_EQ(failures, QString());
}

// A run's process killed while it writes leaves its fragment; the next run
// of that target removes it, and never one a live run holds.
TEST(RunFiles, AKilledRunLeavesNoFragmentOnceItsTargetIsWrittenAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = QDir(folder).filePath("vf.bin");
    const QByteArray earlier = valueFunction(1.0);
    ASSERT_TRUE(writeBytes(target, earlier));
    // A file of the user's that only looks like a fragment stays.
    ASSERT_TRUE(writeBytes(QDir(folder).filePath(".vf.bin.backup"), earlier));

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(out[0]);
        velorinRunFiles run(folder);
        QByteArray name;
        QFile part;
        if (grant(run, folder, "vf.bin")) {
            // Part of a file: a header and a slice cut short.
            if (run.workingFile("vf.bin")->open(part) && part.write(valueFunction(2.0).left(30)) == 30 && part.flush())
                name = QFile::encodeName(run.workingFile("vf.bin")->fileName());
        }
        if (::write(out[1], name.constData(), size_t(name.size())) != name.size())
            ::_exit(1);
        ::close(out[1]);
        for (;;)
            ::pause();
    }
    ::close(out[1]);
    const QString fragment = QFile::decodeName(readAll(out[0]));
    ::close(out[0]);
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    ASSERT_TRUE(fragment.startsWith(QDir(folder).filePath(".vf.bin."))) << fragment.toStdString();
    ASSERT_TRUE(QFileInfo::exists(fragment));

    // A live run's fragment stays while another run of that target starts.
    velorinRunFiles live(folder);
    ASSERT_TRUE(grant(live, folder, "vf.bin"));
    EXPECT_FALSE(QFileInfo::exists(fragment)) << "the killed run's fragment is left";
    {
        velorinRunFiles next(folder);
        ASSERT_TRUE(grant(next, folder, "vf.bin"));
        EXPECT_TRUE(QFileInfo::exists(live.workingFile("vf.bin")->fileName())) << "a live run's fragment was removed";
        ASSERT_TRUE(writeWhole(next, "vf.bin", valueFunction(3.0)));
        EXPECT_EQ(next.commit(), QStringList(target));
    }
    live.discard();
    EXPECT_EQ(entries(folder), QStringList({".vf.bin.backup", "vf.bin"}));
    EXPECT_EQ(contents(target), valueFunction(3.0));
}

// A whole file whose rename fails at commit() replaces nothing: what lies
// under the name stays as it was, and no fragment is left beside it.
TEST(RunFiles, AFailedReplaceKeepsWhatLiesUnderTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QDir here(folder);
    const QString target = here.filePath("vf.bin");
    ASSERT_TRUE(writeBytes(target, valueFunction(1.0)));

    velorinRunFiles run(folder);
    ASSERT_TRUE(grant(run, folder, "vf.bin"));
    ASSERT_TRUE(writeWhole(run, "vf.bin", valueFunction(2.0)));
    // The name now holds a folder with the user's file in it: no file may
    // take its place.
    const QByteArray kept = valueFunction(1.0);
    ASSERT_TRUE(QFile::remove(target) && here.mkdir("vf.bin") && writeBytes(here.filePath("vf.bin/kept.vf"), kept));
    QMap<QString, QString> refused;
    EXPECT_EQ(run.commit(&refused), QStringList());
    EXPECT_EQ(refused.value(target), "a folder was put in its place during the run");
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(contents(here.filePath("vf.bin/kept.vf")), kept);
    EXPECT_EQ(entries(folder), QStringList("vf.bin"));
    EXPECT_FALSE(run.workingFile("vf.bin"));
}


// What can stand in for a run file's name between its question and its
// grant, or during the run: a link to a file of the user's put in its place,
// another file, the file gone, its folder moved and a link to another put in
// its place. The grant, or the commit, refuses with the reason; whatever the
// name now stands for stays as it was, nothing is written there and no
// temporary file is left.
TEST(RunFiles, ANameThatNowStandsForSomethingElseIsRefused)
{
    const QByteArray earlier = valueFunction(1.0);
    const QByteArray victimBytes("alias ls='ls -l'\n");
    const struct
    {
        const char *what;
        bool existed;
        std::function<bool(const QDir &here, const QString &victim)> swap;
        QString reason;
    } cases[] = {
        {"a link put in place of the file", true,
         [](const QDir &here, const QString &victim) {
             return QFile::remove(here.filePath("sub/vf.bin")) && QFile::link(victim, here.filePath("sub/vf.bin"));
         },
         "a link of yours to \"VICTIM\" was put in its place"},
        {"a link put where no file was", false,
         [](const QDir &here, const QString &victim) { return QFile::link(victim, here.filePath("sub/vf.bin")); },
         "a link of yours to \"VICTIM\" was put in its place"},
        {"another file renamed onto the name", true,
         [](const QDir &here, const QString &) {
             return writeBytes(here.filePath("sub/other"), valueFunction(5.0))
                    && ::rename(QFile::encodeName(here.filePath("sub/other")).constData(),
                                QFile::encodeName(here.filePath("sub/vf.bin")).constData())
                           == 0;
         },
         "another file took its name"},
        {"a file made where none was", false,
         [](const QDir &here, const QString &) { return writeBytes(here.filePath("sub/vf.bin"), "made"); },
         "another file took its name"},
        {"the file removed", true,
         [](const QDir &here, const QString &) { return QFile::remove(here.filePath("sub/vf.bin")); },
         "the file was removed"},
        {"the folder moved and a link to another put in its place", true,
         [](const QDir &here, const QString &) {
             return QDir(here).rename("sub", "sub.moved") && QFile::link(here.filePath("other"), here.filePath("sub"));
         },
         "its folder was moved or replaced"},
    };
    for (const bool duringRun : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (duringRun ? ", during the run" : ", before the grant"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString folder = QFileInfo(dir.path()).canonicalFilePath();
            const QDir here(folder);
            ASSERT_TRUE(here.mkdir("sub") && here.mkdir("other") && here.mkdir("home"));
            const QString victim = here.filePath("home/.bashrc");
            ASSERT_TRUE(writeBytes(victim, victimBytes));
            ASSERT_TRUE(writeBytes(here.filePath("other/vf.bin"), victimBytes));
            const QString target = here.filePath("sub/vf.bin");
            if (c.existed)
                ASSERT_TRUE(writeBytes(target, earlier));

            // Whose link was put in place, and where it leads.
            const QString reason = QString(c.reason).replace("VICTIM", victim);
            velorinRunFiles run(folder);
            const velorinRunTarget resolved = velorinRunTarget::resolve(folder, "sub/vf.bin");
            ASSERT_EQ(resolved.landing(), target);
            QString error;
            if (duringRun) {
                ASSERT_TRUE(run.grant(resolved, &error)) << error.toStdString();
                ASSERT_TRUE(c.swap(here, victim));
                // Written after the swap: through the file held open.
                ASSERT_TRUE(writeWhole(run, "sub/vf.bin", valueFunction(2.0)));
                QMap<QString, QString> refused;
                EXPECT_EQ(run.commit(&refused), QStringList());
                EXPECT_EQ(refused.value(target), reason + " during the run");
            } else {
                ASSERT_TRUE(c.swap(here, victim));
                EXPECT_FALSE(run.grant(resolved, &error));
                EXPECT_EQ(error, reason);
                EXPECT_FALSE(run.workingFile("sub/vf.bin"));
            }
            EXPECT_EQ(contents(victim), victimBytes);
            EXPECT_EQ(contents(here.filePath("other/vf.bin")), victimBytes);
            for (const QString &sub : {"sub", "sub.moved", "other"})
                EXPECT_TRUE(entries(here.filePath(sub)).filter(".run-").isEmpty()) << sub.toStdString();
            if (c.reason.contains("a link of yours"))
                EXPECT_EQ(QFileInfo(target).symLinkTarget(), victim);
            if (c.existed && QFileInfo::exists(here.filePath("sub.moved/vf.bin")))
                EXPECT_EQ(contents(here.filePath("sub.moved/vf.bin")), earlier);
        }
    }
}

// A shared folder that others may write, not sticky: a second user swaps
// the run's temporary file for a link to the run's user's ~/.bashrc, before
// its first slice, after it or once it is written whole. The run's writer goes on
// writing the file it holds open, and the commit refuses to put the link in
// place: nothing is written outside the run's own file, the target and the
// ~/.bashrc stay as they were.
TEST_F(RunFilesAsUser, ATemporaryFileSwappedByAnotherUserWritesNothingOutsideTheTarget)
{
    // The second user: another uid when the test runs as root, else the
    // same user (who may swap the file just the same).
    const uid_t other = ::getuid() == 0 ? uid - 1 : ::getuid();
    const QDir here(folder);
    ASSERT_TRUE(here.mkdir("shared") && here.mkdir("home"));
    const QString shared = here.filePath("shared");
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString bashrc = here.filePath("home/.bashrc");
    const QByteArray profile("export PATH=$HOME/bin:$PATH\n");
    ASSERT_TRUE(writeBytes(bashrc, profile));
    const QString target = QDir(shared).filePath("vf.bin");
    const QByteArray earlier = valueFunction(1.0);
    ASSERT_TRUE(writeBytes(target, earlier));
    if (::getuid() == 0) {
        for (const QString &path : {shared, here.filePath("home"), bashrc, target})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
    }

    // The slices written before the swap: none, the first, all four.
    for (const long long before : {-1LL, 0LL, 3LL}) {
        SCOPED_TRACE(before);
        int report[2], go[2];
        ASSERT_EQ(::pipe(report), 0);
        ASSERT_EQ(::pipe(go), 0);
        // The run, as the user: a header and slice, the swap, the other
        // slices, the commit.
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            ::close(report[0]);
            ::close(go[1]);
            QString failure;
            if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                failure = "could not become nobody";
            const auto files = std::make_shared<velorinRunFiles>(shared);
            velorinComposerNodeHJBWriteValueFunction writer;
            writer.setRunFiles(files);
            HJBNodeInputs inputs;
            velorinStructuredGrid grid;
            makeGrid(grid, {{0, 1}, {0, 1}});
            jnxContainerVector<double> values;
            values << 1.0 << 2.0 << 3.0 << 4.0;
            inputs.link(writer, 0, QStringLiteral("vf.bin"));
            inputs.link(writer, 1, &grid);
            inputs.link(writer, 2, &values);
            long long *time = inputs.link(writer, 3, 0LL);
            inputs.link(writer, 4, 3LL);
            QString error;
            if (failure.isEmpty() && !grant(*files, shared, "vf.bin", &error))
                failure = "not granted: " + error;
            const auto slices = [&](long long from, long long to) {
                for (*time = from; *time <= to; ++*time)
                    writer.run();
            };
            if (failure.isEmpty())
                slices(0, before);
            const QByteArray temporary =
                failure.isEmpty() ? QFile::encodeName(files->workingFile("vf.bin")->fileName()) : QByteArray();
            char answer = 0;
            const QByteArray line = temporary + '\n';
            if (::write(report[1], line.constData(), size_t(line.size())) != line.size()
                || ::read(go[0], &answer, 1) != 1)
                ::_exit(1);
            if (failure.isEmpty())
                slices(before + 1, 3);
            QMap<QString, QString> refused;
            if (failure.isEmpty() && files->commit(&refused) != QStringList())
                failure = "the swapped file was put in place";
            const QString reason = "the run's temporary file " + QFile::decodeName(temporary)
                                   + " was replaced during the run";
            if (failure.isEmpty() && refused.value(target) != reason)
                failure = "reason: " + refused.value(target);
            const QByteArray bytes = failure.toUtf8();
            ::_exit(::write(report[1], bytes.constData(), size_t(bytes.size())) == bytes.size() ? 0 : 1);
        }
        ::close(report[1]);
        ::close(go[0]);
        QByteArray temporary;
        for (char c = 0; ::read(report[0], &c, 1) == 1 && c != '\n';)
            temporary += c;
        ASSERT_TRUE(QFile::decodeName(temporary).startsWith(QDir(shared).filePath(".vf.bin.run-")))
            << temporary.constData();

        // The second user swaps the temporary file for a link.
        const pid_t swapper = ::fork();
        ASSERT_GE(swapper, 0);
        if (swapper == 0) {
            const bool become = ::getuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0
                                                    && ::setuid(other) == 0);
            const bool swapped = become && ::unlink(temporary.constData()) == 0
                                 && ::symlink(QFile::encodeName(bashrc).constData(), temporary.constData()) == 0;
            ::_exit(swapped ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(swapper, &status, 0), swapper);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second user could not swap the file";

        ASSERT_EQ(::write(go[1], "g", 1), 1);
        const QByteArray failure = readAll(report[0]);
        ::close(report[0]);
        ::close(go[1]);
        ::kill(run, SIGKILL);
        ::waitpid(run, nullptr, 0);
        EXPECT_EQ(QString::fromUtf8(failure), QString());
        EXPECT_EQ(contents(bashrc), profile);
        EXPECT_EQ(contents(target), earlier);
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        // The second user's link stays theirs; the run left nothing else.
        EXPECT_TRUE(QFileInfo(QFile::decodeName(temporary)).isSymLink());
        ASSERT_TRUE(QFile::remove(QFile::decodeName(temporary)));
        EXPECT_EQ(entries(shared), QStringList("vf.bin"));
    }
}

// Paths as the user is shown them: two different paths never show alike.
TEST(ShownPath, LookAlikeNamesShowApart)
{
    const struct
    {
        QString path;
        QString shown;
    } cases[] = {
        {"/d/vf.bin", "\"/d/vf.bin\""},
        {"/d/vf.bin ", "\"/d/vf.bin \""},
        {QString::fromUtf8("/d/\xd1\xb5" "f.bin"), "\"/d/\\u{0475}f.bin\""},
        {"/d/a\nb.bin", "\"/d/a\\nb.bin\""},
        {"/d/tab\there", "\"/d/tab\\there\""},
        {"/d/quote\"and\\back", "\"/d/quote\\\"and\\\\back\""},
        {QString::fromUtf8("/d/zero\xe2\x80\x8bwidth"), "\"/d/zero\\u{200B}width\""},
        {QString::fromUtf8("/d/no\xc2\xa0" "break"), "\"/d/no\\u{00A0}break\""},
        {QString::fromUtf8("/d/\xe2\x80\xae" "nib.exe"), "\"/d/\\u{202E}nib.exe\""},
        // One script a word: shown as it is.
        {QString::fromUtf8("/d/\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5.bin"),
         QString::fromUtf8("\"/d/\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5.bin\"")},
        {QString::fromUtf8("/d/\xc3\x9c" "bung.vf"), QString::fromUtf8("\"/d/\xc3\x9c" "bung.vf\"")},
    };
    QStringList shown;
    for (const auto &c : cases) {
        EXPECT_EQ(velorinShownPath::quoted(c.path), c.shown);
        shown << velorinShownPath::quoted(c.path);
    }
    shown.removeDuplicates();
    EXPECT_EQ(shown.size(), int(sizeof cases / sizeof *cases));
    EXPECT_TRUE(velorinShownPath::hasControlCharacters("a\nb"));
    EXPECT_TRUE(velorinShownPath::hasControlCharacters(QString::fromUtf8("a\xe2\x80\xa8" "b")));
    EXPECT_FALSE(velorinShownPath::hasControlCharacters(QString::fromUtf8("\xd1\xb5" "f.bin ")));
}

// A long path shows its escaped start and its length, as any quoted text.
TEST(ShownPath, ALongPathShowsItsStartAndLength)
{
    const QString folder = "/d/a\n" + QString(jnxQuotedLength, 'f');
    EXPECT_EQ(velorinShownPath::quoted(folder + "/vf.bin"),
              "\"/d/a\\n" + QString(jnxQuotedLength - 6, 'f') + QChar(0x2026) + "\" ("
                  + QString::number(folder.size() + 7) + " characters)");
    EXPECT_LT(velorinShownPath::quoted(QString(10000000, 'p')).size(), 2 * jnxQuotedLength);
}

} // namespace
