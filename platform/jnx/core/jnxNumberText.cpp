#include "jnxNumberText.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// Whether [at, end) is [+-]digits[.digits][(e|E)[+-]digits] with a digit
// before or after the point; nonZero tells whether one of those is not 0.
bool isPlainDecimal(const char *at, const char *const end, bool &nonZero)
{
    const auto skipSign = [&at, end] {
        if (at < end && (*at == '+' || *at == '-'))
            ++at;
    };
    // How many digits were skipped.
    const auto skipDigits = [&at, end] {
        const char *const from = at;
        while (at < end && *at >= '0' && *at <= '9')
            ++at;
        return at - from;
    };
    skipSign();
    const char *const mantissa = at;
    auto mantissaDigits = skipDigits();
    if (at < end && *at == '.') {
        ++at;
        mantissaDigits += skipDigits();
    }
    if (mantissaDigits == 0)
        return false;
    nonZero = std::any_of(mantissa, at, [](char digit) { return digit >= '1' && digit <= '9'; });
    if (at < end && (*at == 'e' || *at == 'E')) {
        ++at;
        skipSign();
        if (skipDigits() == 0)
            return false;
    }
    return at == end;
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

bool jnxNumberText::toDouble(const char *first, const char *last, double &value)
{
    bool nonZero = false;
    if (isPlainDecimal(first, last, nonZero)) {
        // from_chars rounds correctly, as toDouble does; it takes a minus
        // sign but no plus sign.
        const char *const number = first + (*first == '+' ? 1 : 0);
        double read = 0.0;
        const std::from_chars_result result = std::from_chars(number, last, read);
        // Out of range: toDouble refuses a value that overflows, and one
        // that underflows to zero from digits that are not all 0.
        if (result.ec == std::errc() && result.ptr == last && std::isfinite(read) && (read != 0.0 || !nonZero)) {
            value = read;
            return true;
        }
    }
    bool ok = false;
    value = QString::fromUtf8(first, int(last - first)).toDouble(&ok);
    return ok;
}
