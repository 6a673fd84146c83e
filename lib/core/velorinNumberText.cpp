/*
 * Finds the shortest text, from six digits up, that converts back to the same double.
 */
#include "velorinNumberText.h"

#include <cmath>

namespace velorinNumberText {

QString exact(double value)
{
    if (value == 0.0)
        return std::signbit(value) ? QStringLiteral("-0") : QStringLiteral("0");
    // 17 significant digits tell every double apart.
    for (int digits = 6; digits < 17; ++digits) {
        const QString text = QString::number(value, 'g', digits);
        // A nan never equals itself, so non-finite values leave by the second test.
        if (text.toDouble() == value || !std::isfinite(value))
            return text;
    }
    return QString::number(value, 'g', 17);
}

} // namespace velorinNumberText
