#pragma once

#include <QString>

// Where escaped text goes: element content, or an attribute value written
// between double quotation marks.
enum class jnxXmlPlace { Content, Attribute };

// Which characters may be written as they are: any that XML holds, or ASCII
// only (everything above 127 then becomes a character reference).
enum class jnxXmlCharset { Unicode, Ascii };

// The text as XML 1.0 character data that a conforming reader gives back
// unchanged:
// - "&", "<" and ">" become "&amp;", "&lt;" and "&gt;" (so "]]>" never
//   appears), and in an attribute '"' becomes "&quot;";
// - carriage return, and in an attribute tab and line feed, become character
//   references, which line-end and attribute-value normalisation leave alone;
// - a character XML 1.0 cannot hold (a C0 control other than tab, line feed
//   and carriage return, a lone surrogate, U+FFFE or U+FFFF) becomes U+FFFD,
//   the one thing such text can lose;
// - with jnxXmlCharset::Ascii every other character above 127 becomes a
//   character reference of its code point ("&#233;", "&#128512;").
QString jnxXmlEscaped(const QString &text, jnxXmlPlace place, jnxXmlCharset charset = jnxXmlCharset::Unicode);

// The size of the piece of text from at, of at most most characters, that
// ends within no surrogate pair: text escaped, encoded or written a piece at
// a time keeps each pair whole. The piece is empty only at the text's end.
// Throws std::invalid_argument when most is less than two and
// std::out_of_range when at is outside 0 ... text.size().
int jnxXmlPieceSize(const QString &text, int at, int most);
