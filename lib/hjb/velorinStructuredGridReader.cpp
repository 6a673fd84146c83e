#include "velorinStructuredGridReader.h"

#include "velorinStructuredGrid.h"

#include <jnxLogger.h>
#include <jnxMath.h>

#include <QDebug>
#include <QFile>
#include <QTextStream>
#include <QVector>

class velorinStructuredGridReaderPrivate : public jnxAbstractDataReaderPrivate
{
public:
    explicit velorinStructuredGridReaderPrivate(velorinStructuredGridReader *q = nullptr)
        : jnxAbstractDataReaderPrivate(q)
    {
    }

    velorinStructuredGrid *grid = nullptr;
};

namespace {

struct Record {
    QString name;
    double minimum = 0.0;
    double maximum = 0.0;
    long long numberOfPoints = 0;
};

// Numbers that do not parse read as 0.
Record readRecord(QTextStream &in)
{
    QString name, minimum, maximum, count;
    in >> name >> minimum >> maximum >> count;
    Record record;
    record.name = name;
    record.minimum = minimum.toDouble();
    record.maximum = maximum.toDouble();
    record.numberOfPoints = count.toLongLong(nullptr, 10);
    return record;
}

bool isFinite(double x)
{
    return !jnxIsNan(x) && !jnxIsInfinite(x);
}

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

bool velorinStructuredGridReader::read(const QString &fileName)
{
    velorinStructuredGrid *grid = d_func()->grid;
    if (!grid)
        return refuse("You must set the grid first using setStructuredGrid method. Nothing is done");

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "Unable to read file" << fileName;
        return false;
    }
    QTextStream in(&file);

    QVector<Record> records;
    long long total = 1;
    Record record = readRecord(in);
    for (;;) {
        if (record.maximum <= record.minimum)
            return refuse("Minimum value must be lower than maximum value in file of StructuredGridReader node. "
                          "Nothing is done");
        if (!isFinite(record.minimum) || !isFinite(record.maximum) || !isFinite(record.maximum - record.minimum))
            return refuse("Minimum and maximum values must be finite numbers in file of StructuredGridReader node. "
                          "Nothing is done");
        if (record.numberOfPoints < 2)
            return refuse("Number of points must be greater than 1 in file of StructuredGridReader node. "
                          "Nothing is done");
        if (record.numberOfPoints > maximumNumberOfPoints / total)
            return refuse("Total number of points must not exceed 100000000 in file of StructuredGridReader node. "
                          "Nothing is done");
        total *= record.numberOfPoints;
        records.append(record);

        if (in.atEnd())
            break;
        in.readLine();
        record = readRecord(in);
        if (record.name.isEmpty())
            break;
    }
    file.close();

    grid->setNumberOfDimensions(records.count());
    for (int i = 0; i < records.count(); ++i) {
        const Record &r = records.at(i);
        grid->setDimensionName(i, r.name);
        grid->setNumberOfPoints(i, r.numberOfPoints);
        const double step = (r.maximum - r.minimum) / double(r.numberOfPoints - 1);
        jnxContainerVector<double> coordinates(r.numberOfPoints);
        double *x = coordinates.array();
        for (long long j = 0; j < r.numberOfPoints; ++j)
            x[j] = double(j) * step + r.minimum;
        grid->setCoordinates(i, coordinates);
    }
    return true;
}

jnxAbstractDataReader *createVelorinStructuredGridReader()
{
    return new velorinStructuredGridReader;
}
