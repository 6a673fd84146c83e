#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Sets the process's time zone (TZ) for its lifetime and restores the one
// before, set or unset, when it ends.
class velorinTimeZone
{
public:
    explicit velorinTimeZone(const char *zone) : previous(qgetenv("TZ")), wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~velorinTimeZone()
    {
        if (wasSet)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    velorinTimeZone(const velorinTimeZone &) = delete;
    velorinTimeZone &operator=(const velorinTimeZone &) = delete;

private:
    const QByteArray previous;
    const bool wasSet;
};
