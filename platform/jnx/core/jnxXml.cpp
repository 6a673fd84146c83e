/*
 * Turns text into XML character data one code point at a time, and cuts long text into pieces for
 * work done in steps. Escaping first joins surrogate pairs, then replaces what XML cannot hold,
 * and only then chooses between an entity, a numeric reference and the character itself. Neither
 * function keeps state between calls, so pieces cut one after another and escaped in turn join to
 * the same result as the whole.
 */
#include "jnxXml.h"

#include <stdexcept>

namespace {
bool isXmlChar(uint c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendReference(QString &out, uint c)
{
    out += QLatin1String("&#") + QString::number(c) + QLatin1Char(';');
}
} // namespace

QString jnxXmlEscaped(const QString &text, jnxXmlPlace place, jnxXmlCharset charset)
{
    const bool attribute = place == jnxXmlPlace::Attribute;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        uint c = text.at(i).unicode();
        // A surrogate pair is one code point; a lone surrogate is none.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // Replacing comes before the choices below, so the replacement passes through them too:
        // with Ascii, U+0001 ends up as "&#65533;".
        if (!isXmlChar(c))
            c = QChar::ReplacementCharacter;

        if (c == '&')
            out += QLatin1String("&amp;");
        else if (c == '<')
            out += QLatin1String("&lt;");
        else if (c == '>')
            out += QLatin1String("&gt;");
        else if (c == '"' && attribute)
            out += QLatin1String("&quot;");
        else if (c == '\r' || (attribute && (c == '\t' || c == '\n')))
            appendReference(out, c);
        else if (c > 127 && charset == jnxXmlCharset::Ascii)
            appendReference(out, c);
        else if (QChar::requiresSurrogates(c))
            out.append(QChar(QChar::highSurrogate(c))).append(QChar(QChar::lowSurrogate(c)));
        else
            out += QChar(c);
    }
    return out;
}

int jnxXmlPieceSize(const QString &text, int at, int most)
{
    // With room for one character only, a pair would give a piece of none,
    // on which a caller's loop would stand still.
    if (most < 2)
        throw std::invalid_argument("jnxXmlPieceSize: a piece holds at least two characters");
    if (at < 0 || at > text.size())
        throw std::out_of_range("jnxXmlPieceSize: the piece starts outside the text");
    int size = qMin(most, text.size() - at);
    // For "abc" and a pair (size 5) with most 4, the cut would fall inside the pair, so the size
    // drops to 3 and the next piece holds the pair. A high surrogate that ends the text is kept.
    if (at + size < text.size() && text.at(at + size - 1).isHighSurrogate())
        --size;
    return size;
}
