#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// What check found wrong, run in a forked child: a signal or an abort that
// ends the child is told, as is an exception that escapes check (which would
// end the program) and a child that takes more than two minutes.
inline QString inChild(const std::function<QString()> &check)
{
    int out[2];
    if (::pipe(out) != 0)
        return QStringLiteral("no pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        QByteArray found;
        try {
            found = check().toUtf8();
        } catch (const std::exception &escaped) {
            found = QByteArray("exception escaped: ") + escaped.what();
        }
        const bool told = ::write(out[1], found.constData(), size_t(found.size())) == found.size();
        ::_exit(told ? 0 : 1);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return QStringLiteral("no child");
    }
    QByteArray found;
    const std::time_t deadline = std::time(nullptr) + 120;
    for (;;) {
        pollfd wait{out[0], POLLIN, 0};
        const int left = int(deadline - std::time(nullptr));
        if (left <= 0 || ::poll(&wait, 1, left * 1000) <= 0) {
            found += "(no answer within two minutes)";
            ::kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        found.append(buffer, int(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return QString::fromUtf8(found) + QStringLiteral("ended by signal %1 (%2)")
                                              .arg(WTERMSIG(status))
                                              .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
    return QString::fromUtf8(found);
}

// The address space this process takes now, in bytes; 0 when unknown.
inline qint64 addressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}
