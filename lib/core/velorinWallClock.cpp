#include "velorinWallClock.h"

#include <QLocale>
#include <QStringList>

namespace velorinWallClock {

QString dateText(const QDate &date)
{
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("ddd MMM d yyyy")) : QString();
}

QDate date(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.count() != 4)
        return QDate();
    bool ok = false;
    const int year = parts.at(3).toInt(&ok);
    const int day = ok ? parts.at(2).toInt(&ok) : 0;
    if (!ok || day == 0)
        return QDate();
    // Earlier versions wrote the month in the short form of the system's
    // locale ("Jan." on a German desktop).
    for (const QLocale &locale : {QLocale::c(), QLocale::system()})
        for (int month = 1; month <= 12; ++month)
            if (parts.at(1) == locale.monthName(month, QLocale::ShortFormat)
                || parts.at(1) == locale.standaloneMonthName(month, QLocale::ShortFormat))
                return QDate(year, month, day);
    return QDate();
}

QString hourText(const QTime &hour)
{
    return hour.isValid() ? QLocale::c().toString(hour, QStringLiteral("hh:mm:ss")) : QString();
}

QTime hour(const QString &text)
{
    return QTime::fromString(text, Qt::TextDate);
}

QDateTime dateTime(const QDate &date, const QTime &hour)
{
    return QDateTime(date, hour, Qt::UTC);
}

QDateTime dateTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace velorinWallClock
