#pragma once

#include <QString>
#include <QStringList>

// Texts a document, a file or a user brought, as messages name them: a
// title, a value, a path or a cell may hold millions of characters, which a
// message must not repeat (written to standard error, kept by the log view,
// laid out in a box). One length bound and one rule for lists hold for all:
// a long text shows its first characters and its length, a long list its
// first items and the count of the others.

// The longest prefix of a text that jnxQuoted() and jnxBounded() show.
constexpr int jnxQuotedLength = 200;
// The items of a list, or the messages of a kind, shown whole.
constexpr int jnxShownItems = 3;
// The longest message a box, a log line or the log view shows (see
// jnxMessage()): a few sentences, each quoting a few texts.
constexpr int jnxMessageLength = 10 * jnxQuotedLength;

// text when it holds no more than maximum characters; otherwise its first
// characters and "…", maximum characters in all, never half a surrogate pair.
QString jnxPrefix(const QString &text, int maximum);

// text in double quotes, by a prefix of jnxQuotedLength characters at most:
// "powerPlant…" (100000 characters) for a longer one.
QString jnxQuoted(const QString &text);

// text as it is when it holds no more than jnxQuotedLength characters,
// otherwise as jnxQuoted() gives it: a value or a cell named unquoted.
QString jnxBounded(const QString &text);

// The closing line of a list shown in part: "… and 4997 more edges refused".
QString jnxMoreItems(qint64 more, const QString &kind);

// The first jnxShownItems items, and jnxMoreItems() of the others when
// there are more; kind names them in the plural.
QStringList jnxFirstItems(const QStringList &items, const QString &kind);

// A message as a box or a log line shows it: whole up to jnxMessageLength
// characters, otherwise its prefix and its length.
QString jnxMessage(const QString &text);
