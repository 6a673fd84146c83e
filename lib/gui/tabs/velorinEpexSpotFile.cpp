#include "velorinEpexSpotFile.h"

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
    };

    // The hour columns from the last hour to the first, within an hour "B",
    // "A", then the plain name; empty when an hour has no column at all.
    static QList<Column> columns(const QStringList &header);

    // Appends the prices of the columns whose hour lies in [fromHour, toHour],
    // counting the cells whose text is not a finite number.
    void take(const QStringList &fields, const QList<Column> &columns, int fromHour, int toHour);

    QList<double> prices;
    QString message;
    // Cells of text that is not a number; the earliest one in time, which the
    // newest-first reading meets last.
    int unreadable = 0;
    QString unreadableDate;
    QString unreadableColumn;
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
            columns.prepend({field, hour - 1, header.at(field)});
            found = true;
        }
        if (!found)
            return QList<Column>();
    }
    return columns;
}

void velorinEpexSpotFilePrivate::take(const QStringList &fields, const QList<Column> &columns, int fromHour, int toHour)
{
    for (const Column &column : columns) {
        if (column.hour < fromHour || column.hour > toHour || column.field >= fields.size())
            continue;
        const QString text = fields.at(column.field).trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const double price = text.toDouble(&ok);
        if (!ok || !std::isfinite(price)) {
            ++unreadable;
            unreadableDate = fields.first();
            unreadableColumn = column.name;
        } else if (price != 0.0) {
            prices.append(price);
        }
    }
}

velorinEpexSpotFile::velorinEpexSpotFile() : d(new velorinEpexSpotFilePrivate) {}

velorinEpexSpotFile::~velorinEpexSpotFile()
{
    delete d;
}

velorinEpexSpotFile::Status velorinEpexSpotFile::read(const QString &fileName, const QDate &startDate, int startHour,
                                                      const QDate &endDate, int endHour)
{
    d->prices.clear();
    d->message.clear();
    d->unreadable = 0;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "Unable to read file" << fileName;
        return NotOpened;
    }
    QTextStream in(&file);
    in.readLine();
    const QStringList header = in.readLine().split(',');
    const QList<velorinEpexSpotFilePrivate::Column> columns = velorinEpexSpotFilePrivate::columns(header);
    if (columns.isEmpty()) {
        d->message = QStringLiteral("Unknown file format.");
        return UnknownFormat;
    }

    QString line = in.readLine();
    const QString firstDateText = line.section(',', 0, 0);
    QString lastLine;
    bool stop = false;
    while (!line.isNull()) {
        lastLine = line;
        const QStringList fields = line.split(',');
        const QDate date = QDate::fromString(fields.first(), QStringLiteral("dd/MM/yyyy"));
        if (date.isValid()) {
            if (date > startDate && date < endDate) {
                d->take(fields, columns, 0, 23);
            } else if (date == endDate && startDate == endDate) {
                d->take(fields, columns, startHour, endHour);
                stop = true;
            } else if (date == endDate) {
                d->take(fields, columns, 0, endHour);
            } else if (date == startDate) {
                d->take(fields, columns, startHour, 23);
                stop = true;
            }
        }
        if (stop)
            break;
        line = in.readLine();
    }

    if (d->prices.isEmpty()) {
        for (line = in.readLine(); !line.isNull(); line = in.readLine())
            lastLine = line;
        d->message = QStringLiteral("Invalid reference period given. Reference period found in Epex spot file is "
                                    "between %1 and %2.")
                         .arg(lastLine.section(',', 0, 0), firstDateText);
        return OutsidePeriod;
    }
    if (d->unreadable > 0)
        d->message = QStringLiteral("%1 price cell(s) of the Epex spot file hold text that is not a number and were "
                                    "left out, the first on %2 at %3.")
                         .arg(d->unreadable)
                         .arg(d->unreadableDate, d->unreadableColumn);
    return Read;
}

const QList<double> &velorinEpexSpotFile::prices() const
{
    return d->prices;
}

QString velorinEpexSpotFile::message() const
{
    return d->message;
}

bool velorinEpexSpotFile::writePrices(const QString &fileName, const QList<double> &prices)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream out(&file);
        out << prices.size() << '\n';
        for (double price : prices)
            out << QString::number(price, 'g', 6) << '\n';
        out.flush();
        if (out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError)
            return true;
    }
    qDebug().noquote() << "Unable to write file" << fileName;
    return false;
}
