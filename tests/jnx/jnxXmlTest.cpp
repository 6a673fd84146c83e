/*
 * Checks the escaping of text for XML and the cutting of text into pieces. Escaped text is judged
 * in two ways: put into a small document and read back by Qt's own reader, and compared with the
 * exact characters expected. The pieces are checked by walking a text from start to end as a
 * caller's loop would, with the limits of that loop tested apart. Texts that no literal can hold
 * well, such as lone surrogates, are built from their code units.
 */
#include "jnxXml.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include <algorithm>
#include <ostream>
#include <stdexcept>

// GoogleTest finds this by the namespace of its argument's type, so it has to stand in the global
// one, beside QString, and not in the unnamed one below.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {
const QChar replacement(QChar::ReplacementCharacter);

// The attribute "t" and the text of the one element of the document, as an
// XML 1.0 reader gives them back; the reader's error when it refuses it.
struct Parsed
{
    QString attribute;
    QString content;
    QString error;
};

Parsed parse(const QString &document)
{
    Parsed parsed;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            parsed.attribute = reader.attributes().value(QLatin1String("t")).toString();
            // Reads on to the element's end tag, so the loop then goes on with what follows it. A
            // child element would be an error here.
            parsed.content = reader.readElementText();
        }
    }
    if (reader.hasError())
        parsed.error = reader.errorString();
    return parsed;
}

QString text(std::initializer_list<ushort> codes)
{
    QString out;
    for (ushort c : codes)
        out += QChar(c);
    return out;
}
} // namespace

