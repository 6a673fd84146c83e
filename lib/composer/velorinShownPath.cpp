#include "velorinShownPath.h"

#include <jnxQuote.h>

#include <QChar>
#include <QDir>
#include <QFontMetrics>
#include <QSet>
#include <QVector>

namespace {

// Characters drawn as nothing, or as a blank, whatever their category says.
bool blankLetter(uint c)
{
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800;
}

bool invisible(uint c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        return c != ' ';
    default:
        return blankLetter(c);
    }
}

bool wordCharacter(uint c)
{
    return QChar::isLetter(c) || QChar::isMark(c);
}

// Whether c has a script of its own (not one shared by all scripts).
bool ownScript(uint c)
{
    const QChar::Script script = QChar::script(c);
    return script != QChar::Script_Common && script != QChar::Script_Inherited && script != QChar::Script_Unknown;
}

// Marks the letters of each word of the text that mixes scripts: those of
// every script but Latin (all that are not ASCII in a word without Latin).
QVector<bool> foreignLetters(const QVector<uint> &text)
{
    QVector<bool> foreign(text.size(), false);
    for (int start = 0; start < text.size();) {
        if (!wordCharacter(text.at(start))) {
            ++start;
            continue;
        }
        int end = start;
        QSet<int> scripts;
        while (end < text.size() && wordCharacter(text.at(end))) {
            if (ownScript(text.at(end)))
                scripts.insert(QChar::script(text.at(end)));
            ++end;
        }
        if (scripts.size() > 1) {
            const bool latin = scripts.contains(QChar::Script_Latin);
            for (int i = start; i < end; ++i)
                foreign[i] = text.at(i) > 0x7F
                             && (!latin || (ownScript(text.at(i)) && QChar::script(text.at(i)) != QChar::Script_Latin));
        }
        start = end;
    }
    return foreign;
}

} // namespace

QString velorinShownPath::quoted(const QString &path)
{
    // A long path shows its first characters and its length, as jnxQuoted()
    // shows a text.
    const bool cut = path.size() > jnxQuotedLength;
    QString kept = jnxPrefix(path, jnxQuotedLength);
    if (cut)
        kept.chop(1);
    const QVector<uint> text = QDir::toNativeSeparators(kept).toUcs4();
    const QVector<bool> foreign = foreignLetters(text);
    QString shown(QLatin1Char('"'));
    for (int i = 0; i < text.size(); ++i) {
        const uint c = text.at(i);
        if (c == '\n')
            shown += QLatin1String("\\n");
        else if (c == '\t')
            shown += QLatin1String("\\t");
        else if (c == '\r')
            shown += QLatin1String("\\r");
        else if (c == '\\' || c == '"')
            shown += QLatin1Char('\\') + QChar(c);
        else if (invisible(c) || foreign.at(i))
            shown += QStringLiteral("\\u{%1}")
                         .arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            shown += QString::fromUcs4(&c, 1);
    }
    if (!cut)
        return shown + QLatin1Char('"');
    return QStringLiteral("%1\u2026\" (%2 characters)").arg(shown).arg(path.size());
}

QString velorinShownPath::elided(const QString &path, const QFontMetrics &metrics, int width)
{
    const QString shown = quoted(path);
    if (metrics.horizontalAdvance(shown) <= width)
        return shown;
    const QString quote(QLatin1Char('"'));
    const QString cut(QChar(0x2026));
    // The file name with its separator and the closing quote.
    const int separator = shown.lastIndexOf(QDir::separator());
    const QString name = separator > 0 ? shown.mid(separator) : shown.mid(1);
    const int room = width - metrics.horizontalAdvance(quote + name);
    // Too narrow for the name: its start and its end show.
    if (separator <= 0 || room < metrics.horizontalAdvance(cut))
        return quote + cut + metrics.elidedText(name, Qt::ElideMiddle, width - metrics.horizontalAdvance(quote + cut));
    return quote + metrics.elidedText(shown.mid(1, separator - 1), Qt::ElideMiddle, room) + name;
}

bool velorinShownPath::hasControlCharacters(const QString &name)
{
    for (const uint c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}
