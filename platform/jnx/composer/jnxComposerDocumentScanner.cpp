#include "jnxComposerDocumentScanner.h"
#include "jnxComposerHugePages.h"

#include <jnxBackgroundRun.h>
#include <jnxMath.h>

#include <QStringList>
#include <QtAlgorithms>

#include <deque>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class jnxComposerDocumentScannerPrivate
{
public:
    enum State {
        Text,
        Open,         // after "<"
        Bang,         // after "<!": a comment, a CDATA section or a declaration
        Comment,
        CData,
        Declaration,  // <!DOCTYPE ...>
        Instruction,  // <? ... ?>
        StartTag,
        EndTag
    };

    // One UTF-16 unit of the document at line, column.
    bool step(ushort unit);
    // Counts unit in the line and column, as the stream reader does, and
    // steps it; the byte-order mark that opens the document is passed over
    // (the stream reader drops it). A surrogate must be one of a pair.
    bool advance(ushort unit);
    // Decodes the byte at offset in the document's bytes, appending to text
    // and stepping the character it completes: false, once failed, when it
    // is no part of UTF-8 or a NUL byte.
    bool decode(uchar byte, qint64 offset, QString &text);
    // Takes the bytes of text between tags, or of an attribute's value,
    // that go as decode() would take them one by one: ASCII but the "<" or
    // the quote that ends them, as far as they stay within the bounds (the
    // byte that breaks one is left to decode()). Appends them to text and
    // returns how many it took.
    qint64 plainText(const char *bytes, qint64 size, QString &text);
    // Takes the plain bytes of a value's text apart (see
    // jnxComposerDocumentScanner::TakenText), as far as they go within the
    // bound on kept characters; ends the taking at the first other byte.
    // Returns how many it took.
    qint64 takePlain(const char *bytes, qint64 size, const QString &text);
    // A character is handed on: the text of the element is taken no more.
    void handOn(ushort unit)
    {
        taking = false;
        const bool lineBreak = unit == '\n' || unit == '\r';
        streamColumn = lineBreak ? 0 : streamColumn + 1;
        readerColumn = lineBreak ? 0 : readerColumn + 1;
    }
    // The element's text is taken apart no more.
    void stopTaking() { taking = false; }
    // Refuses an XML declaration (the instruction in lead, when its target
    // is "xml" in any case) that names an encoding other than UTF-8,
    // repeats a pseudo-attribute or holds anything else.
    bool checkDeclaration();
    // Refuses the start tag, whose name is whole, when it stands in a value.
    bool checkNesting();
    bool fail(const QString &what);
    QString at(qint64 line, qint64 column) const;
    QString here() const { return at(line, column); }

    State state = Text;
    bool failed = false;
    QString reason;
    qint64 line = 1;
    qint64 column = 0;
    // A unit came (the byte-order mark, if any, came first); the last one
    // was a high surrogate.
    bool begun = false;
    bool highSurrogate = false;

    // Start tag: its name (as far as it goes), its position, its attributes
    // so far, the quote of the value it is in (0 outside one), whether its
    // last character outside a value was "/", whether a name in it has a
    // namespace prefix.
    QString name;
    bool inName = false;
    qint64 tagLine = 0;
    qint64 tagColumn = 0;
    int attributes = 0;
    ushort quote = 0;
    bool slash = false;
    bool prefixed = false;
    // The text that follows is a value's; the start tag stands in a value's
    // text; the characters of start tags and values so far.
    bool inTextElement = false;
    bool inText = false;
    qint64 keptCharacters = 0;
    // Characters since the last start or end tag: blanks, comments,
    // instructions and declarations in a row make no node and count as one
    // run; of them, those before the markup going on.
    qint64 run = 0;
    qint64 runBefore = 0;
    // What follows "<!" so far, or the characters of an instruction; the
    // closing characters seen in a row ("-" for a comment, "]" for a CDATA
    // section, "?" for an instruction).
    QString lead;
    int closing = 0;

    // Texts taken apart: whether the scanner takes them; whether the plain
    // text at the start of the element's still is, and whether the last
    // text taken is the element's; the texts not yet taken out. The
    // characters handed on before the text of the scan() going on (less a
    // byte-order mark). Columns as the stream reader counts them (a line
    // feed or a carriage return starts a line): in the characters handed
    // on, in the document; the first where the last text was taken.
    bool takesTexts = false;
    bool taking = false;
    bool takingText = false;
    std::deque<jnxComposerDocumentScanner::TakenText> taken;
    qint64 handedBefore = 0;
    qint64 streamColumn = 0;
    qint64 readerColumn = 0;
    qint64 takenAtColumn = 0;
    // The pages of the text being taken mapped ahead of its writing, a
    // stretch at a time on a computation thread (see
    // jnxComposerHugePages::touch()): the buffer and how far they are.
    const char *touchedBuffer = nullptr;
    const char *touchedTo = nullptr;
    QFuture<void> touching;
    // Maps the next stretch of text's room once its writing came within
    // half a stretch of the pages mapped.
    void touchAhead(const QByteArray &text);

    // The first four bytes of the document (as far as scanned or given);
    // the bytes scanned so far, and in all when known.
    QByteArray head;
    qint64 bytes = 0;
    qint64 expectedSize = 0;
    // UTF-8: continuation bytes still expected, the range of the next one
    // and the character so far.
    int continuation = 0;
    uchar lowest = 0x80;
    uchar highest = 0xbf;
    uint character = 0;
    qint64 sequenceLine = 0;
    qint64 sequenceColumn = 0;
    uchar sequenceByte = 0;
};

