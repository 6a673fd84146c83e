/*
 * Turns the content of a port variant into a double, a long long or message text. The pointer
 * forms are tried before the plain numeric types. The integer read() and text() go through
 * readInteger() first, since a double holds whole numbers exactly only up to 2^53; what it turns
 * down falls back to the double read(), whose result toInteger() then checks for the integer case.
 */
#include "jnxComposerScalar.h"

#include "jnxComposerPortType.h"

#include <cmath>
#include <limits>

bool jnxComposerScalar::read(const QVariant &value, double &number, bool *isInteger)
{
    bool integer = false;
    bool found = true;
    if (const double *d = jnxComposerFromVariant<double>(value)) {
        number = *d;
    } else if (const long long *i = jnxComposerFromVariant<long long>(value)) {
        number = double(*i);
        integer = true;
    } else if (const bool *b = jnxComposerFromVariant<bool>(value)) {
        number = *b ? 1.0 : 0.0;
        integer = true;
    } else {
        const int t = value.userType();
        found = value.isValid() && (t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int
                                    || t == QMetaType::LongLong || t == QMetaType::Bool
                                    || t == QMetaType::UInt || t == QMetaType::ULongLong);
        if (found) {
            number = value.toDouble();
            integer = t != QMetaType::Double && t != QMetaType::Float;
        }
    }
    // Written on failure too, as false, whereas number keeps the caller's value.
    if (isInteger)
        *isInteger = integer;
    return found;
}

namespace {
// Exact integers: the integer port forms and the plain integer variants.
bool readInteger(const QVariant &value, long long &number)
{
    if (const long long *i = jnxComposerFromVariant<long long>(value)) {
        number = *i;
        return true;
    }
    if (const bool *b = jnxComposerFromVariant<bool>(value)) {
        number = *b ? 1 : 0;
        return true;
    }
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        number = value.toLongLong();
        return true;
    case QMetaType::ULongLong:
        // Refused rather than wrapped to a negative. read() then gets a double of at least 2^63,
        // which toInteger() refuses as well, and text() prints the value unsigned.
        if (value.toULongLong() > qulonglong(std::numeric_limits<long long>::max()))
            return false;
        number = static_cast<long long>(value.toULongLong());
        return true;
    }
    return false;
}
}

bool jnxComposerScalar::read(const QVariant &value, long long &number)
{
    if (readInteger(value, number))
        return true;
    double d = 0.0;
    return read(value, d) && toInteger(d, number);
}

bool jnxComposerScalar::toInteger(double value, long long &number)
{
    // NaN must stop here: both range comparisons below are false for it, so it would reach the
    // cast, which is undefined for it.
    if (!std::isfinite(value))
        return false;
    // 2.9 gives 2 and -2.9 gives -2.
    const double whole = std::trunc(value);
    // The 64-bit range is [-2^63, 2^63); both bounds are exact doubles.
    if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
        return false;
    number = static_cast<long long>(whole);
    return true;
}

QString jnxComposerScalar::text(const QVariant &value)
{
    long long integer = 0;
    if (readInteger(value, integer))
        return QString::number(integer);
    if (value.userType() == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    double d = 0.0;
    // 17 significant digits tell any two doubles apart, so 0.1 shows as 0.10000000000000001.
    return read(value, d) ? QString::number(d, 'g', 17) : QString();
}
