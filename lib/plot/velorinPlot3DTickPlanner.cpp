#include "velorinPlot3DTickPlanner.h"

#include "velorinAxisNumberFormat.h"

#include <qwt3d_axis.h>
#include <qwt3d_coordsys.h>

#include <QFontMetricsF>
#include <QVector>

#include <algorithm>
#include <cmath>

using namespace Qwt3D;

namespace {

// The box's number of major intervals, the most an axis gets.
const int mostIntervals = 4;

} // namespace

velorinPlot3DTickPlanner::velorinPlot3DTickPlanner(CoordinateSystem *coordinates) : m_coordinates(coordinates) {}

void velorinPlot3DTickPlanner::setZUnit(double unit)
{
    m_zUnit = unit;
}

bool velorinPlot3DTickPlanner::clearEachOther(const QList<Number> &numbers, double gap)
{
    for (int i = 0; i < numbers.size(); ++i)
        for (int j = i + 1; j < numbers.size(); ++j) {
            const Number &a = numbers.at(i);
            const Number &b = numbers.at(j);
            const bool across = std::fabs(a.at.x() - b.at.x()) >= std::max(a.size.width(), b.size.width()) + gap;
            const bool above = std::fabs(a.at.y() - b.at.y()) >= std::max(a.size.height(), b.size.height()) + gap;
            if (!across && !above)
                return false;
        }
    return true;
}

QList<velorinPlot3DTickPlanner::Number> velorinPlot3DTickPlanner::numbersOf(const Axis &axis, double unit)
{
    double start = 0.0;
    double stop = 0.0;
    axis.limits(start, stop);
    const Triple begin = axis.begin();
    const double length = axis.length();
    const TripleField &ticks = axis.majorPositions();

    QVector<double> values;
    for (const Triple &tick : ticks) {
        const double along = length > 0.0 ? (tick - begin).length() / length : 0.0;
        values << (start + along * (stop - start)) * unit;
    }
    const velorinAxisNumberFormat format(values);
    const QFontMetricsF metrics(axis.numberFont());
    QList<Number> numbers;
    for (size_t k = 0; k < ticks.size(); ++k) {
        const Triple screen = World2ViewPort(ticks[k]);
        Number number;
        number.at = QPointF(screen.x, viewport[3] - screen.y);
        number.text = format.text(values.at(static_cast<int>(k)));
        number.size = QSizeF(metrics.horizontalAdvance(number.text), metrics.height());
        numbers << number;
    }
    return numbers;
}

void velorinPlot3DTickPlanner::draw()
{
    saveGLState();
    m_changed = false;
    m_numbers.clear();
    for (size_t a = 0; a < m_coordinates->axes.size(); ++a) {
        Axis &axis = m_coordinates->axes[a];
        if (!axis.numbers() || !axis.scaling())
            continue;
        const double unit = (a == Z1 || a == Z2 || a == Z3 || a == Z4) ? m_zUnit : 1.0;
        const double gap = QFontMetricsF(axis.numberFont()).averageCharWidth();
        const int before = axis.majors();
        QList<Number> numbers;
        for (int intervals = mostIntervals; intervals >= 1; --intervals) {
            axis.setMajors(intervals);
            axis.recalculateTics();
            numbers = numbersOf(axis, unit);
            if (clearEachOther(numbers, gap))
                break;
        }
        m_changed = m_changed || axis.majors() != before;
        m_numbers << numbers;
    }
    restoreGLState();
}
