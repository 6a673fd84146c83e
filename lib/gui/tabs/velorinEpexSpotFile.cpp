#include "velorinEpexSpotFile.h"

#include <jnxLineReader.h>
#include <jnxQuote.h>
#include <jnxWholeFile.h>

#include <QDebug>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cmath>

class velorinEpexSpotFilePrivate
{
public:
    // A price column of the header and the hour of the day (0 to 23) its name gives.
    struct Column
    {
        int field;
        int hour;
        QString name;
        bool half; // "A" or "B": a half of the hour the clock repeats
    };

    // The hour columns from the last hour to the first, within an hour "B",
    // "A", then the plain name; empty when an hour has no column at all.
    static QList<Column> columns(const QStringList &header);

    // True on the day the clock repeats an hour: a day whose "B" half holds a
    // price or, in a file with halves, the last Sunday of October.
    static bool repeatsAnHour(const QStringList &fields, const QList<Column> &columns, const QDate &date);

    // True on the day the clock skips an hour: the last Sunday of March.
    static bool skipsAnHour(const QDate &date);

    // Appends the prices of the columns whose hour lies in [fromHour, toHour],
    // their hours (dayHour plus the column's, less 24 for each gap met so
    // far) and their date, counting the cells whose text is not a finite
    // number. A cell that gives no price is a gap, except a half on a day
    // that repeats no hour and the hour 2 on the day the clock skips it.
    void take(const QStringList &fields, const QList<Column> &columns, int fromHour, int toHour, int dayHour,
              const QDate &date);

    // The delivery day of a line's first field, "dd/MM/yyyy"; invalid when
    // it is none.
    static QDate date(const QString &field);

    // The next line, null at the end of the file; false, with the message,
    // when it is longer than the bound, and false once cancelled is set.
    bool nextLine(jnxLineReader &in, QString &line);
    // Drops what was kept: Cancelled after a cancel, else Refused (the file
    // refused with the message).
    velorinEpexSpotFile::Status leave();

    // The count, then one value a line; the reason in error when it fails.
    static bool writeValues(const QString &fileName, const QStringList &values, QString *error);

    const std::atomic<bool> *cancelled = nullptr;
    bool stopped = false;
    QList<double> prices;
    QList<int> hours;
    QList<QDate> dates;
    // Gaps met so far: each parts the prices before it in time by a day more.
    int gaps = 0;
    QString message;
    // Cells of text that is not a number; the earliest one in time, which the
    // newest-first reading meets last.
    int unreadable = 0;
    QString unreadableDate;
    QString unreadableColumn;
    QString unreadableText;
};

QList<velorinEpexSpotFilePrivate::Column> velorinEpexSpotFilePrivate::columns(const QStringList &header)
{
    QList<Column> columns;
    for (int hour = 1; hour <= 24; ++hour) {
        bool found = false;
        for (const QString &suffix : {QString(), QStringLiteral("A"), QStringLiteral("B")}) {
            const int field = header.indexOf(QStringLiteral("Hour %1").arg(hour) + suffix);
            if (field < 0)
                continue;
            columns.prepend({field, hour - 1, header.at(field), !suffix.isEmpty()});
            found = true;
        }
        if (!found)
            return QList<Column>();
    }
    return columns;
}

bool velorinEpexSpotFilePrivate::repeatsAnHour(const QStringList &fields, const QList<Column> &columns,
                                               const QDate &date)
{
    const bool lastSundayOfOctober =
        date.month() == 10 && date.dayOfWeek() == Qt::Sunday && date.addDays(7).month() == 11;
    for (const Column &column : columns) {
        if (column.half && column.name.endsWith(QLatin1Char('B'))
            && (lastSundayOfOctober || !fields.value(column.field).trimmed().isEmpty()))
            return true;
    }
    return false;
}

bool velorinEpexSpotFilePrivate::skipsAnHour(const QDate &date)
{
    return date.month() == 3 && date.dayOfWeek() == Qt::Sunday && date.addDays(7).month() == 4;
}

