#include "velorinNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

double fromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// Six significant digits as before where they suffice; more where the
// number needs them to read back.
TEST(NumberText, SixDigitsOrAsManyMoreAsTheNumberNeeds)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {0.1, "0.1"},
        {100000, "100000"},
        {1e6, "1e+06"},
        {1e-5, "1e-05"},
        {1234.56789012345, "1234.56789012345"},
        {1e-75, "1e-75"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(velorinNumberText::exact(c.value).toStdString(), c.text);
}

// Every finite double reads back to itself, subnormals and the extremes
// included: a sweep of random bit patterns, its seed printed.
TEST(NumberText, EveryFiniteDoubleReadsBackToItself)
{
    const double edges[] = {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                            std::nextafter(1.0, 2.0), 4.35e-319};
    for (double value : edges)
        EXPECT_EQ(velorinNumberText::exact(value).toDouble(), value) << velorinNumberText::exact(value).toStdString();

    const std::uint64_t seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 draw(seed);
    for (int i = 0; i < 20000; ++i) {
        const double value = fromBits(draw());
        if (!std::isfinite(value))
            continue;
        ASSERT_EQ(velorinNumberText::exact(value).toDouble(), value) << velorinNumberText::exact(value).toStdString();
    }
}
