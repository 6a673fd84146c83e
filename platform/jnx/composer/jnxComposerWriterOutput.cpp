#include "jnxComposerWriterOutput.h"

#include "jnxComposerDocumentScanner.h"
#include "jnxComposerReader.h"
#include "jnxOrderedPieces.h"
#include "jnxXml.h"

#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <memory>

class jnxComposerWriterOutputPrivate
{
public:
    static constexpr int bufferSize = 1 << 20;
    // The nesting the reader takes.
    static constexpr int maximumDepth = 256;

    // Counts the tags of the markup; false past a bound.
    bool count(const QString &ascii);
    // Adds work done (see jnxComposerWriterOutput::setProgress).
    void advance(qint64 work);
    // Counts characters the reader keeps; false past its bound.
    bool keep(qint64 characters);
    // Appends to the buffer, which goes out once full.
    bool append(const char *bytes, int size);
    // Sends the buffer to the device, compressed when asked, the end of the
    // text when last (which ends the compressed stream).
    bool flush(bool last);
    bool deviceWrite(const char *bytes, qint64 size);
    bool stopped();
    bool fail(const QString &why);

    QIODevice *device = nullptr;
    bool compressed = false;
    const std::atomic<bool> *stop = nullptr;
    QByteArray buffer;
    // Compressed, the buffers are deflated side by side, each on its own
    // after the end of the one before (its dictionary), into one stream;
    // its checksum so far.
    std::unique_ptr<jnxOrderedPieces> deflated;
    QByteArray dictionary;
    uLong checksum = 0;
    qint64 sizePosition = 0;
    qint64 size = 0;
    qint64 elements = 0;
    qint64 nodes = 0;
    qint64 expectedWork = 0;
    qint64 workDone = 0;
    std::atomic<int> *progress = nullptr;
    int depth = 0;
    // Characters of start tags and values so far (as the scanner counts
    // them, or a few more), and where the markup stands: in a start tag, in
    // the text of a value, content or implementation.
    qint64 kept = 0;
    bool inStartTag = false;
    bool inText = false;
    bool textElement = false;
    QString reason;
};

namespace {
// Bytes the ascii form writes as they are in element text.
bool isPlain(uchar c)
{
    return (c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>') || c == '\n' || c == '\t';
}

// The bytes a zlib stream of the default level opens with, and how much of
// the text before a piece deflates it (the window of a stream).
const char streamHeader[] = "\x78\x9c";
const int dictionarySize = 1 << 15;

// The raw deflate blocks of text that continue a stream after dictionary,
// ending on a byte (the last ends the stream); null when it could not be
// deflated.
QByteArray deflatePiece(const QByteArray &text, const QByteArray &dictionary, bool last)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray packed;
    if (dictionary.isEmpty()
        || deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(dictionary.constData()),
                                uInt(dictionary.size()))
            == Z_OK) {
        // Room for the blocks and the flush's marker.
        packed.resize(int(deflateBound(&stream, uLong(text.size()))) + 16);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
        stream.avail_in = uInt(text.size());
        stream.next_out = reinterpret_cast<Bytef *>(packed.data());
        stream.avail_out = uInt(packed.size());
        const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        const bool whole = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_out > 0;
        if (whole)
            packed.resize(int(stream.total_out));
        else
            packed = QByteArray();
    }
    deflateEnd(&stream);
    return packed;
}
} // namespace

bool jnxComposerWriterOutputPrivate::fail(const QString &why)
{
    if (reason.isEmpty())
        reason = why;
    return false;
}

bool jnxComposerWriterOutputPrivate::stopped()
{
    if (!stop || !stop->load())
        return false;
    fail(QStringLiteral("the save was cancelled"));
    return true;
}

void jnxComposerWriterOutputPrivate::advance(qint64 work)
{
    workDone += work;
    if (progress && expectedWork > 0)
        *progress = int(qMin<qint64>(1000, workDone * 1000 / expectedWork));
}

