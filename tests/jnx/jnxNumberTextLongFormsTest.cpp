// Plain decimal texts that are hard to round: hundreds of digits, long runs
// of zeros in the mantissa and the exponent, the texts of the doubles about
// the ends of the range with digits added, and halfway points between two
// doubles, with a digit that breaks the tie thousands of digits on.
// readPlain() and toDouble() read them as QString::toDouble does: the same
// texts accepted, the same doubles.
#include "jnxNumberText.h"

#include <gtest/gtest.h>

#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class LongForms
{
public:
    explicit LongForms(std::uint64_t seed) : random(seed) {}

    std::string next()
    {
        std::string text = draw(4) == 0 ? "-" : "";
        switch (draw(4)) {
        case 0: text += longMantissa(); break;
        case 1: text += nearTheEnds(); break;
        case 2: text += zeros(); break;
        default: text += halfway(); break;
        }
        return text;
    }

private:
    std::uint64_t draw(std::uint64_t n) { return random() % n; }

    std::string digits(std::uint64_t n)
    {
        std::string text;
        for (; n > 0; --n)
            text += char('0' + draw(10));
        return text;
    }

    std::string exponent(int low, int high)
    {
        const char *const signs[] = {"", "+", "-"};
        const int value = low + int(draw(std::uint64_t(high - low + 1)));
        return std::string(draw(2) ? "e" : "E") + (value < 0 ? "-" : signs[draw(2)]) + std::to_string(std::abs(value));
    }

    // Up to 900 digits, a point among them now and then, an exponent
    // anywhere about the range.
    std::string longMantissa()
    {
        std::string text = digits(1 + draw(3));
        if (draw(2))
            text += "." + digits(draw(900));
        if (draw(2))
            text += exponent(-360, 330);
        return text;
    }

    // A double about the smallest subnormal, the smallest normal or the
    // largest, a few units apart, in up to 40 digits, and now and then a
    // tail of up to 800 digits more in its mantissa.
    std::string nearTheEnds()
    {
        using limits = std::numeric_limits<double>;
        const double ends[] = {limits::denorm_min(), limits::min(), limits::max()};
        double value = ends[draw(3)];
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        bits += draw(5);
        bits -= 2;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            value = limits::max();
        // to_chars: printf's point would follow the C locale, which a
        // QCoreApplication sets from the environment.
        char text[64];
        const std::to_chars_result written =
            std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, int(1 + draw(40)));
        std::string result(text, written.ptr);
        if (draw(3) == 0)
            result.insert(result.find('e'), digits(draw(800)));
        return result;
    }

    // Leading zeros by the hundred before the digits, after the point and
    // in the exponent.
    std::string zeros()
    {
        std::string text = std::string(draw(500), '0') + digits(1 + draw(20));
        if (draw(2))
            text += "." + std::string(draw(400), '0') + digits(draw(5));
        return text + (draw(2) ? "e" : "e-") + std::string(draw(30), '0') + std::to_string(draw(400));
    }

    // The exact halfway point between two doubles (ties go to the even one),
    // or a digit beside it, or past it thousands of digits on.
    std::string halfway()
    {
        // 2^-1075 (between 0 and the smallest subnormal), the halfway point
        // past the largest double, 2^1024 - 2^970, and 1 + 2^-53.
        static const char *const points[] = {
            "1.00000000000000011102230246251565404236316680908203125",
            "2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618"
            "98982823477228588654633283551779698981993873980053909390631503565951557022639229085839244910518443593"
            "18028499365361525003193704576782492193656236698636584807570015857692699037063119282795585513329278343"
            "38409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393"
            "45073633900796776193057750674017632467360096895134053553745851666113422376667860416215968046191446729"
            "18403005300575308490487653917113865916462395249126236538818796362393732804238910186723484976682350898"
            "63388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213"
            "837722826145437693412532098591327667236328125e-324",
            "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797758720709"
            "63302864166928879109465555478519404026306574886715058206819089020007083836762738548458177115317644757"
            "30270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174"
            "497792",
        };
        std::string text = points[draw(3)];
        // A last digit one more or one less: just past or short of halfway.
        const std::size_t end = text.find('e') == std::string::npos ? text.size() : text.find('e');
        switch (draw(4)) {
        case 0: text[end - 1] = char(text[end - 1] + 1); break;
        case 1: text[end - 1] = char(text[end - 1] - 1); break;
        case 2: {
            // Zeros then a 1 (or none): the digit that breaks the tie lies
            // far past those a conversion holds at once.
            std::string tail = text.find('.') == std::string::npos ? "." : "";
            tail += std::string(draw(3000), '0') + (draw(2) ? "1" : "");
            text.insert(end, tail);
            break;
        }
        default: break;
        }
        return text;
    }

    std::mt19937_64 random;
};

} // namespace

TEST(jnxNumberText, LongAndBoundaryTextsReadAsQStringToDoubleReadsThem)
{
    std::random_device device;
    int differences = 0;
    for (int draw = 0; draw < 8 && differences == 0; ++draw) {
        const std::uint64_t seed = (std::uint64_t(device()) << 32) | device();
        LongForms forms(seed);
        for (int i = 0; i < 15000; ++i) {
            const std::string text = forms.next();
            const char *const first = text.data();
            const char *const last = first + text.size();
            bool qtOk = false;
            const double qtValue = QString::fromLatin1(first, int(text.size())).toDouble(&qtOk);
            double plain = 42.0, value = 42.0;
            const char *const end = jnxNumberText::readPlain(first, last, plain);
            const bool ok = jnxNumberText::toDouble(first, last, value);
            // readPlain() takes the whole text or leaves it to toDouble().
            const bool plainWrong = end && (end != last || !qtOk || !sameBits(plain, qtValue));
            const bool valueWrong = ok != qtOk || (ok && !sameBits(value, qtValue));
            if ((plainWrong || valueWrong) && ++differences <= 10)
                ADD_FAILURE() << "seed " << seed << ", " << text.size() << " characters \"" << text << "\": readPlain "
                              << (end ? (end == last ? "whole " : "part ") : "none ") << plain << ", toDouble "
                              << (ok ? "accepts " : "refuses ") << value << ", QString::toDouble "
                              << (qtOk ? "accepts " : "refuses ") << qtValue;
        }
    }
    EXPECT_EQ(differences, 0);
}
