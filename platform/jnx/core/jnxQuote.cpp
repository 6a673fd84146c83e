#include "jnxQuote.h"

namespace {
const QChar ellipsis(0x2026);
}

QString jnxPrefix(const QString &text, int maximum)
{
    if (text.size() <= maximum)
        return text;
    if (maximum <= 0)
        return QString();
    int kept = maximum - 1;
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + ellipsis;
}

QString jnxQuoted(const QString &text)
{
    const QString quoted = QLatin1Char('"') + jnxPrefix(text, jnxQuotedLength) + QLatin1Char('"');
    return text.size() <= jnxQuotedLength ? quoted
                                          : QStringLiteral("%1 (%2 characters)").arg(quoted).arg(text.size());
}