void velorinEpexSpotFilePrivate::take(const QStringList &fields, const QList<Column> &columns, int fromHour, int toHour,
                                      int dayHour, const QDate &date)
{
    const bool repeated = repeatsAnHour(fields, columns, date);
    const bool skipped = skipsAnHour(date);
    for (const Column &column : columns) {
        if (column.hour < fromHour || column.hour > toHour || column.field >= fields.size())
            continue;
        const QString text = fields.at(column.field).trimmed();
        bool ok = false;
        const double price = text.toDouble(&ok);
        if (!text.isEmpty() && (!ok || !std::isfinite(price))) {
            ++unreadable;
            unreadableDate = fields.first();
            unreadableColumn = column.name;
            unreadableText = text;
        } else if (!text.isEmpty() && price != 0.0) {
            prices.append(price);
            hours.append(dayHour + column.hour - 24 * gaps);
            dates.append(date);
            continue;
        }
        if ((!column.half || repeated) && !(skipped && column.hour == 2))
            ++gaps;
    }
}

QDate velorinEpexSpotFilePrivate::date(const QString &field)
{
    // The plain form by hand: QDate::fromString costs microseconds, most of
    // a line's reading; any other text of the format's length goes to it.
    if (field.size() != 10)
        return QDate();
    const QChar *c = field.constData();
    const int at[8] = {0, 1, 3, 4, 6, 7, 8, 9};
    int digits[8];
    bool plain = c[2] == QLatin1Char('/') && c[5] == QLatin1Char('/');
    for (int k = 0; k < 8 && plain; ++k) {
        digits[k] = c[at[k]].unicode() - '0';
        plain = digits[k] >= 0 && digits[k] <= 9;
    }
    if (!plain)
        return QDate::fromString(field, QStringLiteral("dd/MM/yyyy"));
    return QDate(digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7], digits[2] * 10 + digits[3],
                 digits[0] * 10 + digits[1]);
}

bool velorinEpexSpotFilePrivate::nextLine(jnxLineReader &in, QString &line)
{
    line = QString();
    if (cancelled && in.lineNumber() % 4096 == 0 && cancelled->load(std::memory_order_relaxed)) {
        stopped = true;
        return false;
    }
    if (in.atEnd() || in.readLine(line))
        return true;
    message = in.error() + QLatin1Char('.');
    return false;
}

velorinEpexSpotFile::Status velorinEpexSpotFilePrivate::leave()
{
    prices.clear();
    hours.clear();
    dates.clear();
    if (!stopped)
        return velorinEpexSpotFile::Refused;
    message.clear();
    return velorinEpexSpotFile::Cancelled;
}

