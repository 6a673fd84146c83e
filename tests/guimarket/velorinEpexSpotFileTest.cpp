/*
 * Checks the reader that turns an exchange price file into the prices of a reference period, and
 * the writer that stores them as text. A table of cases runs read() on prepared files and compares
 * its status, the prices kept and the message, which belong together: a refused read leaves no
 * prices. Further tests generate files of their own in temporary folders for a whole year, for odd
 * date texts and for output. Prices are expected newest first throughout, and failures to open or
 * write a file are looked for on the debug output instead of in message().
 */
#include "velorinEpexSpotFile.h"
#include "velorinExchangeFileWriter.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <ostream>

namespace {

// GUIMARKET_DATA_DIR must be a string literal set by the build, because it is joined to "/" at
// compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(GUIMARKET_DATA_DIR "/") + name;
}

// The prices base + h of the hours h from `to` down to `from`: one day's
// columns in the order the reader keeps them.
QList<double> hours(int base, int from, int to)
{
    // hours(600, 9, 18) gives 618, 617 and so on down to 609, ten prices. A `from` above `to`
    // gives an empty list.
    QList<double> prices;
    for (int h = to; h >= from; --h)
        prices << base + h;
    return prices;
}

// A file that does not open gives a null string, which then fails the comparison with the expected
// content.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

// One call of read() and its three results. The hours are clock hours from 0 to 23, while the
// file's columns count from 1: start hour 8 begins with the column Hour 9, and end hour 17 ends
// with Hour 18.
struct ReadCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char *name;
    const char *file;
    QDate startDate;
    int startHour;
    QDate endDate;
    int endHour;
    velorinEpexSpotFile::Status status;
    // In reading order, the latest hour first. It stays empty in the rows whose status is not
    // Read.
    QList<double> prices;
    // Not confined to refusals: a read that succeeds may still carry a warning, for instance that
    // the file covers just part of the period.
    QString message;
};

// googletest finds this overload by the argument's type and prints the case name in failures
// instead of the bytes of the struct.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

// Must stand above readCases, whose initialisers call outside.arg(); objects of one source file
// are initialised in the order of their definition. The two-argument arg() fills both places in
// one pass, so a date text such as "%2 end of data" keeps its own %2.
const QString outside = QStringLiteral(
    "Invalid reference period given. Reference period found in Epex spot file is between %1 and %2.");

