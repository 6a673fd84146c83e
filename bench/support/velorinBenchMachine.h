#pragma once

// What a bench gives beside its times: the machine's load and the process's
// resident memory.

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

#include <cstdlib>

// The machine's load average over the last minute, or the last 5 or 15;
// -1 when unknown.
inline double velorinBenchLoad(int minutes = 1)
{
    const int index = minutes >= 15 ? 2 : minutes >= 5 ? 1 : 0;
    double load[3] = {-1.0, -1.0, -1.0};
    return getloadavg(load, index + 1) == index + 1 ? load[index] : -1.0;
}

// The process's peak resident size since it started, in MB.
inline double velorinBenchPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A figure of /proc/self/status in kB ("VmRSS", the resident size; "VmHWM",
// its peak); -1 when there is none.
inline double velorinBenchStatusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    return -1.0;
}

// Sets the peak resident size of /proc/self/status ("VmHWM") back to the
// present one; false where the system cannot.
inline bool velorinBenchResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}
