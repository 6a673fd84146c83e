/*
 * Stores one piece and words its value in the unit that suits its size, so 0.005 is written as "5
 * KW".
 */
#include "velorinChartPiece.h"

velorinChartPiece::velorinChartPiece(const QString &name, const QColor &color, double percentage, double value)
    : name(name), color(color), percentage(percentage), value(value)
{
}

QString velorinChartPiece::valueText() const
{
    if (value >= 0.01)
        return QString::number(value, 'g', 6) + " MW";
    if (value >= 0.00001)
        return QString::number(value / 0.001, 'g', 6) + " KW";
    return QString::number(value / 0.000001, 'g', 6) + " W";
}