namespace {
// The form of Unicode other than UTF-8 in which the stream reader would
// decode a document beginning with these bytes, empty for none.
QString otherEncoding(const QByteArray &head)
{
    auto begins = [&head](const char *bytes, int size) { return head.startsWith(QByteArray(bytes, size)); };
    if (begins("\x00\x00\xfe\xff", 4) || begins("\xff\xfe\x00\x00", 4))
        return QStringLiteral("UTF-32 (its byte-order mark)");
    if (begins("<\x00\x00\x00", 4) || begins("\x00\x00\x00<", 4))
        return QStringLiteral("UTF-32");
    if (begins("\xfe\xff", 2) || begins("\xff\xfe", 2))
        return QStringLiteral("UTF-16 (its byte-order mark)");
    if (begins("<\x00", 2) || begins("\x00<", 2))
        return QStringLiteral("UTF-16");
    return QString();
}
}

QString jnxComposerDocumentScannerPrivate::at(qint64 atLine, qint64 atColumn) const
{
    return QStringLiteral(" line %1 column %2").arg(atLine).arg(atColumn);
}

bool jnxComposerDocumentScannerPrivate::fail(const QString &what)
{
    failed = true;
    reason = what;
    return false;
}

bool jnxComposerDocumentScannerPrivate::checkDeclaration()
{
    // lead: what stands between "<?" and ">", the closing "?" last.
    const auto blank = [this](int i) {
        const QChar c = lead.at(i);
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    };
    const int end = lead.size() - 1;
    if (end < 3 || lead.leftRef(3).compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0 || (end > 3 && !blank(3)))
        return true;
    const QString where = at(tagLine, tagColumn);
    const auto malformed = [&] {
        return fail(
            QStringLiteral("the XML declaration holds other than pseudo-attributes name=\"value\",%1").arg(where));
    };
    static const QStringList pseudoAttributes = {QStringLiteral("version"), QStringLiteral("encoding"),
                                                 QStringLiteral("standalone")};
    QStringList seen;
    for (int i = 3;;) {
        while (i < end && blank(i))
            ++i;
        if (i == end)
            return true;
        const int nameStart = i;
        while (i < end && !blank(i) && lead.at(i) != QLatin1Char('='))
            ++i;
        const QString name = lead.mid(nameStart, i - nameStart);
        while (i < end && blank(i))
            ++i;
        if (i == end || lead.at(i) != QLatin1Char('='))
            return malformed();
        ++i;
        while (i < end && blank(i))
            ++i;
        if (i == end || (lead.at(i) != QLatin1Char('"') && lead.at(i) != QLatin1Char('\'')))
            return malformed();
        const int close = lead.indexOf(lead.at(i), i + 1);
        if (close < 0)
            return malformed();
        const QString value = lead.mid(i + 1, close - i - 1);
        i = close + 1;
        if (!pseudoAttributes.contains(name))
            return fail(
                QStringLiteral("the XML declaration holds \"%1\", which is no pseudo-attribute of a declaration,%2")
                    .arg(name.left(64), where));
        if (seen.contains(name))
            return fail(QStringLiteral("the XML declaration names its %1 twice,%2").arg(name, where));
        seen << name;
        if (name == QLatin1String("encoding") && value.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
            return fail(
                QStringLiteral("the XML declaration names the encoding \"%1\": a composition document is in UTF-8,%2")
                    .arg(value.left(64), where));
    }
}

bool jnxComposerDocumentScannerPrivate::checkNesting()
{
    // The tree would append the text after it to the value's, which the
    // kept characters would not count.
    if (!inText)
        return true;
    return fail(QStringLiteral("element %1 inside a value, content or implementation element, which no composition "
                               "holds,%2")
                    .arg(name.trimmed(), at(tagLine, tagColumn)));
}

bool jnxComposerDocumentScannerPrivate::step(ushort unit)
{
    const auto space = [unit] { return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r'; };
    // Every run but a value's, and a start tag's attributes, is short. A
    // "<" is the run's once what follows it opens a comment, an instruction
    // or a declaration, not a tag: both count then.
    int counted = 1;
    if (state == Open)
        counted = unit == '!' || unit == '?' ? 2 : 0;
    else if (state == StartTag || ((state == Text || state == CData) && inTextElement)
             || (state == Text && unit == '<'))
        counted = 0;
    if ((inTextElement || state == StartTag) && ++keptCharacters > jnxComposerDocumentScanner::maximumKept)
        return fail(QStringLiteral("more than %1 characters in its tags and values, more than a run may hold,%2")
                        .arg(QString::number(jnxComposerDocumentScanner::maximumKept), here()));
    if (counted > 0 && (run += counted) > jnxComposerDocumentScanner::maximumRun) {
        static const char *const kinds[] = {"text between elements", "markup", "markup", "a comment",
                                            "a CDATA section", "a declaration", "a processing instruction",
                                            "a start tag", "an end tag"};
        const bool alone = state == Text || runBefore == 0;
        return fail(QStringLiteral("%1 of more than %2 characters, which no composition holds,%3")
                        .arg(alone ? QLatin1String(kinds[state])
                                   : QLatin1String("a run of comments, instructions and text between elements"),
                             QString::number(jnxComposerDocumentScanner::maximumRun),
                             state == Text || !alone ? here() : at(tagLine, tagColumn)));
    }
    switch (state) {
    case Text:
        if (unit == '<') {
            state = Open;
            tagLine = line;
            tagColumn = column;
            runBefore = run;
        }
        return true;
    case Open:
        // A tag ends the run; a comment, an instruction or a declaration
        // adds to it.
        if (unit != '!' && unit != '?')
            run = 0;
        if (unit == '!') {
            state = Bang;
            lead.clear();
        } else if (unit == '?') {
            state = Instruction;
            closing = 0;
            lead.clear();
        } else if (unit == '/') {
            state = EndTag;
            inTextElement = false;
        } else {
            state = StartTag;
            name = QChar(unit);
            inName = !space() && unit != '>';
            attributes = 0;
            quote = 0;
            slash = false;
            prefixed = unit == ':';
            inText = inTextElement;
            inTextElement = false;
            if (unit == '>')
                state = Text;
            if (!inName)
                return checkNesting();
        }
        return true;
    case Bang: {
        static const QString commentLead = QStringLiteral("--");
        static const QString cdataLead = QStringLiteral("[CDATA[");
        lead += QChar(unit);
        closing = 0;
        if (lead == commentLead)
            state = Comment;
        else if (lead == cdataLead)
            state = CData;
        else if (!commentLead.startsWith(lead) && !cdataLead.startsWith(lead)) {
            state = Declaration;
            quote = 0;
            --run;
            return step(unit);
        }
        return true;
    }
    case Comment:
    case CData: {
        const ushort mark = state == Comment ? '-' : ']';
        if (unit == '>' && closing >= 2) {
            state = Text;
        }
        closing = unit == mark ? closing + 1 : 0;
        return true;
    }
    case Instruction:
        if (unit == '>' && closing > 0) {
            state = Text;
            return checkDeclaration();
        }
        closing = unit == '?' ? 1 : 0;
        lead += QChar(unit);
        return true;
    case Declaration:
        if (quote) {
            if (unit == quote)
                quote = 0;
        } else if (unit == '"' || unit == '\'') {
            quote = unit;
        } else if (unit == '[') {
            return fail(QStringLiteral("the document type declaration declares entities or other items of its "
                                       "own, which no composition does,%1")
                            .arg(at(tagLine, tagColumn)));
        } else if (unit == '>') {
            state = Text;
        }
        return true;
    case StartTag:
        if (quote) {
            if (unit == quote)
                quote = 0;
            return true;
        }
        if (inName) {
            if (space() || unit == '/' || unit == '>' || unit == '=') {
                inName = false;
                if (!checkNesting())
                    return false;
            } else if (name.size() < 64)
                name += QChar(unit);
        }
        // Outside values, a colon stands in a name (the element's is failed
        // once it is whole).
        prefixed = prefixed || unit == ':';
        if (prefixed && !inName)
            return fail(QStringLiteral("element %1 holds a name with a namespace prefix, which no composition uses,%2")
                            .arg(name, at(tagLine, tagColumn)));
        if (unit == '"' || unit == '\'') {
            quote = unit;
        } else if (unit == '=') {
            if (++attributes > jnxComposerDocumentScanner::maximumAttributes)
                return fail(QStringLiteral("element %1 has more than %2 attributes%3")
                                .arg(name, QString::number(jnxComposerDocumentScanner::maximumAttributes), at(tagLine, tagColumn)));
        } else if (unit == '>') {
            state = Text;
            run = 0;
            inTextElement = !slash
                && (name == QLatin1String("value") || name == QLatin1String("content")
                    || name == QLatin1String("implementation"));
            taking = inTextElement && takesTexts;
            takingText = false;
        }
        if (!space())
            slash = unit == '/';
        return true;
    case EndTag:
        if (unit == '>') {
            state = Text;
            run = 0;
        }
        return true;
    }
    return true;
}

bool jnxComposerDocumentScannerPrivate::advance(ushort unit)
{
    const bool first = !begun;
    begun = true;
    if (first && unit == 0xfeff) {
        --handedBefore;
        return true;
    }
    handOn(unit);
    ++column;
    const bool low = QChar::isLowSurrogate(unit);
    if (highSurrogate != low)
        return fail(QStringLiteral("a lone surrogate, which is no character,%1")
                        .arg(highSurrogate ? at(line, column - 1) : here()));
    highSurrogate = QChar::isHighSurrogate(unit);
    step(unit);
    if (unit == '\n') {
        ++line;
        column = 0;
    }
    return !failed;
}

bool jnxComposerDocumentScannerPrivate::decode(uchar byte, qint64 offset, QString &text)
{
    const auto refuse = [this, offset](const QString &what) {
        const QString encoding = offset < 4 ? otherEncoding(head) : QString();
        if (!encoding.isEmpty())
            return fail(QStringLiteral("the document is in %1, not in UTF-8 as a composition document is").arg(encoding));
        return fail(what);
    };
    const auto invalid = [&](uchar first, qint64 atLine, qint64 atColumn) {
        return refuse(QStringLiteral("byte 0x%1, which is not UTF-8,%2")
                          .arg(QString::number(first, 16).toUpper(), at(atLine, atColumn)));
    };
    if (continuation > 0) {
        if (byte < lowest || byte > highest)
            return invalid(sequenceByte, sequenceLine, sequenceColumn);
        character = (character << 6) | (byte & 0x3f);
        lowest = 0x80;
        highest = 0xbf;
        if (--continuation > 0)
            return true;
    } else if (byte == 0) {
        return refuse(QStringLiteral("a NUL byte, which no composition document holds,%1").arg(at(line, column + 1)));
    } else if (byte < 0x80) {
        character = byte;
    } else {
        sequenceByte = byte;
        sequenceLine = line;
        sequenceColumn = column + 1;
        if (byte >= 0xc2 && byte <= 0xdf) {
            continuation = 1;
            character = byte & 0x1f;
        } else if (byte >= 0xe0 && byte <= 0xef) {
            continuation = 2;
            character = byte & 0x0f;
            // No overlong form, no surrogate.
            lowest = byte == 0xe0 ? 0xa0 : 0x80;
            highest = byte == 0xed ? 0x9f : 0xbf;
        } else if (byte >= 0xf0 && byte <= 0xf4) {
            continuation = 3;
            character = byte & 0x07;
            // No overlong form, nothing above U+10FFFF.
            lowest = byte == 0xf0 ? 0x90 : 0x80;
            highest = byte == 0xf4 ? 0x8f : 0xbf;
        } else {
            return invalid(byte, line, column + 1);
        }
        return true;
    }
    if (QChar::requiresSurrogates(character)) {
        const ushort units[] = {QChar::highSurrogate(character), QChar::lowSurrogate(character)};
        text.append(QChar(units[0])).append(QChar(units[1]));
        return advance(units[0]) && advance(units[1]);
    }
    text.append(QChar(ushort(character)));
    return advance(ushort(character));
}

qint64 jnxComposerDocumentScannerPrivate::plainText(const char *bytes, qint64 size, QString &text)
{
    const bool attributeValue = state == StartTag && quote != 0;
    if ((state != Text && !attributeValue) || !begun || continuation > 0 || highSurrogate)
        return 0;
    // The characters of start tags and values are kept; other text is a run.
    const bool kept = attributeValue || inTextElement;
    const qint64 room = kept ? jnxComposerDocumentScanner::maximumKept - keptCharacters
                             : jnxComposerDocumentScanner::maximumRun - run;
    if (taking && !attributeValue) {
        const qint64 apart = takePlain(bytes, qMin(size, room), text);
        if (apart > 0 || taking)
            return apart;
    }
    const uchar end = attributeValue ? uchar(quote) : uchar('<');
    const qint64 most = qMin(size, room);
    qint64 taken = 0;
    qint64 lastBreak = -1;
    for (; taken < most; ++taken) {
        const uchar byte = uchar(bytes[taken]);
        if (byte == 0 || byte >= 0x80 || byte == end)
            break;
        if (byte == '\n') {
            ++line;
            column = 0;
            lastBreak = taken;
        } else {
            ++column;
            if (byte == '\r')
                lastBreak = taken;
        }
    }
    (kept ? keptCharacters : run) += taken;
    text.append(QLatin1String(bytes, int(taken)));
    if (taken > 0)
        stopTaking();
    streamColumn = lastBreak < 0 ? streamColumn + taken : taken - lastBreak - 1;
    readerColumn = lastBreak < 0 ? readerColumn + taken : taken - lastBreak - 1;
    return taken;
}

void jnxComposerDocumentScannerPrivate::touchAhead(const QByteArray &text)
{
    constexpr qint64 stretch = qint64(8) << 20;
    const char *const room = text.constData() + text.capacity();
    if (touchedBuffer != text.constData()) {
        touchedBuffer = text.constData();
        touchedTo = text.constData() + text.size();
    }
    if (touchedTo - (text.constData() + text.size()) > stretch / 2 || touchedTo >= room)
        return;
    touching.waitForFinished();
    const char *const from = touchedTo;
    touchedTo = from + qMin<qint64>(stretch, room - from);
    const qint64 bytes = touchedTo - from;
    touching = jnxBackgroundRun::start([from, bytes] { jnxComposerHugePages::touch(from, bytes); });
}

qint64 jnxComposerDocumentScannerPrivate::takePlain(const char *bytes, qint64 size, const QString &text)
{
    qint64 apart = 0;
    qint64 lines = 0;
    qint64 lastFeed = -1;
#if defined(__SSE2__)
    // Sixteen bytes at a time while they all are plain.
    const __m128i control = _mm_set1_epi8(0x1f);
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i tab = _mm_set1_epi8('\t');
    for (; apart + 16 <= size; apart += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + apart));
        const __m128i feeds = _mm_cmpeq_epi8(v, feed);
        // Bytes from 0x80 on are negative: not above 0x1f.
        const __m128i refused = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f)), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8(']'))));
        const __m128i plain = _mm_or_si128(_mm_andnot_si128(refused, _mm_cmpgt_epi8(v, control)),
                                           _mm_or_si128(feeds, _mm_cmpeq_epi8(v, tab)));
        if (_mm_movemask_epi8(plain) != 0xffff)
            break;
        if (const uint feedBits = uint(_mm_movemask_epi8(feeds))) {
            lines += jnxBitCount(feedBits);
            lastFeed = apart + 31 - qCountLeadingZeroBits(feedBits);
        }
    }
