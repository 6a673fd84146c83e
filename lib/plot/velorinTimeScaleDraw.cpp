#include "velorinTimeScaleDraw.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

velorinTimeScaleDraw::velorinTimeScaleDraw()
{
    setLabelRotation(-60.0);
    setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSpacing(5);
}

velorinTimeScaleDraw::~velorinTimeScaleDraw() = default;

// The value is truncated toward zero and wrapped to 32 bits, read as unsigned
// seconds (the low 32 bits of the integer); non-finite values give 0.
QwtText velorinTimeScaleDraw::label(double value) const
{
    const double span = 4294967296.0;
    double wrapped = std::isfinite(value) ? std::fmod(std::trunc(value), span) : 0.0;
    if (wrapped < 0.0)
        wrapped += span;
    const quint32 seconds = static_cast<quint32>(wrapped);
    const QDate date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date();
    return QwtText(QStringLiteral("%1 %2 %3")
                       .arg(date.day())
                       .arg(QLocale::system().monthName(date.month(), QLocale::ShortFormat))
                       .arg(date.year(), 4, 10, QLatin1Char('0')));
}