bool jnxComposerWriterOutputPrivate::keep(qint64 characters)
{
    kept += characters;
    if (kept <= jnxComposerDocumentScanner::maximumKept)
        return true;
    return fail(QStringLiteral("the composition would not read back: its tags and values hold more than %1 "
                               "characters, more than a composition document may hold")
                    .arg(jnxComposerDocumentScanner::maximumKept));
}

bool jnxComposerWriterOutputPrivate::count(const QString &ascii)
{
    const QChar *c = ascii.constData();
    const int n = ascii.size();
    const auto named = [&ascii](int at, QLatin1String name) {
        if (!ascii.midRef(at, name.size()).startsWith(name))
            return false;
        const int after = at + name.size();
        return after >= ascii.size() || ascii.at(after) == QLatin1Char(' ') || ascii.at(after) == QLatin1Char('>')
            || ascii.at(after) == QLatin1Char('/');
    };
    qint64 characters = 0;
    for (int i = 0; i < n; ++i) {
        // A start tag from its "<" to its ">"; a value's text to the "</"
        // that ends it.
        if (inStartTag || inText)
            ++characters;
        if (inStartTag && c[i] == QLatin1Char('>')) {
            inStartTag = false;
            inText = textElement && (i == 0 || c[i - 1] != QLatin1Char('/'));
        } else if (inText && c[i] == QLatin1Char('<')) {
            inText = false;
            ++characters;
        } else if (!inStartTag && c[i] == QLatin1Char('<') && i + 1 < n && c[i + 1] != QLatin1Char('/')
                   && c[i + 1] != QLatin1Char('!')) {
            inStartTag = true;
            ++characters;
            textElement = named(i + 1, QLatin1String("value")) || named(i + 1, QLatin1String("content"))
                || named(i + 1, QLatin1String("implementation"));
        }
        if (c[i] == QLatin1Char('/') && i + 1 < n && c[i + 1] == QLatin1Char('>')) {
            --depth;
            continue;
        }
        if (c[i] != QLatin1Char('<') || i + 1 >= n)
            continue;
        if (c[i + 1] == QLatin1Char('/')) {
            --depth;
            continue;
        }
        if (c[i + 1] == QLatin1Char('!'))
            continue;
        const QStringRef name = ascii.midRef(i + 1, 5);
        if (++elements > jnxComposerReader::maximumElements)
            return fail(QStringLiteral("the composition would not read back: it holds more than %1 elements, "
                                       "more than a composition document may hold")
                            .arg(jnxComposerReader::maximumElements));
        if ((name.startsWith(QLatin1String("node")) || name.startsWith(QLatin1String("block")))
            && ++nodes > jnxComposerReader::maximumNodes)
            return fail(QStringLiteral("the composition would not read back: it holds more than %1 nodes and "
                                       "blocks, more than a composition document may hold")
                            .arg(jnxComposerReader::maximumNodes));
        if (name.startsWith(QLatin1String("node")) || name.startsWith(QLatin1String("block")))
            advance(jnxComposerWriterOutput::nodeWork);
        if (++depth > maximumDepth)
            return fail(QStringLiteral("the composition would not read back: its elements nest deeper than %1 "
                                       "levels")
                            .arg(maximumDepth));
    }
    return keep(characters);
}

bool jnxComposerWriterOutputPrivate::append(const char *bytes, int count)
{
    size += count;
    if (size > jnxComposerReader::maximumDocumentSize)
        return fail(QStringLiteral("the composition would not read back: its text is more than the %1 bytes a "
                                   "composition file may hold")
                        .arg(jnxComposerReader::maximumDocumentSize));
    buffer.append(bytes, count);
    return buffer.size() < bufferSize || flush(false);
}

