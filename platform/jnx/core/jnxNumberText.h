#pragma once

#include <QByteArray>

#include <functional>

// The text of the numbers a document stores, in the C locale whatever the
// user's. A double is written in the shortest form that reads back to the
// same double, bit for bit (std::to_chars): 0.1 as "0.1", 1e-75 as "1e-75",
// -0.0 as "-0", a subnormal with its exponent; the infinities as "inf" and
// "-inf" and every NaN as "nan", the forms QString::toDouble reads. Reading
// takes what QString::toDouble takes, so that the fixed and %g forms of
// earlier documents read back as they did.
class jnxNumberText
{
public:
    // The most characters append() writes for one double
    // ("-2.2250738585072014e-308" holds 24).
    static constexpr int maximumLength = 32;

    static void append(QByteArray &text, double value);
    static void append(QByteArray &text, long long value);
    static QByteArray text(double value);
    // About the characters append() writes for count doubles, value(i) the
    // i-th: those of at most 64 of them, evenly spread, scaled to all.
    static qint64 estimatedLength(qint64 count, const std::function<double(qint64 index)> &value);

    // [first, last) read as QString::toDouble reads it: the same texts
    // accepted and refused, the same doubles. The plain decimal forms,
    // [+-]digits[.digits][(e|E)[+-]digits], are read with std::from_chars,
    // the others (blanks around, "inf", "nan", ...) through toDouble. False,
    // with value as toDouble leaves it, for a text that is no number.
    static bool toDouble(const char *first, const char *last, double &value);
    // The plain decimal number, -?digits[.digits][(e|E)[+-]digits], that
    // starts at first and ends at or before last: where it ends, value the
    // double toDouble reads from it. Null, value as it was, for any other
    // start (a plus sign, a blank, an infinity, a NaN) and a number out of
    // range, which toDouble may read or refuse.
    static const char *readPlain(const char *first, const char *last, double &value);
};
