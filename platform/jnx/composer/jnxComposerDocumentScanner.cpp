#include "jnxComposerDocumentScanner.h"

#include <QRegularExpression>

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

    // One character (or, in bytes, one byte) of markup at line, column.
    bool step(ushort unit);
    // Checks the byte at offset in the document's bytes: false, once failed,
    // when it is no part of UTF-8 or a NUL byte.
    bool checkByte(uchar byte, qint64 offset);
    // Refuses an XML declaration that names an encoding other than UTF-8.
    bool checkDeclaration();
    bool fail(const QString &what);
    QString at(qint64 line, qint64 column) const;
    QString here() const { return at(line, column); }

    State state = Text;
    bool failed = false;
    QString reason;
    qint64 line = 1;
    qint64 column = 0;
    // Characters stepped so far, and where the markup "<" stands among them.
    qint64 characters = 0;
    qint64 tagOffset = -1;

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
    // The text that follows is a value's, and the characters of the value
    // element so far.
    bool inTextElement = false;
    qint64 valueCharacters = 0;
    // Characters of the comment, instruction, declaration or text so far.
    qint64 run = 0;
    // What follows "<!" so far; the closing characters seen in a row
    // ("-" for a comment, "]" for a CDATA section, "?" for an instruction).
    QString lead;
    int closing = 0;
    // The instruction is the XML declaration, its characters kept in lead.
    bool xmlDeclaration = false;

    // The first four bytes of the document (as far as scanned or given).
    QByteArray head;
    qint64 bytes = 0;
    // UTF-8: continuation bytes still expected and the range of the next one.
    int continuation = 0;
    uchar lowest = 0x80;
    uchar highest = 0xbf;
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

// The UTF-8 byte-order mark, which the stream reader passes over.
const QByteArray utf8Mark("\xef\xbb\xbf");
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
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*([\"'])(.*?)\\1"));
    const QRegularExpressionMatch match = encoding.match(lead);
    if (!match.hasMatch() || match.captured(2).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return true;
    return fail(QStringLiteral("the XML declaration names the encoding \"%1\": a composition document is in UTF-8,%2")
                    .arg(match.captured(2).left(64), at(tagLine, tagColumn)));
}

bool jnxComposerDocumentScannerPrivate::step(ushort unit)
{
    const auto space = [unit] { return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r'; };
    const qint64 offset = characters++;
    // Every run but a value's, and a start tag's attributes, is short.
    const bool counted = state != StartTag && state != Open && !(state == Text && inTextElement)
        && !(state == CData && inTextElement);
    if (inTextElement && ++valueCharacters > jnxComposerDocumentScanner::maximumValue)
        return fail(QStringLiteral("a value of more than %1 characters, more than a run may hold,%2")
                        .arg(QString::number(jnxComposerDocumentScanner::maximumValue), here()));
    if (counted && ++run > jnxComposerDocumentScanner::maximumRun) {
        static const char *const kinds[] = {"text between elements", "markup", "markup", "a comment",
                                            "a CDATA section", "a declaration", "a processing instruction",
                                            "a start tag", "an end tag"};
        return fail(QStringLiteral("%1 of more than %2 characters, which no composition holds,%3")
                        .arg(QLatin1String(kinds[state]), QString::number(jnxComposerDocumentScanner::maximumRun),
                             state == Text ? here() : at(tagLine, tagColumn)));
    }
    switch (state) {
    case Text:
        if (unit == '<') {
            state = Open;
            tagLine = line;
            tagColumn = column;
            tagOffset = offset;
            run = 0;
        }
        return true;
    case Open:
        if (unit == '!') {
            state = Bang;
            lead.clear();
        } else if (unit == '?') {
            state = Instruction;
            closing = 0;
            xmlDeclaration = tagOffset == 0;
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
            inTextElement = false;
            if (unit == '>')
                state = Text;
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
            --characters;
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
            run = 0;
        }
        closing = unit == mark ? closing + 1 : 0;
        return true;
    }
    case Instruction:
        if (unit == '>' && closing > 0) {
            state = Text;
            run = 0;
            return !xmlDeclaration || checkDeclaration();
        }
        closing = unit == '?' ? 1 : 0;
        if (xmlDeclaration)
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
            run = 0;
        }
        return true;
    case StartTag:
        if (quote) {
            if (unit == quote)
                quote = 0;
            return true;
        }
        if (inName) {
            if (space() || unit == '/' || unit == '>' || unit == '=')
                inName = false;
            else if (name.size() < 64)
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
            valueCharacters = 0;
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

bool jnxComposerDocumentScannerPrivate::checkByte(uchar byte, qint64 offset)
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
        --continuation;
        lowest = 0x80;
        highest = 0xbf;
        return true;
    }
    if (byte == 0)
        return refuse(QStringLiteral("a NUL byte, which no composition document holds,%1").arg(here()));
    if (byte < 0x80)
        return true;
    sequenceByte = byte;
    sequenceLine = line;
    sequenceColumn = column;
    if (byte >= 0xc2 && byte <= 0xdf) {
        continuation = 1;
    } else if (byte >= 0xe0 && byte <= 0xef) {
        continuation = 2;
        // No overlong form, no surrogate.
        lowest = byte == 0xe0 ? 0xa0 : 0x80;
        highest = byte == 0xed ? 0x9f : 0xbf;
    } else if (byte >= 0xf0 && byte <= 0xf4) {
        continuation = 3;
        // No overlong form, nothing above U+10FFFF.
        lowest = byte == 0xf0 ? 0x90 : 0x80;
        highest = byte == 0xf4 ? 0x8f : 0xbf;
    } else {
        return invalid(byte, line, column);
    }
    return true;
}

jnxComposerDocumentScanner::jnxComposerDocumentScanner() : d(new jnxComposerDocumentScannerPrivate) {}

jnxComposerDocumentScanner::~jnxComposerDocumentScanner()
{
    delete d;
}

bool jnxComposerDocumentScanner::scan(const char *bytes, qint64 size)
{
    // The first bytes tell the encoding the stream reader would take.
    if (d->head.size() < 4)
        d->head += QByteArray(bytes, int(qMin<qint64>(size, 4 - d->head.size())));
    for (qint64 i = 0; i < size && !d->failed; ++i) {
        const uchar byte = uchar(bytes[i]);
        const qint64 offset = d->bytes++;
        // A character starts at every byte but a UTF-8 continuation byte; one
        // of four bytes takes two columns, as the stream reader counts them.
        if ((byte & 0xc0) != 0x80)
            d->column += byte >= 0xf0 ? 2 : 1;
        if (!d->checkByte(byte, offset))
            break;
        if (offset < utf8Mark.size() && d->head.startsWith(utf8Mark))
            continue;
        d->step(byte < 0x80 ? byte : 0x80);
        if (byte == '\n') {
            ++d->line;
            d->column = 0;
        }
    }
    return !d->failed;
}

bool jnxComposerDocumentScanner::scan(const QString &text)
{
    for (int i = 0; i < text.size() && !d->failed; ++i) {
        const ushort unit = text.at(i).unicode();
        if (d->characters == 0 && unit == 0xfeff)
            continue;
        ++d->column;
        d->step(unit);
        if (unit == '\n') {
            ++d->line;
            d->column = 0;
        }
    }
    return !d->failed;
}

QString jnxComposerDocumentScanner::reason() const
{
    return d->reason;
}
