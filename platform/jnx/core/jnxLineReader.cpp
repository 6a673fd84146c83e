#include "jnxLineReader.h"
#include "jnxQuote.h"
#include "jnxWriteTarget.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <memory>

namespace {
// Bytes read from the file at a time.
const int chunkSize = 1 << 16;
} // namespace

class jnxLineReaderPrivate
{
public:
    // Appends the next chunk of the file, decoded, to the characters not yet
    // taken; false at the end of the file.
    bool fill();

    // The file, opened on the descriptor of the file held under its name.
    QFile file;
    QString fileName;
    // The codec of a byte-order mark at the start of the file, else the
    // locale's (as a text stream takes it); every '\r' is dropped (as a file
    // read as text drops it).
    std::unique_ptr<QTextDecoder> decoder;
    QByteArray bytes;
    // The characters read and decoded; those before next are taken.
    QString text;
    int next = 0;
    qint64 line = 0;
    QString error;
    bool refused = false;
};

bool jnxLineReaderPrivate::fill()
{
    bytes.resize(chunkSize);
    const qint64 read = file.read(bytes.data(), chunkSize);
    if (read <= 0)
        return false;
    if (!decoder) {
        QTextCodec *codec =
            QTextCodec::codecForUtfText(QByteArray::fromRawData(bytes.constData(), int(read)), QTextCodec::codecForLocale());
        decoder.reset(codec->makeDecoder());
    }
    QString decoded = decoder->toUnicode(bytes.constData(), int(read));
    if (decoded.contains(QLatin1Char('\r')))
        decoded.remove(QLatin1Char('\r'));
    // What is left of a line moves to the front, the new characters after it.
    if (next == text.size()) {
        text = decoded;
    } else {
        text.remove(0, next);
        text += decoded;
    }
    next = 0;
    return true;
}

jnxLineReader::jnxLineReader() : d(new jnxLineReaderPrivate) {}

jnxLineReader::~jnxLineReader()
{
    delete d;
}

bool jnxLineReader::open(const QString &fileName)
{
    d->file.close();
    d->fileName = fileName;
    d->decoder.reset();
    d->text.clear();
    d->next = 0;
    d->line = 0;
    d->error.clear();
    d->refused = false;
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        d->refused = true;
        d->error = QStringLiteral("File %1 is not a regular file").arg(jnxBounded(fileName));
        return false;
    }
    QString refusal;
    if (!jnxWriteTarget::heldForReading(fileName).openToRead(d->file, &refusal)) {
        d->refused = !refusal.isEmpty();
        d->error = QStringLiteral("Unable to read file %1").arg(jnxBounded(fileName))
                   + (d->refused ? QStringLiteral(": ") + refusal : QString());
        return false;
    }
    return true;
}

bool jnxLineReader::atEnd() const
{
    while (d->next == d->text.size() && d->file.isOpen())
        if (!d->fill())
            return true;
    return d->next == d->text.size();
}

bool jnxLineReader::readLine(QString &line, int maximumLength)
{
    ++d->line;
    // Up to one character more than the bound, which tells a line at the
    // bound from a longer one.
    int searched = d->next;
    int end = -1;
    for (;;) {
        end = d->text.indexOf(QLatin1Char('\n'), searched);
        if (end >= 0 || d->text.size() - d->next > maximumLength)
            break;
        searched = d->text.size();
        const int taken = d->next;
        if (!d->fill())
            break;
        searched -= taken;
    }
    const int length = (end >= 0 ? end : d->text.size()) - d->next;
    if (length <= maximumLength) {
        line = QString(d->text.constData() + d->next, length);
        d->next = end >= 0 ? end + 1 : d->text.size();
        return true;
    }
    d->error = QStringLiteral("Line %1 of file %2 holds more than %3 characters")
                   .arg(QString::number(d->line), jnxBounded(d->fileName), QString::number(maximumLength));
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

bool jnxLineReader::refused() const
{
    return d->refused;
}
