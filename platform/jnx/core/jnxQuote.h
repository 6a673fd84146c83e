#pragma once

#include <QString>

// Texts a document or a user brought, as messages name them: a title or a
// value may hold millions of characters, which a message must not repeat
// (written to standard error, kept by the log view, laid out in a box).

// The longest prefix of a text that jnxQuoted() shows.
constexpr int jnxQuotedLength = 80;

// text when it holds no more than maximum characters; otherwise its first
// characters and "…", maximum characters in all, never half a surrogate pair.
QString jnxPrefix(const QString &text, int maximum);

// text in double quotes, by a prefix of jnxQuotedLength characters at most:
// "powerPlant…" (100000 characters) for a longer one.
QString jnxQuoted(const QString &text);