TEST(jnxXmlEscaped, everyCharacterClassReadsBackFromAttributeAndContent)
{
    // What is read differs from what was written in the last two rows only: each character XML 1.0
    // cannot hold comes back as one replacement character, so the lengths stay equal.
    const struct
    {
        const char *name;
        QString written;
        QString read;
    } cases[] = {
        {"empty", QString(), QString()},
        {"markup", "R&D <north> \"A\" 'q'", "R&D <north> \"A\" 'q'"},
        {"end of a section", "a]]>b ]] > ]]>", "a]]>b ]] > ]]>"},
        {"backslashes and blanks", "  C:\\plants\\ unit 2  ", "  C:\\plants\\ unit 2  "},
        {"line ends and tab", "a\tb\nc\rd\r\ne\n\n", "a\tb\nc\rd\r\ne\n\n"},
        {"only white space", "\t \r\n", "\t \r\n"},
        {"non-ASCII", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80") + text({0x7f, 0x85, 0xfffd}),
         QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80") + text({0x7f, 0x85, 0xfffd})},
        {"C0 controls", text({'a', 0x0, 'b', 0x1, 0x1f, 0x0b, 0x0c}),
         QString("a") + replacement + "b" + QString(4, replacement)},
        {"non-characters and lone surrogates", text({0xfffe, 'x', 0xffff, 0xd800, 'y', 0xdc00, 0xdbff}),
         replacement + QString("x") + replacement + replacement + "y" + replacement + replacement},
    };
    for (const auto &c : cases) {
        for (const jnxXmlCharset charset : {jnxXmlCharset::Unicode, jnxXmlCharset::Ascii}) {
            SCOPED_TRACE(std::string(c.name) + (charset == jnxXmlCharset::Ascii ? " (ASCII)" : ""));
            const QString attribute = jnxXmlEscaped(c.written, jnxXmlPlace::Attribute, charset);
            const QString content = jnxXmlEscaped(c.written, jnxXmlPlace::Content, charset);
            // A reader turns a bare carriage return into a line feed, and a bare tab or line feed
            // in an attribute into a space. The line end cases therefore read back only if those
            // characters were written as references.
            const Parsed parsed = parse("<a t=\"" + attribute + "\">" + content + "</a>");
            EXPECT_EQ(parsed.error.toStdString(), "");
            EXPECT_EQ(parsed.attribute, c.read);
            EXPECT_EQ(parsed.content, c.read);
            if (charset == jnxXmlCharset::Ascii) {
                for (const QChar ch : attribute + content)
                    EXPECT_LT(ch.unicode(), 128) << "not ASCII";
            }
        }
    }
}

TEST(jnxXmlEscaped, writesTheDocumentedForms)
{
    // The place decides about quotes, tabs and line feeds, which are escaped in an attribute only;
    // a carriage return is escaped in both. In ASCII a surrogate pair becomes one reference:
    // 0xd83d 0xde00 is 0x1f600, written &#128512;.
    const struct
    {
        QString written;
        jnxXmlPlace place;
        jnxXmlCharset charset;
        QString escaped;
    } cases[] = {
        {"a]]>b", jnxXmlPlace::Content, jnxXmlCharset::Unicode, "a]]&gt;b"},
        {"\"<&>", jnxXmlPlace::Content, jnxXmlCharset::Unicode, "\"&lt;&amp;&gt;"},
        {"\"<&>", jnxXmlPlace::Attribute, jnxXmlCharset::Unicode, "&quot;&lt;&amp;&gt;"},
        {"\t\n\r", jnxXmlPlace::Content, jnxXmlCharset::Unicode, "\t\n&#13;"},
        {"\t\n\r", jnxXmlPlace::Attribute, jnxXmlCharset::Unicode, "&#9;&#10;&#13;"},
        {QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80"), jnxXmlPlace::Content, jnxXmlCharset::Unicode,
         QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80")},
        {QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80"), jnxXmlPlace::Attribute, jnxXmlCharset::Ascii,
         "&#233;&#128512;"},
        {text({0x1, 0xd800}), jnxXmlPlace::Content, jnxXmlCharset::Unicode, QString(2, replacement)},
        {text({0x1}), jnxXmlPlace::Attribute, jnxXmlCharset::Ascii, "&#65533;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jnxXmlEscaped(c.written, c.place, c.charset), c.escaped) << c.written.toStdString();
}

// Pieces of every size from every start, on text of pairs, lone halves and
// plain characters: they cover the text in order, each as long as it may be
// or one shorter, and none splits a pair.
TEST(jnxXmlPieceSize, coversTheTextSplittingNoSurrogatePair)
{
    // Whole pairs stand at 1, 4 and 8, a lone high half at 3 and a lone low half at 6. The high
    // half at 3 is followed by another high half, so a cut between them splits nothing.
    const QString written = text({'a', 0xd83d, 0xde00, 0xd800, 0xd83d, 0xde00, 0xdc00, 'b', 0xd83d, 0xde00});
    for (int most = 2; most <= written.size() + 1; ++most) {
        // Some starts, such as 2, lie inside a pair; the first piece then begins with a low half.
        for (int start = 0; start < written.size(); ++start) {
            QString joined = written.left(start);
            for (int at = start; at < written.size();) {
                const int size = jnxXmlPieceSize(written, at, most);
                // An ASSERT, as a size of 0 would keep this loop at the same place for ever.
                ASSERT_GE(size, 1) << "most " << most << " at " << at;
                ASSERT_LE(size, most);
                const int end = at + size;
                // With most 2 from 0, a full piece would end at 2, between the halves at 1 and 2;
                // the piece has to be 1 long instead.
                const bool splitsPair =
                    end < written.size() && written.at(end - 1).isHighSurrogate() && written.at(end).isLowSurrogate();
                EXPECT_FALSE(splitsPair) << "most " << most << " at " << at;
                // Near the end of the text the rest limits the piece, not most. Giving up one
                // character is enough to keep a pair whole, so a piece shorter than that is a
                // failure.
                const int full = std::min(most, int(written.size()) - at);
                EXPECT_GE(size, full - 1) << "most " << most << " at " << at;
                joined += written.mid(at, size);
                at = end;
            }
            EXPECT_EQ(joined, written) << "most " << most << " from " << start;
        }
    }
}

// Pieces of one character could not keep a pair whole, and a start outside
// the text has no piece: both are refused, where a caller's loop would
// otherwise stand still or read outside the text. The text's end gives the
// empty piece that ends a loop.
TEST(jnxXmlPieceSize, refusesPiecesTooSmallForAPairAndStartsOutsideTheText)
{
    const QString pair = text({0xd83d, 0xde00, 'a'});
    EXPECT_THROW(jnxXmlPieceSize(pair, 0, 1), std::invalid_argument);
    EXPECT_THROW(jnxXmlPieceSize(pair, 0, 0), std::invalid_argument);
    EXPECT_THROW(jnxXmlPieceSize(pair, -1, 2), std::out_of_range);
    EXPECT_THROW(jnxXmlPieceSize(pair, 4, 2), std::out_of_range);
    // The text has 3 code units: 3 is its end and still a valid start, while 4 above is already
    // outside.
    EXPECT_EQ(jnxXmlPieceSize(pair, 3, 2), 0);
    EXPECT_EQ(jnxXmlPieceSize(QString(), 0, 2), 0);
}
