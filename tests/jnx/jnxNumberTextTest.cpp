#include "jnxNumberText.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace {
using limits = std::numeric_limits<double>;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double fromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The digits of a mantissa, before any exponent, leading zeros left out.
int mantissaDigits(const QByteArray &text)
{
    int digits = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e')
            break;
        if (c < '0' || c > '9' || (leading && c == '0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}
} // namespace

TEST(jnxNumberText, WritesTheShortestFormOfEachDouble)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789.0, "123456789"},
        {1e21, "1e+21"},
        {1e-75, "1e-75"},
        {limits::denorm_min(), "5e-324"},
        {-limits::min(), "-2.2250738585072014e-308"},
        {limits::max(), "1.7976931348623157e+308"},
        {limits::infinity(), "inf"},
        {-limits::infinity(), "-inf"},
        {limits::quiet_NaN(), "nan"},
        {-limits::quiet_NaN(), "nan"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jnxNumberText::text(c.value), QByteArray(c.text)) << c.text;
        EXPECT_LE(int(std::strlen(c.text)), jnxNumberText::maximumLength);
    }
    QByteArray integers;
    for (long long value : {0LL, -5LL, std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()}) {
        jnxNumberText::append(integers, value);
        integers += ' ';
    }
    EXPECT_EQ(integers, "0 -5 9223372036854775807 -9223372036854775808 ");
}

// Every double, normal or subnormal, reads back bit for bit through Qt's own
// conversion and through toDouble(), from a text no longer than the shortest
// scientific form Qt's own shortest conversion gives, with as many digits
// when it is in that form.
TEST(jnxNumberText, EveryDoubleReadsBackBitForBitFromItsShortestText)
{
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 random(seed);
    const std::uint64_t mantissa = (std::uint64_t(1) << 52) - 1;
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();
        if (i % 4 == 0)
            bits &= mantissa | (std::uint64_t(1) << 63); // subnormal
        const double value = fromBits(bits);
        if (!std::isfinite(value))
            continue;
        const QByteArray text = jnxNumberText::text(value);
        bool ok = false;
        const double qtRead = text.toDouble(&ok);
        ASSERT_TRUE(ok && sameBits(qtRead, value)) << text.constData();
        double read = 1.0;
        ASSERT_TRUE(jnxNumberText::toDouble(text.constBegin(), text.constEnd(), read)) << text.constData();
        ASSERT_TRUE(sameBits(read, value)) << text.constData();
        const QByteArray scientific = QByteArray::number(value, 'e', QLocale::FloatingPointShortest);
        ASSERT_LE(text.size(), scientific.size()) << text.constData() << " against " << scientific.constData();
        if (text.contains('e'))
            ASSERT_EQ(mantissaDigits(text), mantissaDigits(scientific)) << text.constData() << " against "
                                                                       << scientific.constData();
    }
}

// Texts of earlier versions (fixed with 12 decimals, %g with 6 digits) and
// odd ones read as QString::toDouble reads them.
TEST(jnxNumberText, ReadsWhatQStringToDoubleReads)
{
    const char *const texts[] = {
        "0.000000000000", "-0.000000000000", "123456789.000000000000", "0.333333333333", "-3.000000000000",
        "1.23457e+06", "1e-05", "1E-5", "+1.5", " 2.5", "2.5 ", "\t7\n", "inf", "-inf", "+inf", "nan", "-nan",
        "1e400", "-1e400", "1e-400", "0e-400", "0.0e-999", "4.9e-324", "2e-324", "2.4703282292062328e-324",
        "abc", "", ".5", "5.", ".", "1e", "1e+", "--1", "+-1", "0x10", "1,5", "1.5.2", "1 2", "00012", "1e0001",
        "+", "-", "++1", "-+1", "+.5", "-.5", "5.e3", "1e+-5", "-0", "+0e5", "-0.000e-400", "-1e-400", "1e-320",
        "infinity", "-Infinity", "+nan", "nan(1)", "INF", "1.5e", "-1.5E+07", "1d5", "0x1p3", "1e308", "1.8e308",
        "12345678901234567890123456789012345678901234567890",
        "0.1000000000000000055511151231257827021181583404541015625000",
    };
    for (const char *text : texts) {
        bool qtOk = false;
        const double qtValue = QString::fromLatin1(text).toDouble(&qtOk);
        double value = 42.0;
        const bool ok = jnxNumberText::toDouble(text, text + std::strlen(text), value);
        EXPECT_EQ(ok, qtOk) << '"' << text << '"';
        EXPECT_TRUE(sameBits(value, qtValue) || (std::isnan(value) && std::isnan(qtValue)))
            << '"' << text << "\": " << value << " against " << qtValue;
    }
}

// A plain decimal number read where it starts, up to where it ends, as
// QString::toDouble reads those characters; any other start, and a number out
// of range, left to toDouble, the value untouched.
TEST(jnxNumberText, ReadsAPlainNumberUpToItsEndOrLeavesItToToDouble)
{
    const struct
    {
        const char *text;
        int length; // of the number read, -1 for none
    } cases[] = {
        {"12.5 7", 4}, {"-0\n", 2}, {"7", 1}, {"-3.25e-7 x", 8}, {"1.5e", 3}, {"5.e3x", 4}, {"0x10", 1},
        {".5 1", 2}, {"0e-400 1", 6}, {"2.4703282292062328e-324\n", 23},
        {"+1", -1}, {" 1", -1}, {"", -1}, {"inf", -1}, {"-nan 1", -1}, {"infinity", -1}, {"1e400 1", -1},
        {"-1e-400", -1}, {"e5", -1}, {"-", -1}, {".", -1},
    };
    for (const auto &c : cases) {
        const char *const last = c.text + std::strlen(c.text);
        double value = 42.0;
        const char *const end = jnxNumberText::readPlain(c.text, last, value);
        if (c.length < 0) {
            EXPECT_EQ(end, nullptr) << '"' << c.text << '"';
            EXPECT_EQ(value, 42.0) << '"' << c.text << '"';
            continue;
        }
        ASSERT_EQ(end, c.text + c.length) << '"' << c.text << '"';
        bool ok = false;
        const double expected = QString::fromLatin1(c.text, c.length).toDouble(&ok);
        EXPECT_TRUE(ok) << '"' << c.text << '"';
        EXPECT_TRUE(sameBits(value, expected)) << '"' << c.text << "\": " << value << " against " << expected;
    }
}

// The estimate of many numbers' text against their text made by
// std::to_chars: exact for up to 64 numbers, close for a million whose first
// half are whole (short) and the rest sevenths (long).
TEST(jnxNumberText, EstimatesTheTextOfManyNumbersFromASpreadOfThem)
{
    const auto truth = [](qint64 count, const std::function<double(qint64)> &value) {
        qint64 length = 0;
        char text[64];
        for (qint64 i = 0; i < count; ++i)
            length += std::to_chars(text, text + sizeof text, value(i)).ptr - text;
        return length;
    };
    const auto mixed = [](qint64 count) {
        return [count](qint64 i) { return i < count / 2 ? double(i) : double(i) / 7; };
    };
    EXPECT_EQ(jnxNumberText::estimatedLength(0, mixed(0)), 0);
    for (const qint64 count : {1, 2, 63, 64})
        EXPECT_EQ(jnxNumberText::estimatedLength(count, mixed(count)), truth(count, mixed(count))) << count;
    const qint64 many = 1000000;
    const double exact = double(truth(many, mixed(many)));
    EXPECT_NEAR(double(jnxNumberText::estimatedLength(many, mixed(many))), exact, exact * 0.05);
}