#endif
    for (; apart < size; ++apart) {
        const uchar byte = uchar(bytes[apart]);
        if (byte == '\n') {
            ++lines;
            lastFeed = apart;
        } else if (byte < 0x20 || byte >= 0x7f || byte == '<' || byte == '&' || byte == ']') {
            if (byte != '\t')
                break;
        }
    }
    if (apart < size)
        stopTaking();
    if (apart == 0)
        return 0;
    // A text begun here is kept at its size, as the stream reader's would
    // be; one that goes on in the next bytes grows as it comes.
    if (takingText) {
        // Given room for the rest of the document, else doubled as it grows:
        // a text of many megabytes is copied once or a few times, not once a
        // piece.
        QByteArray &text = taken.back().text;
        if (text.size() + apart > text.capacity()) {
            const qint64 rest = text.size() + qMax(apart, expectedSize - this->bytes);
            const qint64 room = qMax(rest, qMax<qint64>(2 * qint64(text.capacity()), text.size() + apart));
            text.reserve(int(qMin<qint64>(std::numeric_limits<int>::max() - 1, room)));
            jnxComposerHugePages::advise(text.constData() + text.size(), text.capacity() - text.size());
        }
        touchAhead(text);
        text.append(bytes, int(apart));
    } else {
        taken.push_back({handedBefore + text.size(), QByteArray(bytes, int(apart)), 0, 0});
        touchedBuffer = nullptr;
        takenAtColumn = streamColumn;
        takingText = true;
    }
    jnxComposerDocumentScanner::TakenText &current = taken.back();
    current.lines += lines;
    readerColumn = lastFeed < 0 ? readerColumn + apart : apart - lastFeed - 1;
    current.columns = readerColumn - takenAtColumn;
    line += lines;
    column = lastFeed < 0 ? column + apart : apart - lastFeed - 1;
    keptCharacters += apart;
    return apart;
}

