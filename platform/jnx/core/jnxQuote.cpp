/*
 * Shortens texts and lists for messages. Texts are cut by jnxPrefix(), which counts the ellipsis
 * within the bound, while quotes and the full length come on top of it. Lengths are in UTF-16
 * units, as QString counts them.
 */
#include "jnxQuote.h"

namespace {
const QChar ellipsis(0x2026);

// The prefix of text within maximum characters, and its length when cut.
QString withLength(const QString &prefix, const QString &text)
{
    return QStringLiteral("%1 (%2 characters)").arg(prefix).arg(text.size());
}
} // namespace

QString jnxPrefix(const QString &text, int maximum)
{
    if (text.size() <= maximum)
        return text;
    if (maximum <= 0)
        return QString();
    int kept = maximum - 1;
    // With maximum 5, four units are kept, or three when the fourth would be the first half of a
    // pair.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + ellipsis;
}

QString jnxQuoted(const QString &text)
{
    const QString quoted = QLatin1Char('"') + jnxPrefix(text, jnxQuotedLength) + QLatin1Char('"');
    return text.size() <= jnxQuotedLength ? quoted : withLength(quoted, text);
}

QString jnxBounded(const QString &text)
{
    return text.size() <= jnxQuotedLength ? text : jnxQuoted(text);
}

QString jnxMoreItems(qint64 more, const QString &kind)
{
    return QStringLiteral("%1 and %2 more %3").arg(ellipsis).arg(more).arg(kind);
}

QStringList jnxFirstItems(const QStringList &items, const QString &kind)
{
    if (items.size() <= jnxShownItems)
        return items;
    // Five items give four entries, the last one counting 2 more.
    return items.mid(0, jnxShownItems) << jnxMoreItems(items.size() - jnxShownItems, kind);
}

QString jnxMessage(const QString &text)
{
    return text.size() <= jnxMessageLength ? text : withLength(jnxPrefix(text, jnxMessageLength), text);
}
