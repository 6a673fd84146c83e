#include "jnxNumberText.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// Whether a digit of the mantissa of a plain decimal [at, end) is not 0.
bool hasNonZeroDigit(const char *at, const char *const end)
{
    for (; at < end && *at != 'e' && *at != 'E'; ++at)
        if (*at >= '1' && *at <= '9')
            return true;
    return false;
}
} // namespace

void jnxNumberText::append(QByteArray &text, double value)
{
    if (std::isnan(value)) {
        text += "nan";
        return;
    }
    char buffer[maximumLength];
    const std::to_chars_result written = std::to_chars(buffer, buffer + maximumLength, value);
    text.append(buffer, int(written.ptr - buffer));
}

void jnxNumberText::append(QByteArray &text, long long value)
{
    char buffer[maximumLength];
    const std::to_chars_result written = std::to_chars(buffer, buffer + maximumLength, value);
    text.append(buffer, int(written.ptr - buffer));
}

qint64 jnxNumberText::estimatedLength(qint64 count, const std::function<double(qint64)> &value)
{
    if (count <= 0)
        return 0;
    const qint64 samples = std::min<qint64>(count, 64);
    QByteArray text;
    text.reserve(int(samples) * maximumLength);
    for (qint64 k = 0; k < samples; ++k)
        append(text, value(k * count / samples));
    return text.size() * count / samples;
}

QByteArray jnxNumberText::text(double value)
{
    QByteArray text;
    append(text, value);
    return text;
}

const char *jnxNumberText::readPlain(const char *first, const char *last, double &value)
{
    // from_chars reads the plain decimal forms, and rounds them correctly
    // as toDouble does; it takes a minus sign but no plus sign, and reads
    // the other finite forms toDouble takes not at all. Its infinities and
    // NaNs, and the plain forms out of range, are left to toDouble, which
    // refuses a value that overflows and one that underflows to zero from
    // digits that are not all 0.
    double read = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, read);
    if (result.ec != std::errc() || !std::isfinite(read) || (read == 0.0 && hasNonZeroDigit(first, result.ptr)))
        return nullptr;
    value = read;
    return result.ptr;
}

bool jnxNumberText::toDouble(const char *first, const char *last, double &value)
{
    const char *const number = first < last && *first == '+' ? first + 1 : first;
    if (number < last && (number == first || *number != '-') && readPlain(number, last, value) == last)
        return true;
    bool ok = false;
    value = QString::fromUtf8(first, int(last - first)).toDouble(&ok);
    return ok;
}
