/*
 * Turns form values into the text that data nodes store, and stacks such nodes in columns.
 */
#include "velorinCompositionValues.h"
#include "velorinCompositionRecord.h"

#include <velorinColorMap.h>

#include <cmath>

QString velorinCompositionValues::real(double value)
{
    // NaN stands for an empty field: stored empty, it reopens empty.
    return std::isnan(value) ? QString() : QString::number(value, 'g', 6);
}

QString velorinCompositionValues::integer(int value)
{
    return QString::number(value);
}

QString velorinCompositionValues::quotedTitles(const QStringList &names)
{
    QString text;
    for (QString name : names) {
        // Backslashes go first: done after the quotation marks, this would double the backslash
        // just put before each mark. A name a"b is stored as "a\"b" and a blank.
        name.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        name.replace(QLatin1Char('"'), QLatin1String("\\\""));
        text += QLatin1Char('"') + name + QLatin1String("\" ");
    }
    return text;
}

QString velorinCompositionValues::colors(int n)
{
    return velorinColorMap::randomColors(n, false).join(QLatin1Char(' '));
}

void velorinCompositionValues::addColumn(velorinCompositionRecord &record, unsigned int &id, int x, int &y,
                                         const QList<Row> &rows)
{
    // y is left at the last row, so the next column goes on below it: three rows from y 0 leave
    // 150.
    for (const Row &row : rows) {
        y += 50;
        record.addNode(id, row.title, QStringLiteral("root"), row.kind, row.value, row.leftColumn ? 0 : x, y);
    }
}
