#pragma once

#include <QList>
#include <QString>

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

class QDateEdit;
class QLineEdit;
class QTimeEdit;
class QWidget;
class velorinGroupBox;
class jnxWriteTarget;

// Form helpers shared by the analysis tabs: boxes, rows, number fields and
// the messages of a failed run check.
namespace velorinTabForm {

// The boxes below lie centred over the window the user works in (the active
// one, else the only one shown), or centred on the screen when there is none.
// A critical box titled "Velorin", with one Ok button; false.
bool critical(const QString &text);
// A warning box titled "Velorin", with one Ok button.
void warning(const QString &text);
// An information box titled "Velorin", with one Ok button. The steps of
// onceShown run once the box has been painted, each on a turn of the event
// loop of its own, before the user can answer it; those the box's closing
// left undone run as it returns.
void inform(const QString &text, const QList<std::function<void()>> &onceShown = {});
// A warning box titled "Velorin", with Ok and Cancel; true when the user chose Ok.
bool confirm(const QString &text);
// A question box titled "Velorin", with Yes and No, No the default; true when the user chose Yes.
bool ask(const QString &text);
// Whether a write may go to target, the file named what (such as "value
// function file") the user gave or opened: true when its name leads through
// no link or the user already agreed to its links; false, with a critical
// box saying why, when it leads through a link that is never written
// through; else asks (No the default) naming the name given, each link on
// its way, whose it is and where it leads, and the file that would be
// written.
bool acceptLinks(const QString &what, const jnxWriteTarget &target);

// The help page ":velorinGui/doc/<page>".
QString helpText(const QString &page);

// A two-column group box with its help page as What's-This text (none when page is empty).
velorinGroupBox *groupBox(const QString &title, const QString &helpPage);

void addRow(velorinGroupBox *box, const QString &label, QWidget *field);

// Every number field of the tabs is read by one rule, for their runs and
// their saves alike: a real is a finite number; a count is a whole number
// within the bounds of its type, written without separators ("2e3" and
// "2000.0" are 2000). refusal() gives why a text is none, in the words of
// every message about it.

// The text as a number; text that is none reads 0, an empty field NaN (no
// value, stored as an empty one). A field read while a velorinFieldAudit
// lives is noted to it, to be named with box as in fieldName().
double number(const QLineEdit *field, const QString &box = QString());
// The number with six significant digits; NaN empties the field.
void setNumber(QLineEdit *field, double value);
// The whole part of the text's number, read exactly, for a count within
// [minimum, maximum]; text that is none, or a number beyond the bounds, reads 0.
long long wholeNumber(const QLineEdit *field, long long minimum, long long maximum);

// The count; 0 for text that is none, which refusal() names.
template <typename T>
T integer(const QLineEdit *field)
{
    static_assert(std::is_integral<T>::value && std::is_signed<T>::value && sizeof(T) <= sizeof(long long),
                  "a count's type is a signed integer type that a long long holds");
    return T(wholeNumber(field, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// The field as the messages name it: "<label>" in "<box>", the box being the
// title of the group box that holds the field unless one is given.
QString fieldName(const QWidget *field, const QString &box = QString());

// Why the field's text is no real, or no count within [minimum, maximum]
// when whole; a null text when it is one. In a real field, a number written
// with a decimal comma is told how to write it, one in groups of three
// digits that its separators go.
QString refusal(const QLineEdit *field, const QString &box, bool whole, long long minimum = 0,
                long long maximum = 0);

// Every field must hold a finite number: the first that does not shows
// '<field> must hold a number.' (with the decimal point asked for when the
// text is a number written with a decimal comma, or that its number is out
// of range) and fails.
bool acceptNumbers(const QList<QLineEdit *> &fields, const QString &box = QString());

// As acceptNumbers, for counts within [minimum, maximum]. Digits in groups
// of three with separators ("1,000", "1.000") show '<field> must hold a
// whole number; whole numbers take no separators: 1000.'; no decimal point
// is asked for. A count beyond them is told with the range the field
// takes (setLeastCount()).
bool acceptCounts(const QList<QLineEdit *> &fields, long long minimum, long long maximum);

template <typename T>
bool acceptCounts(const QList<QLineEdit *> &fields)
{
    return acceptCounts(fields, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

// The least count the field takes, which its tab's own check asks for:
// every message about a count beyond what the field's type holds, a save's
// too, names the range from it ("... must lie between 1 and 2147483647.").
void setLeastCount(QLineEdit *field, long long least);

// A period that ends after it starts: otherwise a message naming the end date field, with both ends, and false.
bool acceptPeriod(const QDateEdit *startDate, const QTimeEdit *startHour, const QDateEdit *endDate,
                  const QTimeEdit *endHour);

// A number above 0: otherwise '<field> must be greater than 0.' and false.
bool acceptPositive(QLineEdit *field);

} // namespace velorinTabForm
