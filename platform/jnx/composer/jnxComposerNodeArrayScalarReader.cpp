/*
 * Reads a text file whose first line announces a count and whose following lines hold one real
 * each. run() checks the count, reserves memory for it, then gathers values in a local array until
 * the count is reached or the file ends. Only a complete array is moved into the node's record and
 * published, so a failed or stopped run leaves the previous values in place.
 */
#include "jnxComposerNodeArrayScalarReader.h"

#include "jnxComposerMemoryBudget.h"
#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitterVector.h"
#include "jnxComposerTransmitterReceiver.h"
#include "jnxLineReader.h"
#include "jnxLogger.h"

#include <cmath>

class jnxComposerNodeArrayScalarReaderPrivate
{
public:
    // The emitter is given this array's address, so it lives in the record and not in run().
    jnxContainerVector<double> values;
    jnxComposerTransmitterReceiver<QString> fileName;
    jnxComposerTransmitterEmitterVector<double> emitter;
};

jnxComposerNodeArrayScalarReader::jnxComposerNodeArrayScalarReader() : d(new jnxComposerNodeArrayScalarReaderPrivate)
{
    appendReceiver(&d->fileName);
    appendEmitter(&d->emitter);
}

jnxComposerNodeArrayScalarReader::~jnxComposerNodeArrayScalarReader()
{
    jnxComposerMemoryBudget::release(this);
    delete d;
}

QString jnxComposerNodeArrayScalarReader::type() const
{
    return QStringLiteral("array_scalar_reader");
}

QString jnxComposerNodeArrayScalarReader::inputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("file") : jnxComposerNodeLeaf::inputLabelHint(port);
}

QString jnxComposerNodeArrayScalarReader::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("array") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeArrayScalarReader::run()
{
    const QString *name = d->fileName.readOnlyData();
    if (!name) {
        jnxLog(17, QStringLiteral("no file name in array_scalar_reader node"));
        return;
    }
    jnxLineReader in;
    if (!in.open(*name)) {
        jnxLog(256, in.error() + QStringLiteral(" in array_scalar_reader node"));
        return;
    }
    // A count is a few digits: a longer first line is no count, and is not
    // read to its end (a file may never end it).
    constexpr int countLength = 63;
    QString countLine;
    // The limit bounds how much is read before the file has proved to start with a count.
    if (!in.readLine(countLine, countLength)) {
        jnxLog(17, QStringLiteral("File %1 begins with a line of more than %2 characters instead of a value count")
                       .arg(*name, QString::number(countLength)));
        return;
    }
    bool ok = false;
    // Trimming allows blanks around the count. An empty line does not convert, so an empty file is
    // refused here and not taken for a count of 0.
    const long long count = countLine.trimmed().toLongLong(&ok);
    // The range is checked before count is multiplied into bytes below. A count of 0 is accepted
    // and publishes an empty array.
    if (!ok || count < 0 || count > jnxComposerScalar::maximumSize) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "File" << *name << "announces" << countLine
                                      << "values: a count from 0 to" << jnxComposerScalar::maximumSize << "is expected";
        return;
    }
    if (!jnxComposerMemoryBudget::reserve(this, count * qint64(sizeof(double)), QStringLiteral("array"), type()))
        return;
    // Lines that hold no finite number are left out, counted and reported
    // with the first one's number.
    jnxContainerVector<double> values;
    // Starts at 1 because the count line is already read: the first value line is number 2.
    long long lineNumber = 1, unreadable = 0, firstUnreadable = 0;
    while (values.count() < count && !in.atEnd()) {
        // Polled at each line, so a long file can be abandoned; the values gathered so far are
        // dropped.
        if (stopRequested())
            return;
        QString line;
        if (!in.readLine(line)) {
            jnxLog(17, in.error() + QStringLiteral(" in array_scalar_reader node"));
            return;
        }
        line = line.trimmed();
        // Counted before blank lines are skipped, so the reported number matches the file as an
        // editor shows it.
        ++lineNumber;
        if (line.isEmpty())
            continue;
        bool number = false;
        const double value = line.toDouble(&number);
        if (number && std::isfinite(value)) {
            values.append(value);
        } else if (unreadable++ == 0) {
            // Only the first unreadable line gets here, as the counter is 0 just once.
            firstUnreadable = lineNumber;
        }
    }
    if (unreadable > 0)
        jnxLogWarning(17, QStringLiteral("%1 line(s) of file %2 hold text that is not a number and were left out, the first "
                                  "on line %3, in array_scalar_reader node")
                       .arg(QString::number(unreadable), *name, QString::number(firstUnreadable)));
    // Fewer values than announced cover part of what was asked: a failure.
    if (values.count() < count) {
        jnxLog(17, QStringLiteral("File %1 holds %2 values instead of %3")
                       .arg(*name, QString::number(values.count()), QString::number(count)));
        return;
    }
    // Reached only with exactly count values.
    d->values = values;
    d->emitter.setData(&d->values);
}
