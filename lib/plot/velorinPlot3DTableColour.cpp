/*
 * Picks a table entry from the place of z in a fixed range, and can read the table out of a
 * standard colour object and compare two tables. It works on its own copy of the table.
 */
#include "velorinPlot3DTableColour.h"

#include <typeinfo>

velorinPlot3DTableColour::velorinPlot3DTableColour(const Qwt3D::ColorVector &table, double low, double high)
    : m_table(table), m_low(low), m_high(high)
{
}

Qwt3D::RGBA velorinPlot3DTableColour::operator()(double, double, double z) const
{
    if (m_table.empty())
        return Qwt3D::RGBA();
    const double last = static_cast<double>(m_table.size() - 1);
    // With 5 entries over 0 to 8, z = 5 gives 4 * 5 / 8 = 2.5 and so entry 2. A NaN fails the test
    // below and gets the first entry.
    const double place = last * (z - m_low) / (m_high - m_low);
    // Below the range, or a range of no length: the first.
    if (!(m_high > m_low) || !(place >= 1.0))
        return m_table.front();
    return place >= last ? m_table.back() : m_table[static_cast<size_t>(place)];
}

Qwt3D::ColorVector velorinPlot3DTableColour::tableOf(const Qwt3D::Color &colour)
{
    Qwt3D::ColorVector table;
    // Compares the exact type, so a class derived from StandardColor gives an empty table too.
    if (typeid(colour) == typeid(Qwt3D::StandardColor))
        const_cast<Qwt3D::Color &>(colour).createVector(table);
    return table;
}

bool velorinPlot3DTableColour::sameTable(const Qwt3D::ColorVector &a, const Qwt3D::ColorVector &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].r != b[k].r || a[k].g != b[k].g || a[k].b != b[k].b || a[k].a != b[k].a)
            return false;
    return true;
}
