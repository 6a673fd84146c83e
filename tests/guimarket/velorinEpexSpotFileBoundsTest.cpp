// The exchange-file reader reads regular files only and no line beyond its
// bound: a device, a pipe or a file of one huge line ends the read at once
// with a message, in the reader and in the market tab; and it gives each
// price the hour of its column.
#include "velorinEpexSpotFile.h"

#include "guiToolkitTestSupport.h"
#include "guimarketTestSupport.h"
#include "velorinSpotTab.h"
#include "velorinWaitUntil.h"

#include <jnxLineReader.h>
#include <jnxQuote.h>
#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(GUIMARKET_DATA_DIR "/") + name;
}

// A header of one column per hour and one day priced 1 to 24 on 6 January
// 2013, then a line longer than the reader's bound, made of a hole in the
// file (nothing is written for it), then another day. With atStart, the
// file is the hole alone.
QString writeHugeLineFile(const QString &path, bool atStart)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    if (!atStart) {
        QByteArray text = "Hourly prices\nDelivery day";
        for (int h = 1; h <= 24; ++h)
            text += ",Hour " + QByteArray::number(h);
        text += "\n06/01/2013";
        for (int h = 1; h <= 24; ++h)
            text += ',' + QByteArray::number(h);
        text += '\n';
        file.write(text);
        file.flush();
    }
    const qint64 hole = qint64(jnxLineReader::maximumLineLength) * 4;
    if (!file.resize(file.size() + hole) || !file.seek(file.size()))
        return QString();
    file.write("\n05/01/2013,1,2,3\n");
    return path;
}