bool velorinEpexSpotFilePrivate::writeValues(const QString &fileName, const QStringList &values, QString *error)
{
    // Written whole beside the file, then put in its place: a reader never
    // meets a part of it.
    jnxWholeFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        QTextStream out(&file);
        out << values.size() << '\n';
        for (const QString &value : values)
            out << value << '\n';
        out.flush();
        if (out.status() == QTextStream::Ok && file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    qDebug().noquote() << "Unable to write file" << fileName;
    return false;
}

velorinEpexSpotFile::velorinEpexSpotFile() : d(new velorinEpexSpotFilePrivate) {}

velorinEpexSpotFile::~velorinEpexSpotFile()
{
    delete d;
}

velorinEpexSpotFile::Status velorinEpexSpotFile::read(const QString &fileName, const QDate &startDate, int startHour,
                                                      const QDate &endDate, int endHour,
                                                      const std::atomic<bool> *cancelled)
{
    d->prices.clear();
    d->hours.clear();
    d->dates.clear();
    d->gaps = 0;
    d->message.clear();
    d->unreadable = 0;
    d->cancelled = cancelled;
    d->stopped = false;

    jnxLineReader in;
    if (!in.open(fileName)) {
        // A device, a pipe, a folder or a file not the one held is refused
        // with a message.
        if (in.refused()) {
            d->message = in.error() + QLatin1Char('.');
            return Refused;
        }
        qDebug().noquote() << "Unable to read file" << fileName;
        return NotOpened;
    }
    QString line;
    if (!d->nextLine(in, line) || !d->nextLine(in, line))
        return d->leave();
    const QList<velorinEpexSpotFilePrivate::Column> columns = velorinEpexSpotFilePrivate::columns(line.split(','));
    if (columns.isEmpty()) {
        d->message = QStringLiteral("Unknown file format.");
        return UnknownFormat;
    }

    if (!d->nextLine(in, line))
        return d->leave();
    const QString firstDateText = line.section(',', 0, 0);
    QString lastLine;
    bool stop = false;
    bool periodMet = false;
    while (!line.isNull()) {
        lastLine = line;
        const QStringList fields = line.split(',');
        const QDate date = velorinEpexSpotFilePrivate::date(fields.first());
        if (date.isValid() && date >= startDate && date <= endDate)
            periodMet = true;
        if (date.isValid()) {
            const int dayHour = int(startDate.daysTo(date) * 24);
            if (date > startDate && date < endDate) {
                d->take(fields, columns, 0, 23, dayHour, date);
            } else if (date == endDate && startDate == endDate) {
                d->take(fields, columns, startHour, endHour, dayHour, date);
                stop = true;
            } else if (date == endDate) {
                d->take(fields, columns, 0, endHour, dayHour, date);
            } else if (date == startDate) {
                d->take(fields, columns, startHour, 23, dayHour, date);
                stop = true;
            }
        }
        if (stop)
            break;
        if (!d->nextLine(in, line))
            return d->leave();
    }

    if (d->prices.isEmpty() && periodMet) {
        // The period is in the file, but none of its cells gives a price.
        const QString form = QStringLiteral("dd/MM/yyyy");
        d->message = d->unreadable > 0
                         ? QStringLiteral("No price cell of the reference period (%1 to %2) in the Epex spot file "
                                          "reads as a number: %3 cell(s) hold text that is not a number, the first "
                                          "on %4 at %5 (%6). Prices must be plain numbers, such as 49.108.")
                               .arg(startDate.toString(form), endDate.toString(form))
                               .arg(d->unreadable)
                               .arg(jnxBounded(d->unreadableDate), jnxBounded(d->unreadableColumn),
                                    jnxBounded(d->unreadableText))
                         : QStringLiteral("The Epex spot file holds no price of the reference period (%1 to %2): "
                                          "its cells there are empty or 0.")
                               .arg(startDate.toString(form), endDate.toString(form));
        return OutsidePeriod;
    }
    if (d->prices.isEmpty()) {
        do {
            if (!d->nextLine(in, line))
                return d->leave();
            if (!line.isNull())
                lastLine = line;
        } while (!line.isNull());
        d->message = QStringLiteral("Invalid reference period given. Reference period found in Epex spot file is "
                                    "between %1 and %2.")
                         .arg(jnxBounded(lastLine.section(',', 0, 0)), jnxBounded(firstDateText));
        return OutsidePeriod;
    }
    // The gaps met counted back: the earliest prices keep their hours from the start date.
    for (int &hour : d->hours)
        hour += 24 * d->gaps;
    QStringList messages;
    if (d->unreadable > 0)
        messages << QStringLiteral("%1 price cell(s) of the Epex spot file hold text that is not a number and were "
                                   "left out, the first on %2 at %3.")
                        .arg(d->unreadable)
                        .arg(jnxBounded(d->unreadableDate), jnxBounded(d->unreadableColumn));
    // A file that begins after the period's start or ends before its end
    // covers a part of it only.
    const QDate newest = d->dates.first(), earliest = d->dates.last();
    if (newest < endDate || earliest > startDate) {
        const QString form = QStringLiteral("dd/MM/yyyy");
        messages << QStringLiteral("The Epex spot file holds prices of the reference period from %1 to %2 only "
                                   "(%3 prices); the period runs from %4 to %5.")
                        .arg(earliest.toString(form), newest.toString(form))
                        .arg(d->prices.size())
                        .arg(startDate.toString(form), endDate.toString(form));
    }
    d->message = messages.join(QLatin1Char(' '));
    return Read;
}

const QList<double> &velorinEpexSpotFile::prices() const
{
    return d->prices;
}

const QList<int> &velorinEpexSpotFile::hours() const
{
    return d->hours;
}

const QList<QDate> &velorinEpexSpotFile::dates() const
{
    return d->dates;
}

QString velorinEpexSpotFile::message() const
{
    return d->message;
}

bool velorinEpexSpotFile::writePrices(const QString &fileName, const QList<double> &prices,
                                      const std::atomic<bool> *cancelled, QString *error)
{
    QStringList values;
    values.reserve(prices.size());
    for (double price : prices) {
        if (cancelled && values.size() % 4096 == 0 && cancelled->load(std::memory_order_relaxed))
            return false;
        values << QString::number(price, 'g', 6);
    }
    return velorinEpexSpotFilePrivate::writeValues(fileName, values, error);
}

bool velorinEpexSpotFile::writeHours(const QString &fileName, const QList<int> &hours, QString *error)
{
    QStringList values;
    values.reserve(hours.size());
    for (int hour : hours)
        values << QString::number(hour);
    return velorinEpexSpotFilePrivate::writeValues(fileName, values, error);
}
