/*
 * Picks one notation and precision for a whole axis by trial. The constructor reduces the ticks to
 * sorted, distinct, finite values, takes their smallest gap as the step and raises the precision
 * until the ticks survive a round trip through text. text() then applies that stored choice.
 */
#include "velorinAxisNumberFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// Fixed notation is kept for magnitudes from 1e-4 up to seven digits.
const double smallestFixed = 1e-4;
const double largestFixed = 1e7;
const int mostDecimals = 15;

// True when every tick reads back from its text within a millionth of the step.
bool writesExactly(const QVector<double> &ticks, char notation, int precision, double step)
{
    for (double tick : ticks)
        if (std::fabs(QString::number(tick, notation, precision).toDouble() - tick) > 1e-6 * step)
            return false;
    return true;
}

} // namespace

velorinAxisNumberFormat::velorinAxisNumberFormat(const QVector<double> &ticks)
{
    QVector<double> finite;
    for (double tick : ticks)
        if (std::isfinite(tick))
            finite << tick;
    std::sort(finite.begin(), finite.end());
    finite.erase(std::unique(finite.begin(), finite.end()), finite.end());

    double largest = 0.0;
    for (double tick : finite)
        largest = std::max(largest, std::fabs(tick));
    double step = largest;
    for (int i = 1; i < finite.size(); ++i)
        step = std::min(step, finite.at(i) - finite.at(i - 1));
    // With no finite tick, or only zeros, the defaults stay: fixed notation without decimals.
    if (!(largest > 0.0) || !(step > 0.0))
        return;
    m_zero = 1e-9 * step;
    // A tick that is zero but for rounding must not decide the format.
    QVector<double> values;
    for (double tick : finite)
        values << (std::fabs(tick) < m_zero ? 0.0 : tick);

    const int stepExponent = static_cast<int>(std::floor(std::log10(step)));
    if (largest >= smallestFixed && largest < largestFixed) {
        // Ticks 0, 0.25 and 0.5 have step exponent -1, so the search starts at one decimal; that
        // misreads 0.25, and two decimals are kept.
        for (int decimals = std::max(0, -stepExponent); decimals <= mostDecimals; ++decimals) {
            if (writesExactly(values, 'f', decimals, step)) {
                m_precision = decimals;
                return;
            }
        }
    }
    m_notation = 'e';
    const int largestExponent = static_cast<int>(std::floor(std::log10(largest)));
    m_precision = mostDecimals;
    // Ticks 10000000 and 10500000 have exponents 7 and 5 for size and step, so the search starts
    // at two digits.
    for (int digits = std::max(0, largestExponent - stepExponent); digits < mostDecimals; ++digits) {
        if (writesExactly(values, 'e', digits, step)) {
            m_precision = digits;
            return;
        }
    }
}

QString velorinAxisNumberFormat::text(double value) const
{
    if (std::fabs(value) <= m_zero)
        value = 0.0;
    return QString::number(value, m_notation, m_precision);
}
