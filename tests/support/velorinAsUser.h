#pragma once

// Runs checks as a user who is not root meets files (the tests run as root
// in CI): each check runs in a forked child that becomes nobody, in a folder
// given to that user. A check returns the lines it found wrong, empty when
// all held; the child's XDG_DATA_HOME and TMPDIR are folders of its own, so
// that what a check leaves in them can be seen. A check may stop half-way
// while the test process, as itself (root in CI: another user), changes
// what the user meets.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <ctime>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class velorinAsUser
{
public:
    velorinAsUser()
    {
        if (!dir.isValid()) {
            reason = QStringLiteral("no temporary folder");
            return;
        }
        folder = QDir(dir.path()).canonicalPath();
        const QDir here(folder);
        if (!here.mkpath(QStringLiteral("data")) || !here.mkpath(QStringLiteral("tmp"))) {
            reason = QStringLiteral("no data and temporary folders");
            return;
        }
        if (::getuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody) {
                reason = QStringLiteral("running as root, and there is no user nobody to become");
                return;
            }
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
            for (const QString &path : {folder, here.filePath("data"), here.filePath("tmp")}) {
                if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0) {
                    reason = QStringLiteral("the folders cannot be given to nobody");
                    return;
                }
            }
        }
        valid = true;
    }

    bool isValid() const { return valid; }
    // The user the checks run as (the caller's own when not root).
    uid_t userId() const { return uid; }
    gid_t groupId() const { return gid; }
    // Why the checks cannot run.
    QString failure() const { return reason; }
    // The user's folder.
    QString path() const { return folder; }
    QString filePath(const QString &name) const { return QDir(folder).filePath(name); }
    // What the child's data and temporary folders hold.
    QStringList leftAside() const
    {
        QStringList left;
        for (const QString &name : {QStringLiteral("data"), QStringLiteral("tmp")}) {
            const QString root = QDir(folder).filePath(name);
            QDir::Filters filter = QDir::Files | QDir::Hidden | QDir::System;
            for (const QFileInfo &entry : QDir(root).entryInfoList(filter | QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (!entry.isDir()) {
                    left << entry.filePath();
                    continue;
                }
                // The data folder holds the program's folders.
                const QStringList inner = QDir(entry.filePath()).entryList(filter, QDir::Name);
                for (const QString &file : inner)
                    left << entry.filePath() + QLatin1Char('/') + file;
            }
        }
        return left;
    }

    // In a check: no file may grow past bytes from now on; a write past it
    // fails with EFBIG, as on a full disk (SIGXFSZ is ignored). False when
    // the limit cannot be set.
    static bool limitFileSize(qint64 bytes)
    {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

    // The user is also of group extra (a group of the user's other than
    // their own) when the test runs as root.
    void setExtraGroup(gid_t extra) { extraGroup = extra; }

    // Runs check in a forked child that is not root; gives the lines it
    // found wrong.
    QString run(const std::function<QString()> &check) const
    {
        return run([&check](const std::function<bool()> &) { return check(); }, [] {});
    }

    // As run(check), check handed a step: calling it stops the child while
    // the test process runs meanwhile; false when the test process did not
    // answer.
    QString run(const std::function<QString(const std::function<bool()> &step)> &check,
                const std::function<void()> &meanwhile) const
    {
        return runSteps(check, [&meanwhile](int) { meanwhile(); }, 1);
    }

    // As run(check, meanwhile), the child stopped at every step it takes:
    // meanwhile is given the step's number, from 0.
    QString runSteps(const std::function<QString(const std::function<bool()> &step)> &check,
                     const std::function<void(int step)> &meanwhile) const
    {
        return runSteps(check, meanwhile, -1);
    }

private:
    // As runSteps(check, meanwhile), answering at most steps steps (all
    // when negative).
    QString runSteps(const std::function<QString(const std::function<bool()> &step)> &check,
                     const std::function<void(int step)> &meanwhile, int steps) const
    {
        int out[2], ask[2], answer[2];
        if (::pipe(out) != 0 || ::pipe(ask) != 0 || ::pipe(answer) != 0)
            return QStringLiteral("no pipe");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(out[0]);
            ::close(ask[0]);
            ::close(answer[1]);
            QString failure;
            const std::vector<gid_t> groups = extraGroup == gid_t(-1) ? std::vector<gid_t>() : std::vector<gid_t>{extraGroup};
            if (::getuid() == 0
                && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                failure = QStringLiteral("could not become nobody");
            ::setenv("XDG_DATA_HOME", QFile::encodeName(filePath("data")).constData(), 1);
            ::setenv("TMPDIR", QFile::encodeName(filePath("tmp")).constData(), 1);
            const auto step = [&] {
                char done = 0;
                return ::write(ask[1], "s", 1) == 1 && ::read(answer[0], &done, 1) == 1;
            };
            if (failure.isEmpty())
                failure = check(step);
            const QByteArray bytes = failure.toUtf8();
            const ssize_t written = ::write(out[1], bytes.constData(), size_t(bytes.size()));
            ::_exit(written == bytes.size() ? 0 : 1);
        }
        ::close(out[1]);
        ::close(ask[1]);
        ::close(answer[0]);
        // The child asks for each step, or ends without it.
        for (int step = 0; pid > 0 && step != steps && readAll(ask[0], true).startsWith("s"); ++step) {
            meanwhile(step);
            if (::write(answer[1], "g", 1) != 1) {
                ::kill(pid, SIGKILL);
                break;
            }
        }
        ::close(ask[0]);
        ::close(answer[1]);
        const QByteArray told = pid < 0 ? QByteArray("no child") : readAll(out[0]);
        ::close(out[0]);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return QString::fromUtf8(told);
    }

    // Everything a pipe gives until its writer closes it, or its first byte
    // when first, waiting at most two minutes; "(no answer)" after that.
    static QByteArray readAll(int fd, bool first = false)
    {
        QByteArray out;
        const std::time_t deadline = std::time(nullptr) + 120;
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
            if (first)
                return out;
        }
    }

    QTemporaryDir dir;
    QString folder;
    QString reason;
    bool valid = false;
    uid_t uid = 0;
    gid_t gid = 0;
    gid_t extraGroup = gid_t(-1);
};

// Collects, in a check, what does not hold.
struct velorinFindings
{
    QString lines;
    void expect(bool holds, const QString &what)
    {
        if (!holds)
            lines += what + QLatin1Char('\n');
    }
};