// week.csv: 07/01/2013, 06/01/2013, 05/01/2013 with Hour h of day d at d * 100 + h.
// daylightsaving.csv: 28/10/2012 with Hour 3A 2831 and Hour 3B 2832, else 2800 + h;
// 27/10/2012 with Hour 3A 2703 and Hour 3B empty, else 2700 + h.
// quoted.csv: week.csv with the price cells quoted ("701.108"); zeros.csv:
// its days with every price cell empty or 0.
const ReadCase readCases[] = {
    {"oneDayEightToSeventeen", "week.csv", QDate(2013, 1, 6), 8, QDate(2013, 1, 6), 17, velorinEpexSpotFile::Read,
     hours(600, 9, 18), QString()},
    {"endHourFiveAndStartHourTwenty", "week.csv", QDate(2013, 1, 5), 20, QDate(2013, 1, 7), 5,
     velorinEpexSpotFile::Read, hours(700, 1, 6) + hours(600, 1, 24) + hours(500, 21, 24), QString()},
    {"periodAroundTheFile", "week.csv", QDate(2013, 1, 1), 0, QDate(2013, 1, 31), 23, velorinEpexSpotFile::Read,
     hours(700, 1, 24) + hours(600, 1, 24) + hours(500, 1, 24),
     QStringLiteral("The Epex spot file holds prices of the reference period from 05/01/2013 to 07/01/2013 only (72 "
                    "prices); the period runs from 01/01/2013 to 31/01/2013.")},
    {"ascendingFileStopsAtTheStartDate", "ascending.csv", QDate(2013, 1, 5), 20, QDate(2013, 1, 7), 5,
     velorinEpexSpotFile::Read, hours(500, 21, 24),
     QStringLiteral("The Epex spot file holds prices of the reference period from 05/01/2013 to 05/01/2013 only (4 "
                    "prices); the period runs from 05/01/2013 to 07/01/2013.")},
    {"clockChangeDayGivesBothHalvesOfHourThree", "daylightsaving.csv", QDate(2012, 10, 27), 0, QDate(2012, 10, 28),
     23, velorinEpexSpotFile::Read,
     hours(2800, 4, 24) + QList<double>{2832, 2831, 2802, 2801} + hours(2700, 4, 24) + QList<double>{2703, 2702, 2701},
     QString()},
    {"emptyHour3BGivesTwentyFourPrices", "daylightsaving.csv", QDate(2012, 10, 27), 0, QDate(2012, 10, 27), 23,
     velorinEpexSpotFile::Read, hours(2700, 4, 24) + QList<double>{2703, 2702, 2701}, QString()},
    {"startHourTwoKeepsBothHalvesOfHourThree", "daylightsaving.csv", QDate(2012, 10, 28), 2, QDate(2012, 10, 28), 23,
     velorinEpexSpotFile::Read, hours(2800, 4, 24) + QList<double>{2832, 2831}, QString()},
    {"startHourOneKeepsHourTwo", "daylightsaving.csv", QDate(2012, 10, 28), 1, QDate(2012, 10, 28), 23,
     velorinEpexSpotFile::Read, hours(2800, 4, 24) + QList<double>{2832, 2831, 2802}, QString()},
    {"endHourTwoKeepsBothHalvesOfHourThree", "daylightsaving.csv", QDate(2012, 10, 28), 0, QDate(2012, 10, 28), 2,
     velorinEpexSpotFile::Read, QList<double>{2832, 2831, 2802, 2801}, QString()},
    {"zeroEmptyAndNonNumbersAreDroppedAndShortLinesRead", "gaps.csv", QDate(2013, 3, 9), 0, QDate(2013, 3, 10), 23,
     velorinEpexSpotFile::Read, hours(1000, 10, 24) + hours(1000, 1, 4) + hours(900, 1, 10),
     QStringLiteral("3 price cell(s) of the Epex spot file hold text that is not a number and were left out, the "
                    "first on 10/03/2013 at Hour 7.")},
    {"textOutsideThePeriodIsNotReported", "gaps.csv", QDate(2013, 3, 9), 0, QDate(2013, 3, 9), 23,
     velorinEpexSpotFile::Read, hours(900, 1, 10), QString()},
    {"missingHourColumn", "nohour7.csv", QDate(2013, 1, 5), 0, QDate(2013, 1, 5), 23,
     velorinEpexSpotFile::UnknownFormat, {}, QStringLiteral("Unknown file format.")},
    {"emptyFile", "empty.csv", QDate(2013, 1, 5), 0, QDate(2013, 1, 5), 23, velorinEpexSpotFile::UnknownFormat, {},
     QStringLiteral("Unknown file format.")},
    {"oneLineFile", "oneline.csv", QDate(2013, 1, 5), 0, QDate(2013, 1, 5), 23, velorinEpexSpotFile::UnknownFormat,
     {}, QStringLiteral("Unknown file format.")},
    {"twoLineFile", "twolines.csv", QDate(2013, 1, 5), 0, QDate(2013, 1, 5), 23, velorinEpexSpotFile::OutsidePeriod,
     {}, outside.arg(QString(), QString())},
    {"periodAfterTheFile", "week.csv", QDate(2014, 1, 1), 0, QDate(2014, 12, 31), 23,
     velorinEpexSpotFile::OutsidePeriod, {}, outside.arg("05/01/2013", "07/01/2013")},
    {"periodBeforeTheFile", "week.csv", QDate(2012, 1, 1), 0, QDate(2012, 12, 31), 23,
     velorinEpexSpotFile::OutsidePeriod, {}, outside.arg("05/01/2013", "07/01/2013")},
    {"dateTextsAreNotSubstitutedTwice", "percent.csv", QDate(2014, 1, 1), 0, QDate(2014, 1, 1), 23,
     velorinEpexSpotFile::OutsidePeriod, {}, outside.arg("%2 end of data", "31/12/2010")},
    {"quotedCellsSayThatNoneReadsAsANumber", "quoted.csv", QDate(2013, 1, 1), 0, QDate(2013, 12, 31), 23,
     velorinEpexSpotFile::OutsidePeriod, {},
     QStringLiteral("No price cell of the reference period (01/01/2013 to 31/12/2013) in the Epex spot file reads as "
                    "a number: 72 cell(s) hold text that is not a number, the first on 05/01/2013 at Hour 1 "
                    "(\"501.108\"). Prices must be plain numbers, such as 49.108.")},
    {"periodOfEmptyAndZeroCellsSaysSo", "zeros.csv", QDate(2013, 1, 6), 0, QDate(2013, 1, 6), 23,
     velorinEpexSpotFile::OutsidePeriod, {},
     QStringLiteral("The Epex spot file holds no price of the reference period (06/01/2013 to 06/01/2013): its cells "
                    "there are empty or 0.")},
    {"missingFile", "missing.csv", QDate(2013, 1, 5), 0, QDate(2013, 1, 5), 23, velorinEpexSpotFile::NotOpened, {},
     QString()},
};

