#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <atomic>

class velorinEpexSpotFilePrivate;

// The hourly spot-price file of the Epex exchange: comma-separated text, a
// first line that is skipped, a header naming the hour columns ("Hour 1" to
// "Hour 24", "Hour 3A" and "Hour 3B" on daylight-saving days), then one line
// per delivery day ("dd/MM/yyyy" in field 0), newest day first.
//
// read() keeps the prices of a reference period, line after line and within
// a line from the last hour to the first, so a newest-first file gives them
// backwards in time: the last kept price is the earliest one. Empty fields,
// text that is not a finite number and prices of exactly 0 carry no price;
// cells of such text are counted in the message of a Read. Reading stops
// after the line of the start date. Only a regular file is read, and no line
// longer than jnxLineReader::maximumLineLength characters. A read may be
// cancelled from another thread: it then keeps nothing.
//
// Each kept price has its hour and its date. The hour is 24 for each day
// from the start date to its own, plus the hour of the day of its column (0
// for "Hour 1", 23 for "Hour 24"; "Hour 3A" and "Hour 3B" both 2), plus 24
// for each gap after it in the period: a cell of the period that gives no
// price (a half only on the day that repeats an hour: its "B" half holds a
// price, or it is the last Sunday of October; not the hour 2 of the last
// Sunday of March, which the clock skips). So two prices of hours one
// apart, or equal for the hour the clock repeats, or two apart across the
// hour it skips, follow each other in time; prices around a gap are a day
// further apart, their hour of the day kept. read() says in its message
// when the file covers only a part of the period.
//
// writePrices() writes the spot price text file: the number of prices, then
// one price a line, each as printf's %g; writeHours() the hours the same way.
class velorinEpexSpotFile
{
public:
    enum Status {
        Read = 0,       // prices were kept
        NotOpened = 1,  // the file cannot be read (debug line, no message)
        UnknownFormat = 2,
        OutsidePeriod = 3,
        Refused = 4,    // not a regular file, not the one held, or a line beyond the bound (message)
        Cancelled = 5   // cancelled set while reading (no message)
    };

    velorinEpexSpotFile();
    ~velorinEpexSpotFile();

    velorinEpexSpotFile(const velorinEpexSpotFile &) = delete;
    velorinEpexSpotFile &operator=(const velorinEpexSpotFile &) = delete;

    // Reads the prices from startHour (0 to 23) of startDate to endHour of
    // endDate; stops soon after cancelled is set, which may be done from
    // another thread.
    Status read(const QString &fileName, const QDate &startDate, int startHour, const QDate &endDate, int endHour,
                const std::atomic<bool> *cancelled = nullptr);

    // The kept prices of the last read, in reading order.
    const QList<double> &prices() const;
    // The hour of each kept price, in the same order.
    const QList<int> &hours() const;
    // The delivery day of each kept price, in the same order.
    const QList<QDate> &dates() const;
    // The message for the user of the last read: empty after NotOpened, and
    // after Read unless cells held text that is not a number or the file
    // covers only a part of the period.
    QString message() const;

    // False (with a debug line, and the reason in error when given) when
    // the file cannot be written. False, the file untouched and error left
    // as it was, once cancelled is set while the prices are formatted; it
    // may be set from another thread.
    static bool writePrices(const QString &fileName, const QList<double> &prices,
                            const std::atomic<bool> *cancelled = nullptr, QString *error = nullptr);
    static bool writeHours(const QString &fileName, const QList<int> &hours, QString *error = nullptr);

private:
    velorinEpexSpotFilePrivate *d;
};
