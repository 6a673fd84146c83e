#include "jnxComposerDocumentScanner.h"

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
    // Records the first byte that is not UTF-8.
    void checkUtf8(uchar byte);
    bool fail(const QString &what);
    QString at(qint64 line, qint64 column) const;

    State state = Text;
    bool failed = false;
    QString reason;
    qint64 line = 1;
    qint64 column = 0;

    // Start tag: its name (as far as it goes), its position, its attributes
    // so far, the quote of the value it is in (0 outside one).
    QString name;
    bool inName = false;
    qint64 tagLine = 0;
    qint64 tagColumn = 0;
    int attributes = 0;
    ushort quote = 0;
    // What follows "<!" so far; the closing characters seen in a row
    // ("-" for a comment, "]" for a CDATA section, "?" for an instruction).
    QString lead;
    int closing = 0;

    // UTF-8: continuation bytes still expected and the range of the next one.
    int continuation = 0;
    uchar lowest = 0x80;
    uchar highest = 0xbf;
    qint64 sequenceLine = 0;
    qint64 sequenceColumn = 0;
    uchar sequenceByte = 0;
    bool encodingFailed = false;
    QString encodingError;
};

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

bool jnxComposerDocumentScannerPrivate::step(ushort unit)
{
    const auto space = [unit] { return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r'; };
    switch (state) {
    case Text:
        if (unit == '<') {
            state = Open;
            tagLine = line;
            tagColumn = column;
        }
        return true;
    case Open:
        if (unit == '!') {
            state = Bang;
            lead.clear();
        } else if (unit == '?') {
            state = Instruction;
            closing = 0;
        } else if (unit == '/') {
            state = EndTag;
        } else {
            state = StartTag;
            name = QChar(unit);
            inName = !space() && unit != '>';
            attributes = 0;
            quote = 0;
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
            return step(unit);
        }
        return true;
    }
    case Comment:
    case CData: {
        const ushort mark = state == Comment ? '-' : ']';
        if (unit == '>' && closing >= 2)
            state = Text;
        closing = unit == mark ? closing + 1 : 0;
        return true;
    }
    case Instruction:
        if (unit == '>' && closing > 0)
            state = Text;
        closing = unit == '?' ? 1 : 0;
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
            if (space() || unit == '/' || unit == '>' || unit == '=')
                inName = false;
            else if (name.size() < 64)
                name += QChar(unit);
        }
        if (unit == '"' || unit == '\'') {
            quote = unit;
        } else if (unit == '=') {
            if (++attributes > jnxComposerDocumentScanner::maximumAttributes)
                return fail(QStringLiteral("element %1 has more than %2 attributes%3")
                                .arg(name, QString::number(jnxComposerDocumentScanner::maximumAttributes), at(tagLine, tagColumn)));
        } else if (unit == '>') {
            state = Text;
        }
        return true;
    case EndTag:
        if (unit == '>')
            state = Text;
        return true;
    }
    return true;
}

void jnxComposerDocumentScannerPrivate::checkUtf8(uchar byte)
{
    const auto invalid = [this](uchar first, qint64 atLine, qint64 atColumn) {
        encodingFailed = true;
        encodingError = QStringLiteral("byte 0x%1, which is not UTF-8,%2")
                            .arg(QString::number(first, 16).toUpper(), at(atLine, atColumn));
    };
    if (continuation > 0) {
        if (byte < lowest || byte > highest) {
            invalid(sequenceByte, sequenceLine, sequenceColumn);
            return;
        }
        --continuation;
        lowest = 0x80;
        highest = 0xbf;
        return;
    }
    if (byte < 0x80)
        return;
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
        invalid(byte, line, column);
    }
}

jnxComposerDocumentScanner::jnxComposerDocumentScanner() : d(new jnxComposerDocumentScannerPrivate) {}

jnxComposerDocumentScanner::~jnxComposerDocumentScanner()
{
    delete d;
}

bool jnxComposerDocumentScanner::scan(const char *bytes, qint64 size)
{
    for (qint64 i = 0; i < size && !d->failed; ++i) {
        const uchar byte = uchar(bytes[i]);
        // A character starts at every byte but a UTF-8 continuation byte; one
        // of four bytes takes two columns, as the stream reader counts them.
        if ((byte & 0xc0) != 0x80)
            d->column += byte >= 0xf0 ? 2 : 1;
        if (!d->encodingFailed)
            d->checkUtf8(byte);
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

bool jnxComposerDocumentScanner::hasEncodingError() const
{
    return d->encodingFailed;
}

QString jnxComposerDocumentScanner::encodingError() const
{
    return d->encodingError;
}