jnxComposerDocumentScanner::jnxComposerDocumentScanner() : d(new jnxComposerDocumentScannerPrivate) {}

jnxComposerDocumentScanner::~jnxComposerDocumentScanner()
{
    d->touching.waitForFinished();
    delete d;
}

bool jnxComposerDocumentScanner::scan(const char *bytes, qint64 size, QString &text)
{
    // The first bytes tell the encoding the stream reader would take.
    if (d->head.size() < 4)
        d->head += QByteArray(bytes, int(qMin<qint64>(size, 4 - d->head.size())));
    if (!d->takesTexts)
        text.reserve(text.size() + int(qMin<qint64>(size, std::numeric_limits<int>::max() - text.size())));
    d->handedBefore -= text.size();
    for (qint64 i = 0; i < size && !d->failed;) {
        const qint64 plain = d->plainText(bytes + i, size - i, text);
        d->bytes += plain;
        i += plain;
        if (i < size)
            d->decode(uchar(bytes[i++]), d->bytes++, text);
    }
    d->handedBefore += text.size();
    return !d->failed;
}

void jnxComposerDocumentScanner::setExpectedSize(qint64 bytes)
{
    d->expectedSize = bytes;
}

void jnxComposerDocumentScanner::setTakesTexts(bool takes)
{
    d->takesTexts = takes;
    if (takes)
        return;
    d->taking = false;
    d->taken.clear();
}

bool jnxComposerDocumentScanner::takeText(qint64 before, TakenText &taken)
{
    // The text still taken lies at the end of what was handed on, where the
    // stream reader cannot have passed it.
    if (d->taken.empty() || d->taken.front().at >= before)
        return false;
    taken = std::move(d->taken.front());
    d->taken.pop_front();
    return true;
}

bool jnxComposerDocumentScanner::scan(const QString &text)
{
    for (int i = 0; i < text.size() && !d->failed; ++i)
        d->advance(text.at(i).unicode());
    return !d->failed;
}

bool jnxComposerDocumentScanner::finish()
{
    if (d->failed)
        return false;
    if (d->continuation > 0)
        return d->fail(QStringLiteral("the document ends within the character that byte 0x%1 begins,%2")
                           .arg(QString::number(d->sequenceByte, 16).toUpper(),
                                d->at(d->sequenceLine, d->sequenceColumn)));
    if (d->highSurrogate)
        return d->fail(QStringLiteral("a lone surrogate, which is no character,%1").arg(d->here()));
    return true;
}

QString jnxComposerDocumentScanner::reason() const
{
    return d->reason;
}
