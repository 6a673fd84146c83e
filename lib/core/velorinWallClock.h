#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The one form of the dates and hours the program stores, passes between
// nodes and reads, and its one way of counting them.
//
// Texts are the same under every locale: dates as Qt's text form with the C
// locale's names ("Wed Jan 1 2025"), hours as "hh:mm:ss". Only what is shown
// to the user follows the user's locale.
//
// Times are wall-clock times counted as if they were UTC: a date and hour
// give the same count in every time zone, and every day has 24 hours.
namespace velorinWallClock {

// "Wed Jan 1 2025"; a null text for an invalid date.
QString dateText(const QDate &date);
// Reads dateText's form: four blank separated parts, the day name the
// date's. Earlier versions wrote the short day and month names of the
// system's locale, whichever it was ("Mi. Jan. 1 2025" on a German desktop):
// such a date, and one of English names whose day name is not the date's, is
// read in the locale of Qt's whose month and day names both fit it;
// when the day name fits none, in this system's locale, or by a month name
// that every locale gives to one month. Anything else gives a null date, and
// unread, when given, says which part could not be read.
QDate date(const QString &text, QString *unread = nullptr);

// "hh:mm:ss"; a null text for an invalid hour.
QString hourText(const QTime &hour);
// Reads "hh:mm" or "hh:mm:ss"; anything else gives a null hour.
QTime hour(const QString &text);

// A date and hour as a date-time whose toSecsSinceEpoch() is the program's
// count of seconds since 1970-01-01 00:00; invalid for an invalid date.
QDateTime dateTime(const QDate &date, const QTime &hour);
// The date and hour of such a count of seconds.
QDateTime dateTime(qint64 seconds);

} // namespace velorinWallClock