// Reads the file on a thread of its own, so that a read that blocks fails
// the test instead of hanging it; a pipe left waiting for a writer is given
// one, which ends the read.
velorinEpexSpotFile::Status readWithin(velorinEpexSpotFile &file, const QString &path, const QDate &start,
                                       const QDate &end, bool &ended)
{
    std::atomic<bool> done(false);
    velorinEpexSpotFile::Status status = velorinEpexSpotFile::Read;
    std::thread reader([&] {
        status = file.read(path, start, 0, end, 23);
        done = true;
    });
    ended = velorinWaitUntil([&] { return done.load(); });
    if (!ended) {
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    return status;
}

TEST(EpexSpotFileBounds, devicesPipesAndHugeLinesAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("exchange.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("zero.csv");
    ASSERT_TRUE(QFile::link("/dev/zero", link));
    const QString hugeFirst = writeHugeLineFile(dir.filePath("hugefirst.csv"), true);
    const QString hugeLater = writeHugeLineFile(dir.filePath("hugelater.csv"), false);
    ASSERT_FALSE(hugeFirst.isEmpty());
    ASSERT_FALSE(hugeLater.isEmpty());

    const QString tooLong = QStringLiteral("Line %1 of file %2 holds more than %3 characters.");
    const QString bound = QString::number(jnxLineReader::maximumLineLength);
    const struct
    {
        const char *name;
        QString path;
        QDate start, end;
        QString message;
    } cases[] = {
        {"device", "/dev/zero", QDate(2013, 1, 5), QDate(2013, 1, 6), "File /dev/zero is not a regular file."},
        {"link to a device", link, QDate(2013, 1, 5), QDate(2013, 1, 6), "File " + link + " is not a regular file."},
        {"pipe", fifo, QDate(2013, 1, 5), QDate(2013, 1, 6), "File " + fifo + " is not a regular file."},
        {"folder", dir.path(), QDate(2013, 1, 5), QDate(2013, 1, 6), "File " + dir.path() + " is not a regular file."},
        {"huge first line", hugeFirst, QDate(2013, 1, 5), QDate(2013, 1, 6), tooLong.arg("1", hugeFirst, bound)},
        // The period goes on past the day read: the next line is needed.
        {"huge line within the period", hugeLater, QDate(2013, 1, 5), QDate(2013, 1, 6),
         tooLong.arg("4", hugeLater, bound)},
        // No price in the period: the file is read to its end for the message.
        {"huge line after the period", hugeLater, QDate(2014, 1, 1), QDate(2014, 1, 2),
         tooLong.arg("4", hugeLater, bound)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        velorinEpexSpotFile file;
        bool ended = false;
        const velorinEpexSpotFile::Status status = readWithin(file, c.path, c.start, c.end, ended);
        ASSERT_TRUE(ended) << "the read did not end";
        EXPECT_EQ(status, velorinEpexSpotFile::Refused);
        EXPECT_EQ(file.message(), c.message);
        EXPECT_TRUE(file.prices().isEmpty());
        EXPECT_TRUE(file.hours().isEmpty());
    }
}

// The market tab shows the reader's message and runs nothing; the spot price
// file is not written.
TEST(EpexSpotFileBounds, theMarketTabShowsTheMessageAndRunsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString fifo = dir.filePath("exchange.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    velorinSpotTab tab;
    tab.resize(1300, 900);
    ASSERT_TRUE(showActive(&tab));
    tab.setCalibrationState(0);
    tab.setEpexSpotFileName(fifo);
    QSignalSpy runs(&tab, &velorinSpotTab::calibrationClicked);
    auto *simulate = qobject_cast<QAbstractButton *>(formField(&tab, "Calibration", "Simulate"));
    ASSERT_TRUE(simulate);
    {
        DialogAnswerer answerer;
        QTest::mouseClick(simulate, Qt::LeftButton);
        EXPECT_EQ(answerer.messages(), QStringList("File " + fifo + " is not a regular file."));
    }
    EXPECT_EQ(runs.count(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("exchange.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("exchange_hours.txt")));
    QDir::setCurrent(previous);
}

// A cell or a date of a million characters, and a line of ten million, come
// to the user by their first characters and their length: the box stays
// within the one bound on a message.
TEST(EpexSpotFileBounds, aLongCellOrLineIsNamedByItsStartAndLength)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto write = [&dir](const char *name, const QByteArray &date, const QByteArray &cell) {
        QByteArray text = "Hourly prices\nDelivery day";
        for (int h = 1; h <= 24; ++h)
            text += ",Hour " + QByteArray::number(h);
        // No cell of the day is a number: the message names the first.
        text += '\n' + date + ',' + cell;
        for (int h = 2; h <= 24; ++h)
            text += ",x";
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text + '\n') == text.size() + 1 ? file.fileName()
                                                                                            : QString();
    };
    const int million = jnxLineReader::maximumLineLength - 1000;
    const struct
    {
        const char *name;
        QString path;
        QString said;
    } cases[] = {
        {"cell", write("cell.csv", "05/01/2013", QByteArray(million, 'x')),
         QStringLiteral("(%1 characters)").arg(million)},
        {"line", write("line.csv", "05/01/2013", QByteArray(10000000, 'x')),
         QStringLiteral("holds more than %1 characters").arg(jnxLineReader::maximumLineLength)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        velorinSpotTab tab;
        tab.resize(1300, 900);
        ASSERT_TRUE(showActive(&tab));
        tab.setCalibrationState(0);
        tab.setEpexSpotFileName(c.path);
        tab.setStartDate(velorinWallClock::dateText(QDate(2013, 1, 5)));
        tab.setStartHour(velorinWallClock::hourText(QTime(0, 0)));
        tab.setEndDate(velorinWallClock::dateText(QDate(2013, 1, 5)));
        tab.setEndHour(velorinWallClock::hourText(QTime(23, 0)));
        auto *simulate = qobject_cast<QAbstractButton *>(formField(&tab, "Calibration", "Simulate"));
        ASSERT_TRUE(simulate);
        DialogAnswerer answerer;
        QTest::mouseClick(simulate, Qt::LeftButton);
        ASSERT_EQ(answerer.messages().size(), 1);
        EXPECT_TRUE(answerer.messages().first().contains(c.said)) << answerer.messages().first().left(500).toStdString();
        EXPECT_LE(answerer.messages().first().size(), jnxMessageLength);
    }
    QDir::setCurrent(previous);
}

// Each price has 24 hours a day from the start date plus its column's hour of
// the day: the two halves of Hour 3 share theirs, an empty Hour 3B has none.
TEST(EpexSpotFileHours, eachPriceHasTheHourOfItsColumn)
{
    velorinEpexSpotFile file;
    ASSERT_EQ(file.read(fixture("daylightsaving.csv"), QDate(2012, 10, 27), 0, QDate(2012, 10, 28), 23),
              velorinEpexSpotFile::Read);
    QList<int> expected;
    for (int hour = 47; hour >= 27; --hour)
        expected << hour;
    expected << 26 << 26 << 25 << 24;
    for (int hour = 23; hour >= 0; --hour)
        expected << hour;
    EXPECT_EQ(file.hours(), expected);
    ASSERT_EQ(file.prices().size(), expected.size());
    // The prices are 2700 + h on 27 October and 2800 + h on 28 October but
    // for the halves of Hour 3, 2831 and 2832.
    for (int i = 0; i < expected.size(); ++i) {
        const int price = int(file.prices().at(i));
        if (price != 2831 && price != 2832)
            EXPECT_EQ(price, 2700 + 100 * (expected.at(i) / 24) + expected.at(i) % 24 + 1) << i;
    }

    // A period starting on the later day counts from that day.
    ASSERT_EQ(file.read(fixture("daylightsaving.csv"), QDate(2012, 10, 28), 20, QDate(2012, 10, 28), 23),
              velorinEpexSpotFile::Read);
    EXPECT_EQ(file.hours(), (QList<int>{23, 22, 21, 20}));
}

// The hours are written as the prices are: the count, then one a line.
TEST(EpexSpotFileHours, hoursAreWrittenAsWholeNumbers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("hours.txt");
    ASSERT_TRUE(velorinEpexSpotFile::writeHours(path, {1234567, 26, 26, 0}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("4\n1234567\n26\n26\n0\n"));
}

} // namespace
