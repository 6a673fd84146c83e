// Count fields at the limits of their types: what the type holds reads
// exactly and passes the run check, what it cannot hold is refused by name.
#include "guimarketTestSupport.h"

#include "velorinGroupBox.h"
#include "velorinTabForm.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <limits>
#include <memory>

namespace {

// The bounds come from numeric_limits, while the messages built in expectedRefusal spell out the
// decimal limits of a 64-bit long long and a 32-bit int, so both must change together on a
// platform with other widths.
constexpr long long llMax = std::numeric_limits<long long>::max();
constexpr long long llMin = std::numeric_limits<long long>::min();
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

// Held means that the check accepts the text and shows nothing. The other values each select one
// wording in expectedRefusal, so a new kind of refusal needs a value here and a case there.
enum Refused { Held, OutOfRange, NotWhole, Separators, NoNumber };

struct CountCase
{
    bool longLong; // else int
    const char *text;
    // Expected for refused rows too, because the getter is called whether or not the check passes.
    // It is 0 for a number out of range or a text that is no number, and the whole part for a
    // fraction: 2147483646.5 reads as 2147483646.
    long long read; // what the getter reads
    Refused refused;
};

// Exponents are worked out on the decimal digits: 0.9223372036854775807e19 moves the point 19
// places and lands exactly on the maximum. 9007199254740993 is 2^53 + 1, which a detour through
// double would turn into 9007199254740992. A zero mantissa stays zero under a huge exponent, so
// 0e99999999999999999999 is held.
const CountCase cases[] = {
    // The type's limits, written every way the rule takes.
    {true, "9223372036854775807", llMax, Held},
    {true, "-9223372036854775808", llMin, Held},
    {true, "9223372036854775807.0", llMax, Held},
    {true, "9.223372036854775807e18", llMax, Held},
    {true, "+9223372036854775807", llMax, Held},
    {true, " 9223372036854775807 ", llMax, Held},
    {true, "0.9223372036854775807e19", llMax, Held},
    {true, "-922337203685477580.8E1", llMin, Held},
    // Whole numbers a double does not hold exactly.
    {true, "9007199254740993", 9007199254740993LL, Held},
    {true, "9223372036854775806", llMax - 1, Held},
    // One past the limits, and far beyond.
    {true, "9223372036854775808", 0, OutOfRange},
    {true, "-9223372036854775809", 0, OutOfRange},
    {true, "9.223372036854775808e18", 0, OutOfRange},
    {true, "1e19", 0, OutOfRange},
    {true, "99999999999999999999999", 0, OutOfRange},
    {true, "1e400", 0, OutOfRange},
    {true, "-1e400", 0, OutOfRange},
    {true, "1e99999999999999999999", 0, OutOfRange},
    {true, "inf", 0, OutOfRange},
    {true, "nan", 0, OutOfRange},
    // Fractions: the getter keeps the whole part, the check refuses.
    {true, "9223372036854775806.5", llMax - 1, NotWhole},
    {true, "9007199254740992.5", 9007199254740992LL, NotWhole},
    {true, "-0.5", 0, NotWhole},
    {true, "1e-3", 0, NotWhole},
    {true, "0e99999999999999999999", 0, Held},
    // Locale forms.
    {true, "9,223,372,036,854,775,807", 0, Separators},
    {true, "9.223.372.036.854.775.807", 0, Separators},
    {true, "9 223 372 036 854 775 807", 0, Separators},
    {true, "9\u00a0223\u00a0372\u00a0036\u00a0854\u00a0775\u00a0807", 0, Separators},
    {true, "9223372036854775807,0", 0, NoNumber},
    {true, "", 0, NoNumber},
    {false, "2147483647", intMax, Held},
    {false, "-2147483648", intMin, Held},
    {false, "2.147483647e9", intMax, Held},
    {false, "2147483648", 0, OutOfRange},
    {false, "-2147483649", 0, OutOfRange},
    {false, "9223372036854775807", 0, OutOfRange},
    {false, "2147483646.5", intMax - 1, NotWhole},
    {false, "2,147,483,647", 0, Separators},
    {false, "2'147'483'647", 0, Separators},
    {false, "2147483647,0", 0, NoNumber},
};

// Builds the one message the check must show for a row, with the field's quoted name in front.
// Held gives a null string, which the test uses both as "accepted" and as "no message".
QString expectedRefusal(const CountCase &row, const QString &name)
{
    switch (row.refused) {
    case Held:
        return QString();
    case OutOfRange:
        return name + " holds " + QString::fromUtf8(row.text) + ", which is out of range: it must lie between "
               + (row.longLong ? "-9223372036854775808 and 9223372036854775807." : "-2147483648 and 2147483647.");
    case NotWhole:
        return name + " must hold a whole number, not " + QString::fromUtf8(row.text) + ".";
    case Separators: {
        QString digits = QString::fromUtf8(row.text);
        // Keeps signs and digits and drops the rest, so 2'147'483'647 is suggested as 2147483647.
        // The non-breaking spaces of the locale rows go the same way.
        digits.remove(QRegularExpression("[^+\\-\\d]"));
        return name + " must hold a whole number; whole numbers take no separators: " + digits + ".";
    }
    case NoNumber:
        return name + " must hold a number.";
    }
    return QString();
}

// Runs each row through the getter and then through the check on the same typed text, so that a
// value read and a verdict given can be compared for one input.
TEST(CountFields, AtTheLimitsOfTheirTypesReadExactlyOrAreRefusedByName)
{
    // A form box as the tabs build it, shown, typed into as a user does.
    std::unique_ptr<velorinGroupBox> box(velorinTabForm::groupBox("Parameters", QString()));
    auto *steps = new QLineEdit;
    auto *iterations = new QLineEdit;
    velorinTabForm::addRow(box.get(), "Maximum number of time steps", steps);
    velorinTabForm::addRow(box.get(), "Max number of iterations", iterations);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));

    for (const CountCase &row : cases) {
        const QString text = QString::fromUtf8(row.text);
        QLineEdit *field = row.longLong ? steps : iterations;
        const QString name = row.longLong ? "\"Maximum number of time steps\" in \"Parameters\""
                                          : "\"Max number of iterations\" in \"Parameters\"";
        // The two fields are used again for row after row, so the old text has to go first.
        // Backspace deletes the selection even when the new text is empty and no key follows.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        // Stops the test if the field altered or rejected a character, since the later
        // expectations would then speak of another text than the row's.
        ASSERT_EQ(field->text(), text);

        // The int result widens to long long, which lets one comparison serve both types.
        const long long read = row.longLong ? velorinTabForm::integer<long long>(field)
                                            : velorinTabForm::integer<int>(field);
        EXPECT_EQ(read, row.read) << row.text;

        // Made before the check, which raises its message while it runs, and made anew for each
        // row so that the list compared below holds this row's messages alone.
        DialogAnswerer answerer;
        const bool accepted = row.longLong ? velorinTabForm::acceptCounts<long long>({field})
                                           : velorinTabForm::acceptCounts<int>({field});
        const QString refusal = expectedRefusal(row, name);
        EXPECT_EQ(accepted, refusal.isNull()) << row.text;
        // A refused row must give exactly one message, and an accepted row none.
        EXPECT_EQ(answerer.messages(), refusal.isNull() ? QStringList() : QStringList(refusal)) << row.text;
    }
}

} // namespace
