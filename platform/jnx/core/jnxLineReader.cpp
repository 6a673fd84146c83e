#include "jnxLineReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

class jnxLineReaderPrivate
{
public:
    QFile file;
    QTextStream stream;
    qint64 line = 0;
    QString error;
};

jnxLineReader::jnxLineReader() : d(new jnxLineReaderPrivate) {}

jnxLineReader::~jnxLineReader()
{
    delete d;
}

bool jnxLineReader::open(const QString &fileName)
{
    d->stream.setDevice(nullptr);
    d->file.close();
    d->file.setFileName(fileName);
    d->line = 0;
    d->error.clear();
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        d->error = QStringLiteral("File %1 is not a regular file").arg(fileName);
        return false;
    }
    if (!d->file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        d->error = QStringLiteral("Unable to read file %1").arg(fileName);
        return false;
    }
    d->stream.setDevice(&d->file);
    return true;
}

bool jnxLineReader::atEnd() const
{
    return d->stream.atEnd();
}

bool jnxLineReader::readLine(QString &line, int maximumLength)
{
    // One character more than the bound tells a line at the bound from a
    // longer one.
    line = d->stream.readLine(qint64(maximumLength) + 1);
    ++d->line;
    if (line.size() <= maximumLength)
        return true;
    d->error = QStringLiteral("Line %1 of file %2 holds more than %3 characters")
                   .arg(QString::number(d->line), d->file.fileName(), QString::number(maximumLength));
    line.clear();
    return false;
}

qint64 jnxLineReader::lineNumber() const
{
    return d->line;
}

qint64 jnxLineReader::size() const
{
    return d->file.size();
}

QString jnxLineReader::error() const
{
    return d->error;
}
