#pragma once

// The program started as a process for a bench, as a user starts it: in a
// home of its own (its settings are read and written there), its painting
// logged (the category qt.widgets.painting on), each line it prints handed
// to the bench with the seconds since its exec.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Whether a line of the painting log is a flush of a widget of that class:
// "qt.widgets.painting: Flushing QRegion(...) of <class>(0x...)".
inline bool velorinBenchFlushes(const QByteArray &line, const char *widget)
{
    return line.startsWith("qt.widgets.painting: Flushing QRegion")
        && line.contains(QByteArray(" of ") + widget + '(');
}

// Starts program with arguments, and the variables of added in its
// environment, and hands seen each line it prints, and a null line at least
// every 100 ms without one, with the seconds since the start, until seen
// returns false, the program ends or deadlineMs have passed; then ends the
// program.
inline void velorinBenchRunProgram(const QString &program, const QStringList &arguments, qint64 deadlineMs,
                                   const std::function<bool(const QByteArray *line, double seconds)> &seen,
                                   const QProcessEnvironment &added = QProcessEnvironment())
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("QT_LOGGING_RULES", "qt.widgets.painting=true");
    environment.insert(added);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray pending;
    bool going = true;
    while (going && clock.elapsed() < deadlineMs) {
        if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
            break;
        pending += process.readAll();
        const double now = clock.nsecsElapsed() * 1e-9;
        for (int end = 0; going && (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            going = seen(&line, now);
        }
        going = going && seen(nullptr, now);
    }
    process.kill();
    process.waitForFinished(10000);
}