// Adds nothing to the base class; it exists to give the parameterised test its name and its
// ReadCase.
class EpexSpotFileReadTest : public ::testing::TestWithParam<ReadCase>
{
};

// The message is compared in every case, so a read that should be silent fails here if it says
// anything.
TEST_P(EpexSpotFileReadTest, keepsThePricesOfThePeriodInReadingOrder)
{
    const ReadCase &c = GetParam();
    velorinEpexSpotFile file;
    EXPECT_EQ(file.read(fixture(c.file), c.startDate, c.startHour, c.endDate, c.endHour), c.status);
    EXPECT_EQ(file.prices(), c.prices);
    EXPECT_EQ(file.message(), c.message);
}

// Names each instance after its case, so that a single row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, EpexSpotFileReadTest, ::testing::ValuesIn(readCases),
                         [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(EpexSpotFileTest, unreadableFileIsReportedOnTheDebugOutput)
{
    // Has to exist before read() is called, because the line it is to catch is written during the
    // call. The returned status is left to the missingFile case of the table.
    MessageCapture capture;
    velorinEpexSpotFile file;
    file.read(fixture("missing.csv"), QDate(2013, 1, 5), 0, QDate(2013, 1, 5), 23);
    EXPECT_EQ(MessageCapture::messages(), QStringList("Unable to read file " + fixture("missing.csv")));
}

// A newest-first year of 365 days whose hour k of the year (1 for Hour 1 of
// 1 January, 8760 for Hour 24 of 31 December) is priced k.
TEST(EpexSpotFileTest, wholeYearGivesEveryHourBackwardsInTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("year.csv");
    // The column c counts from 0, so Hour 24 of 31 December gives 364 * 24 + 23 + 1 = 8760.
    ASSERT_TRUE(writeExchangeFile(path, QDate(2013, 1, 1), QDate(2013, 12, 31), false, [](const QDate &day, int c) {
        return QString::number((day.dayOfYear() - 1) * 24 + c + 1);
    }));

    velorinEpexSpotFile file;
    ASSERT_EQ(file.read(path, QDate(2013, 1, 1), 0, QDate(2013, 12, 31), 23), velorinEpexSpotFile::Read);
    ASSERT_EQ(file.prices().size(), 8760);
    EXPECT_EQ(file.prices().first(), 8760.0);
    EXPECT_EQ(file.prices().last(), 1.0);
    // Compares every position, since the right size and the right ends would not reveal two hours
    // swapped in the middle.
    for (int i = 0; i < file.prices().size(); ++i)
        ASSERT_EQ(file.prices().at(i), 8760.0 - i) << "at " << i;
}

// The day of a line is what the format "dd/MM/yyyy" reads in its first
// field: the lines of the texts it takes for a day of the period keep their
// price, the others none.
TEST(EpexSpotFileTest, readsTheDayOfALineAsTheDateFormatDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("days.csv");
    // Mixes a leap day, days and months that do not exist, missing zeros, signs, blanks, other
    // separators, a short year and trailing text. Their order gives each line its price, so the
    // price found tells which text was taken.
    const QStringList days = {"29/02/2012", "31/02/2013", "5/01/2013",  "05/1/2013",  "+5/01/2013", "00/01/2013",
                              "05/13/2013", "05/01/0000", " 5/01/2013", "05-01-2013", "05/01/13",   "O5/01/2013",
                              "15/06/2013", "01/01/2013", "05/01/2013x"};
    // Filled from QDate::fromString while the file is written, so the expectation follows the Qt
    // in use and no list of accepted texts has to be kept here.
    QList<double> expected;
    {
        // The inner block ends before the read: the stream is destroyed first and flushes its
        // buffer, then the file closes. Without that the reader could find an incomplete file.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream stream(&out);
        stream << "Hourly prices\nDelivery day";
        for (int h = 1; h <= 24; ++h)
            stream << ",Hour " << h;
        stream << "\n";
        // Hour 1 of line i is priced i + 1.
        for (int i = 0; i < days.size(); ++i) {
            // The 23 commas leave Hour 2 to Hour 24 empty, so a line contributes one price or
            // none.
            stream << days.at(i) << ',' << i + 1 << QString(",").repeated(23) << "\n";
            if (QDate::fromString(days.at(i), "dd/MM/yyyy").isValid())
                expected << i + 1;
        }
    }

    velorinEpexSpotFile file;
    // The period spans both years used in the list, so no valid day among the texts falls outside
    // it.
    ASSERT_EQ(file.read(path, QDate(2012, 1, 1), 0, QDate(2013, 12, 31), 23), velorinEpexSpotFile::Read);
    EXPECT_EQ(file.prices(), expected);
}

// A read cancelled keeps nothing and says nothing.
TEST(EpexSpotFileTest, aCancelledReadKeepsNothing)
{
    // Set before the read starts, which makes the outcome independent of timing.
    const std::atomic<bool> cancelled{true};
    velorinEpexSpotFile file;
    // The same file and days give 72 prices when the read is not cancelled, so the empty lists
    // below come from the flag.
    EXPECT_EQ(file.read(fixture("week.csv"), QDate(2013, 1, 5), 0, QDate(2013, 1, 7), 23, &cancelled),
              velorinEpexSpotFile::Cancelled);
    EXPECT_TRUE(file.prices().isEmpty());
    EXPECT_TRUE(file.hours().isEmpty());
    EXPECT_EQ(file.message(), "");
}

// Numbers are written with six significant digits: 1234567 becomes 1.23457e+06 and 0.00001 becomes
// 1e-05.
TEST(EpexSpotFileTest, writesTheCountThenOnePriceALineAsPercentG)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("spotFile.txt");
    // The file already there is longer than the new content, so bytes left behind by a write that
    // did not truncate would show in the comparison.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer spot price file\n1\n2\n3\n");
    old.close();

    ASSERT_TRUE(velorinEpexSpotFile::writePrices(path, {45.5, 1234567, 0.00001}));
    EXPECT_EQ(readAll(path), "3\n45.5\n1.23457e+06\n1e-05\n");

    // An empty list is a valid file with the count 0, and it replaces the three prices written
    // before.
    ASSERT_TRUE(velorinEpexSpotFile::writePrices(path, {}));
    EXPECT_EQ(readAll(path), "0\n");
}

// Tries two ways to fail: a path that is a folder, and a file whose parent folder does not exist
// and is not created on the way.
TEST(EpexSpotFileTest, fileThatCannotBeWrittenGivesFalseAndADebugLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MessageCapture capture;
    EXPECT_FALSE(velorinEpexSpotFile::writePrices(dir.path(), {1.0}));
    EXPECT_FALSE(velorinEpexSpotFile::writePrices(dir.filePath("missing/spotFile.txt"), {1.0}));
    // One line for each failed call, in the order of the calls, with the path as it was given.
    EXPECT_EQ(MessageCapture::messages(), QStringList({"Unable to write file " + dir.path(),
                                                       "Unable to write file " + dir.filePath("missing/spotFile.txt")}));
}

} // namespace
