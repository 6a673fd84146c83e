#pragma once

#include <QColor>
#include <QString>

// One piece of a chart: its name, colour, share of the total in percent and value.
class velorinChartPiece
{
public:
    velorinChartPiece() = default;
    velorinChartPiece(const QString &name, const QColor &color, double percentage, double value);

    // The value with its power unit: MW from 0.01 up, KW from 0.00001, W below.
    QString valueText() const;

    QString name;
    QColor color;
    double percentage = 0;
    double value = 0;
};
