#pragma once

#include <QString>
#include <QVector>

// One way of writing every number of an axis, chosen from all its major
// ticks: fixed notation with as many decimals as the ticks need while the
// numbers are of reasonable size, else scientific notation with one mantissa
// precision. Labels of one axis therefore never mix styles. The "C" locale
// is used: no digit grouping.
class velorinAxisNumberFormat
{
public:
    explicit velorinAxisNumberFormat(const QVector<double> &ticks);

    // The tick written in the axis's format; a value that is zero up to the
    // rounding of the tick step is written as 0.
    QString text(double value) const;

private:
    char m_notation = 'f';
    int m_precision = 0;
    double m_zero = 0.0;
};
