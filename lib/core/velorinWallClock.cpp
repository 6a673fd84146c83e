#include "velorinWallClock.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QVector>

namespace velorinWallClock {

namespace {

bool isMonthName(const QLocale &locale, int month, const QString &name)
{
    return name == locale.monthName(month, QLocale::ShortFormat)
           || name == locale.standaloneMonthName(month, QLocale::ShortFormat);
}

bool isDayName(const QLocale &locale, int weekday, const QString &name)
{
    return name == locale.dayName(weekday, QLocale::ShortFormat)
           || name == locale.standaloneDayName(weekday, QLocale::ShortFormat);
}

// The month a locale gives that short name; 0 when none.
int monthOf(const QLocale &locale, const QString &name)
{
    for (int month = 1; month <= 12; ++month)
        if (isMonthName(locale, month, name))
            return month;
    return 0;
}

// A short month name of one of Qt's locales: the locale and the month.
struct Naming
{
    QLocale locale;
    int month;
};

// Every short month name of Qt's locales, with each locale and month that
// gives it; made once.
const QHash<QString, QVector<Naming>> &monthNamings()
{
    static const QHash<QString, QVector<Naming>> namings = [] {
        QHash<QString, QVector<Naming>> all;
        for (const QLocale &listed :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
            // The listed locales give the C locale's names: made again from
            // their language, script and country, they give their own.
            const QLocale locale(listed.language(), listed.script(), listed.country());
            for (int month = 1; month <= 12; ++month) {
                const QString name = locale.monthName(month, QLocale::ShortFormat);
                const QString standalone = locale.standaloneMonthName(month, QLocale::ShortFormat);
                all[name].append({locale, month});
                if (standalone != name)
                    all[standalone].append({locale, month});
            }
        }
        return all;
    }();
    return namings;
}

// The parts of a date text: names of some locales may hold blanks.
struct DateParts
{
    QString dayName;
    QString month;
    QString day;
    QString year;
};

// The date of a month read and a day, or a null one and why.
QDate dayOf(const DateParts &parts, int year, int month, int day, QString *why)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        *why = QStringLiteral("the day \"%1\" is no day of %2 %3")
                   .arg(parts.day, QLocale::c().monthName(month, QLocale::ShortFormat), parts.year);
    return date;
}

// The date of parts whose year and day are numbers, or a null one and why;
// named tells whether the month is a month name.
QDate read(const DateParts &parts, int year, int day, QString *why, bool *named)
{
    *named = true;
    // The program's own form, day name included: the short names of another
    // locale may be English ones for another month ("Mar" is May in Teso).
    if (const int month = monthOf(QLocale::c(), parts.month)) {
        const QDate date(year, month, day);
        if (date.isValid() && isDayName(QLocale::c(), date.dayOfWeek(), parts.dayName))
            return date;
    }
    // Earlier versions wrote the short names of the system's locale ("Mi.
    // Jan. 1 2025" on a German desktop), maybe of another desktop than this
    // one: the locale whose month and day names both fit.
    const QVector<Naming> namings = monthNamings().value(parts.month);
    if (namings.isEmpty()) {
        *named = false;
        *why = QStringLiteral("the month \"%1\" is the short month name of no locale").arg(parts.month);
        return QDate();
    }
    for (const Naming &naming : namings) {
        const QDate date(year, naming.month, day);
        if (date.isValid() && isDayName(naming.locale, date.dayOfWeek(), parts.dayName))
            return date;
    }
    // A day name that fits none: the month of this system's locale, or the
    // one month every locale gives that name.
    if (const int month = monthOf(QLocale::system(), parts.month))
        return dayOf(parts, year, month, day, why);
    for (const Naming &naming : namings) {
        if (naming.month != namings.first().month) {
            *why = QStringLiteral("the month \"%1\" names different months in different locales, and the day "
                                  "name \"%2\" fits none of them")
                       .arg(parts.month, parts.dayName);
            return QDate();
        }
    }
    return dayOf(parts, year, namings.first().month, day, why);
}

// Names may hold blanks: the words before the day split into a day name
// and a month at each blank in turn, until one reads. A failure is told of
// the first split whose month is a month name, or else of the first.
QDate readNames(const QStringList &words, DateParts parts, int year, int day, QString *why)
{
    bool monthNamed = false;
    for (int split = 1; split < words.count() - 2; ++split) {
        parts.dayName = words.mid(0, split).join(QLatin1Char(' '));
        parts.month = words.mid(split, words.count() - 2 - split).join(QLatin1Char(' '));
        QString splitWhy;
        bool named = false;
        const QDate date = read(parts, year, day, &splitWhy, &named);
        if (date.isValid())
            return date;
        if (split == 1 || (named && !monthNamed))
            *why = splitWhy;
        monthNamed = monthNamed || named;
    }
    return QDate();
}

} // namespace

QString dateText(const QDate &date)
{
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("ddd MMM d yyyy")) : QString();
}

QDate date(const QString &text, QString *unread)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString why;
    QDate date;
    if (words.count() < 4) {
        why = QStringLiteral("it is not a day name, a month, a day and a year separated by blanks");
    } else {
        const DateParts parts{QString(), QString(), words.at(words.count() - 2), words.last()};
        bool yearRead = false;
        bool dayRead = false;
        const int year = parts.year.toInt(&yearRead);
        const int day = parts.day.toInt(&dayRead);
        if (!yearRead || year == 0)
            why = QStringLiteral("the year \"%1\" is no year").arg(parts.year);
        else if (!dayRead || day < 1)
            why = QStringLiteral("the day \"%1\" is no day of a month").arg(parts.day);
        else
            date = readNames(words, parts, year, day, &why);
    }
    if (!date.isValid() && unread)
        *unread = why;
    return date;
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