bool jnxComposerWriterOutputPrivate::deviceWrite(const char *bytes, qint64 count)
{
    // A short write (the disk full) sets no error: the next one, which then
    // fails, gives the reason.
    while (count > 0) {
        const qint64 written = device->write(bytes, count);
        if (written <= 0)
            return fail(device->errorString());
        bytes += written;
        count -= written;
    }
    return true;
}

bool jnxComposerWriterOutputPrivate::flush(bool last)
{
    if (stopped())
        return false;
    if (!compressed) {
        const bool written = deviceWrite(buffer.constData(), buffer.size());
        buffer.resize(0);
        return written;
    }
    const QByteArray text = buffer;
    const QByteArray before = dictionary;
    checksum = adler32(checksum, reinterpret_cast<const Bytef *>(text.constData()), uInt(text.size()));
    dictionary = text.size() >= dictionarySize ? text.right(dictionarySize)
                                               : (before + text).right(dictionarySize);
    buffer = QByteArray();
    buffer.reserve(bufferSize + 4096);
    if (!deflated->add([text, before, last] { return deflatePiece(text, before, last); }))
        return false;
    if (!last)
        return true;
    uchar trailer[4];
    qToBigEndian(quint32(checksum), trailer);
    return deflated->finish() && deviceWrite(reinterpret_cast<const char *>(trailer), 4);
}

jnxComposerWriterOutput::jnxComposerWriterOutput(QIODevice *device, Form form, const std::atomic<bool> *stop)
    : d(new jnxComposerWriterOutputPrivate)
{
    d->device = device;
    d->compressed = form == Compressed;
    d->stop = stop;
    d->buffer.reserve(jnxComposerWriterOutputPrivate::bufferSize + 4096);
    if (!d->compressed)
        return;
    d->sizePosition = device->pos();
    d->checksum = adler32(0, nullptr, 0);
    d->deflated.reset(new jnxOrderedPieces([this](const QByteArray &piece) {
        return piece.isNull() ? d->fail(QStringLiteral("the text could not be compressed"))
                              : d->deviceWrite(piece.constData(), piece.size());
    }));
    if (d->deviceWrite("\0\0\0\0", 4))
        d->deviceWrite(streamHeader, 2);
}

jnxComposerWriterOutput::~jnxComposerWriterOutput()
{
    delete d;
}

bool jnxComposerWriterOutput::markup(const QString &ascii)
{
    if (!d->reason.isEmpty() || !d->count(ascii))
        return false;
    const QByteArray bytes = ascii.toLatin1();
    return d->append(bytes.constData(), bytes.size());
}

bool jnxComposerWriterOutput::text(const QByteArray &utf8)
{
    if (!d->reason.isEmpty())
        return false;
    const char *bytes = utf8.constData();
    const int n = utf8.size();
    int i = 0;
    while (i < n && isPlain(uchar(bytes[i])))
        ++i;
    d->advance(n);
    if (i == n)
        return d->keep(n) && d->append(bytes, n);
    const QByteArray escaped =
        jnxXmlEscaped(QString::fromUtf8(utf8), jnxXmlPlace::Content, jnxXmlCharset::Ascii).toLatin1();
    return d->keep(escaped.size()) && d->append(escaped.constData(), escaped.size());
}

bool jnxComposerWriterOutput::finish()
{
    if (!d->reason.isEmpty() || !d->flush(true))
        return false;
    if (d->compressed) {
        const qint64 end = d->device->pos();
        uchar header[4];
        qToBigEndian(quint32(d->size), header);
        if (!(d->device->seek(d->sizePosition) || d->fail(d->device->errorString()))
            || !d->deviceWrite(reinterpret_cast<const char *>(header), 4)
            || !(d->device->seek(end) || d->fail(d->device->errorString())))
            return false;
    }
    if (d->progress)
        *d->progress = 1000;
    return true;
}

QString jnxComposerWriterOutput::reason() const
{
    return d->reason;
}

void jnxComposerWriterOutput::setProgress(qint64 work, std::atomic<int> *permille)
{
    d->expectedWork = work;
    d->progress = permille;
}
