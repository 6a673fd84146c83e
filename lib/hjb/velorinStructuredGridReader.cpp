/*
 * Reads dimension records from a text file and loads the resulting grid into an object the caller
 * supplies. read() draws words through two nested lambdas, one giving the next word and one
 * building a record from four of them, then checks each record and computes evenly spaced
 * coordinates. The grid is written only after the whole file has passed, so a refused or stopped
 * read leaves it as it was. setStructuredGrid() has to come before read(); setStopRequest() is
 * optional.
 */
#include "velorinStructuredGridReader.h"

#include "velorinStructuredGrid.h"

#include <jnxLineReader.h>
#include <jnxLogger.h>
#include <jnxMath.h>

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

#include <new>

class velorinStructuredGridReaderPrivate : public jnxAbstractDataReaderPrivate
{
public:
    explicit velorinStructuredGridReaderPrivate(velorinStructuredGridReader *q = nullptr)
        : jnxAbstractDataReaderPrivate(q)
    {
    }

    velorinStructuredGrid *grid = nullptr;
    // May be empty, in which case a read is not interrupted.
    std::function<bool()> stopRequested;
};

namespace {

struct Record {
    QString name;
    double minimum = 0.0;
    double maximum = 0.0;
    long long numberOfPoints = 0;
};

bool isFinite(double x)
{
    return !jnxIsNan(x) && !jnxIsInfinite(x);
}

// Returns false in every case, so that read() can log and fail in one statement. Callers pass
// qPrintable() of a temporary string, so the pointer must not be kept after the call.
bool refuse(const char *message)
{
    if (jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << message;
    return false;
}

} // namespace

velorinStructuredGridReader::velorinStructuredGridReader()
    : jnxAbstractDataReader(*new velorinStructuredGridReaderPrivate(this), nullptr)
{
}

velorinStructuredGridReader::~velorinStructuredGridReader() = default;

QString velorinStructuredGridReader::description() const
{
    return QString("");
}

QStringList velorinStructuredGridReader::handled() const
{
    return QStringList();
}

void velorinStructuredGridReader::setStructuredGrid(velorinStructuredGrid *grid)
{
    d_func()->grid = grid;
}

velorinStructuredGrid *velorinStructuredGridReader::structuredGrid() const
{
    return d_func()->grid;
}

void velorinStructuredGridReader::setStopRequest(std::function<bool()> stopRequested)
{
    d_func()->stopRequested = std::move(stopRequested);
}

bool velorinStructuredGridReader::read(const QString &fileName)
{
    velorinStructuredGrid *grid = d_func()->grid;
    if (!grid)
        return refuse("You must set the grid first using setStructuredGrid method. Nothing is done");

    jnxLineReader file;
    if (!file.open(fileName)) {
        if (file.refused())
            return refuse(qPrintable(file.error() + QStringLiteral(" in StructuredGridReader node")));
        qDebug().noquote() << file.error();
        return false;
    }
    // Words are read line by line, within the reader's bound on a line.
    QStringList words;
    const std::function<bool()> &stopRequested = d_func()->stopRequested;
    bool stopped = false;
    const QRegularExpression spaces(QStringLiteral("\\s+"));
    // The next word, empty at the end of the file; false when a line is too
    // long or a stop is requested.
    auto next = [&file, &words, &spaces, &stopRequested, &stopped](QString &word) {
        constexpr int linesPerLook = 1 << 12;
        QString line;
        // Blank lines yield no words and are passed over, and a record may spread over several
        // lines.
        while (words.isEmpty() && !file.atEnd()) {
            // Asked only when the line number is a multiple of 4096, which limits the cost of the
            // callback on long files. The callback is tested first because calling an empty
            // std::function throws.
            if (file.lineNumber() % linesPerLook == 0 && stopRequested && stopRequested()) {
                stopped = true;
                return false;
            }
            if (!file.readLine(line))
                return false;
            words = line.split(spaces, Qt::SkipEmptyParts);
        }
        word = words.isEmpty() ? QString() : words.takeFirst();
        return true;
    };
    // Numbers that do not parse read as 0. False when a line is too long.
    auto readRecord = [&next](Record &record) {
        QString minimum, maximum, count;
        record = Record();
        if (!next(record.name) || !next(minimum) || !next(maximum) || !next(count))
            return false;
        record.minimum = minimum.toDouble();
        record.maximum = maximum.toDouble();
        record.numberOfPoints = count.toLongLong(nullptr, 10);
        return true;
    };
    // A stopped read ends without a word.
    auto unread = [&file, &stopped] {
        return stopped ? false : refuse(qPrintable(file.error() + QStringLiteral(" in StructuredGridReader node")));
    };

    QVector<Record> records;
    long long total = 1;
    Record record;
    if (!readRecord(record))
        return unread();
    for (;;) {
        // An empty file is refused here: its missing words read as 0 for both bounds, and 0 <= 0
        // holds.
        if (record.maximum <= record.minimum)
            return refuse("Minimum value must be lower than maximum value in file of StructuredGridReader node. "
                          "Nothing is done");
        // NaN compares false above and is caught here. The difference is tested too: -1e308 and
        // 1e308 are finite, but their distance overflows to infinity and would spoil the step.
        if (!isFinite(record.minimum) || !isFinite(record.maximum) || !isFinite(record.maximum - record.minimum))
            return refuse("Minimum and maximum values must be finite numbers in file of StructuredGridReader node. "
                          "Nothing is done");
        // The step below divides by numberOfPoints - 1, which needs at least 2 points. A count
        // missing at the end of the file reads as 0 and is refused here as well.
        if (record.numberOfPoints < 2)
            return refuse("Number of points must be greater than 1 in file of StructuredGridReader node. "
                          "Nothing is done");
        // Dividing the limit avoids an overflow that multiplying first could cause. With the limit
        // of 100000000 named in the message and a total of 20000, the quotient is 5000, so 5001
        // points are refused.
        if (record.numberOfPoints > maximumNumberOfPoints / total)
            return refuse("Total number of points must not exceed 100000000 in file of StructuredGridReader node. "
                          "Nothing is done");
        total *= record.numberOfPoints;
        records.append(record);

        // The rest of the record's line is ignored.
        words.clear();
        if (file.atEnd())
            break;
        if (!readRecord(record))
            return unread();
        // Only blank lines followed the last record, which is a normal end of the file.
        if (record.name.isEmpty())
            break;
    }

    // The coordinates are had whole before the grid changes: a few words may
    // ask for more memory than the process can take.
    QVector<jnxContainerVector<double>> coordinates;
    try {
        for (const Record &r : qAsConst(records)) {
            // n points have n - 1 gaps: 0 to 1 with 5 points gives a step of 0.25 and the
            // coordinates 0, 0.25, 0.5, 0.75, 1.
            const double step = (r.maximum - r.minimum) / double(r.numberOfPoints - 1);
            coordinates.append(jnxContainerVector<double>(r.numberOfPoints));
            double *x = coordinates.last().array();
            for (long long j = 0; j < r.numberOfPoints; ++j)
                x[j] = double(j) * step + r.minimum;
        }
    } catch (const std::bad_alloc &) {
        return refuse("Not enough memory for the coordinates in file of StructuredGridReader node. Nothing is done");
    }
    // The dimensions come first because the setters below replace existing entries. Name, count
    // and coordinates are set for each dimension, so nothing of the grid's earlier content
    // remains.
    grid->setNumberOfDimensions(records.count());
    for (int i = 0; i < records.count(); ++i) {
        grid->setDimensionName(i, records.at(i).name);
        grid->setNumberOfPoints(i, records.at(i).numberOfPoints);
        grid->setCoordinates(i, coordinates.at(i));
    }
    return true;
}

jnxAbstractDataReader *createVelorinStructuredGridReader()
{
    return new velorinStructuredGridReader;
}
