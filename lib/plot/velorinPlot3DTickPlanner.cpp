/*
 * Places and writes the texts around a 3-D plot: titles, axis numbers and legend numbers. draw
 * starts with the plot title and the legend, which also fixes the room left for the box, then
 * chooses tick counts axis by axis and writes the axis titles last. Boxes already taken gather in
 * m_written, which later texts avoid, and m_placed keeps what fit needs to find a zoom and shift.
 * fit therefore uses the result of the latest draw. Positions are in pixels with y pointing down,
 * and are flipped where they pass to or from OpenGL.
 */
#include "velorinPlot3DTickPlanner.h"

#include "velorinAxisNumberFormat.h"

#include <qwt3d_axis.h>
#include <qwt3d_colorlegend.h>
#include <qwt3d_coordsys.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>

#include <QFontMetricsF>
#include <QVector>

#include <algorithm>
#include <cmath>

using namespace Qwt3D;

namespace {

// The box's number of major intervals, the most an axis gets.
const int mostIntervals = 4;
// The most numbers of the colour legend.
const int mostLegendNumbers = 6;
// An axis standing up on the screen: the sine of its angle with the horizontal.
const double standing = 0.9;

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

QSizeF textSize(const QFontMetricsF &metrics, const QString &text)
{
    // Rounded up with a spare pixel, so that a fractional width doesn't make the box too narrow.
    return QSizeF(std::ceil(metrics.horizontalAdvance(text)) + 1.0, std::ceil(metrics.height()));
}

// The box of the size on the far side of the line through base across the
// unit direction out, its nearest side distance away from that line.
QRectF beyond(const QPointF &base, const QPointF &out, double distance, const QSizeF &size)
{
    // Half the extent of the box along out. For out = (1, 0), a 40 x 12 box and distance 5, it is
    // 20: the centre lands 25 from base and the near side 5.
    const double reach = (std::fabs(out.x()) * size.width() + std::fabs(out.y()) * size.height()) / 2.0;
    QRectF box(QPointF(), size);
    box.moveCenter(base + out * (distance + reach));
    return box;
}

// How far the box reaches along the unit direction out.
double depth(const QRectF &box, const QPointF &out)
{
    return std::fabs(out.x()) * box.width() + std::fabs(out.y()) * box.height();
}

bool clearEachOther(const QList<QRectF> &boxes, double gap)
{
    // Growing one box of each pair by gap demands that much space between them. A list with fewer
    // than two boxes passes.
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j)
            if (boxes.at(i).adjusted(-gap, -gap, gap, gap).intersects(boxes.at(j)))
                return false;
    return true;
}

} // namespace

velorinPlot3DTickPlanner::velorinPlot3DTickPlanner(CoordinateSystem *coordinates, ColorLegend *legend)
    : m_coordinates(coordinates), m_legend(legend)
{
}

void velorinPlot3DTickPlanner::setZUnit(double unit)
{
    m_zUnit = unit;
}

void velorinPlot3DTickPlanner::setAxisTitle(int direction, const QString &title)
{
    m_axisTitles[direction] = title;
}

void velorinPlot3DTickPlanner::setAxisTitleFont(const QFont &font)
{
    m_axisTitleFont = font;
}

void velorinPlot3DTickPlanner::setPlotTitle(const QString &title, const QFont &font)
{
    m_plotTitle = title;
    m_plotTitleFont = font;
}

void velorinPlot3DTickPlanner::setLegendTitle(const QString &title)
{
    m_legendTitle = title;
}

void velorinPlot3DTickPlanner::setDocumentPointScale(double scale)
{
    m_documentPointScale = scale;
}

void velorinPlot3DTickPlanner::setLegend(bool shown, bool standing, double start, double stop, const QFont &font)
{
    m_legendShown = shown;
    m_legendStanding = standing;
    m_legendStart = start;
    m_legendStop = stop;
    m_legendFont = font;
}

void velorinPlot3DTickPlanner::setMeasuring(bool measuring)
{
    m_measuring = measuring;
}

QPointF velorinPlot3DTickPlanner::onScreen(const Triple &point)
{
    const Triple screen = World2ViewPort(point);
    // OpenGL counts y from the bottom of the viewport and QPointF here from the top.
    return QPointF(screen.x, viewport[3] - screen.y);
}

bool velorinPlot3DTickPlanner::meetsWritten(const QRectF &box) const
{
    for (const QRectF &written : m_written)
        if (written.adjusted(-1.0, -1.0, 1.0, 1.0).intersects(box))
            return true;
    return false;
}

velorinPlot3DTickPlanner::Text velorinPlot3DTickPlanner::write(const QString &text, const QRectF &box,
                                                             const QFont &font, const RGBA &color)
{
    // Recorded before the early return, so a measuring pass reports its text sizes too.
    m_textSizes << box.size();
    // A measuring pass plans everything but draws no text, and returns the planned box. The axis
    // intervals and the legend position are still set.
    if (m_measuring)
        return Text{text, box};
    // Labels are reused between draws in the order of writing, and a new one is added only when
    // this draw needs more than any before. Each slot remembers what its label was last given, so
    // unchanged settings are not sent again.
    if (m_used == m_labels.size())
        m_labels.emplace_back();
    Slot &slot = m_labels[m_used++];
    Label &label = slot.label;
    // The scale changes only the size handed to the label; the box was computed by the caller
    // without it.
    const int pointSize = qRound(font.pointSize() * m_documentPointScale);
    if (slot.family != font.family() || slot.pointSize != pointSize || slot.weight != font.weight() ||
        slot.italic != font.italic()) {
        slot.family = font.family();
        slot.pointSize = pointSize;
        slot.weight = font.weight();
        slot.italic = font.italic();
        label.setFont(slot.family, pointSize, slot.weight, slot.italic);
    }
    if (slot.color.r != color.r || slot.color.g != color.g || slot.color.b != color.b || slot.color.a != color.a) {
        slot.color = color;
        label.setColor(color);
    }
    if (slot.text != text) {
        slot.text = text;
        label.setString(text);
    }
    // The label wants fractions of the view with y from the bottom: in a view 400 high, a box
    // ending at 100 from the top gives 1 - 0.25 = 0.75.
    label.setRelPosition(Tuple(box.left() / viewport[2], 1.0 - box.bottom() / viewport[3]), BottomLeft);
    // A vector export writes the text in the current colour.
    glColor4d(color.r, color.g, color.b, color.a);
    label.draw();
    // Returns the box the label really took, which may differ from the planned one.
    return Text{text, QRectF(onScreen(label.first()), onScreen(label.second())).normalized()};
}

QList<velorinPlot3DTickPlanner::Candidate> velorinPlot3DTickPlanner::numbersOf(const Axis &axis, double unit,
                                                                              const QPointF &out, double distance)
{
    double start = 0.0;
    double stop = 0.0;
    axis.limits(start, stop);
    const Triple begin = axis.begin();
    const double length = axis.length();
    const TripleField &ticks = axis.majorPositions();

    QVector<double> values;
    for (const Triple &tick : ticks) {
        // The value of a tick follows from its distance along the axis: halfway between limits 0
        // and 10 it is 5, times the unit. An axis of no length gives start for each tick.
        const double along = length > 0.0 ? (tick - begin).length() / length : 0.0;
        values << (start + along * (stop - start)) * unit;
    }
    // The format is built from all the values together, so they must be gathered before the first
    // text is made.
    const velorinAxisNumberFormat format(values);
    const QFontMetricsF metrics(axis.numberFont());
    QList<Candidate> numbers;
    for (size_t k = 0; k < ticks.size(); ++k) {
        Candidate number;
        number.anchor = onScreen(ticks[k]);
        number.text = format.text(values.at(static_cast<int>(k)));
        number.box = beyond(number.anchor, out, distance, textSize(metrics, number.text));
        numbers << number;
    }
    return numbers;
}

void velorinPlot3DTickPlanner::placeLegend()
{
    const double width = viewport[2];
    const double height = viewport[3];
    const QFontMetricsF metrics(m_legendFont);
    const double margin = std::ceil(metrics.averageCharWidth());
    const double gap = std::ceil(margin / 2.0);
    const double titleTop = std::floor((1.0 - plotTitleAt) * height);
    const double top =
        m_plotTitle.isEmpty() ? margin : titleTop + std::ceil(QFontMetricsF(m_plotTitleFont).height()) + margin;
    // The room is first the view without its margins and the title line; a legend then takes its
    // share from it below.
    m_room = QRectF(QPointF(margin, top), QPointF(width - margin, height - margin));
    if (!m_plotTitle.isEmpty()) {
        // Centred at the top.
        QRectF box(QPointF(), textSize(QFontMetricsF(m_plotTitleFont), m_plotTitle));
        box.moveCenter(QPointF(width / 2.0, 0.0));
        box.moveTop(titleTop);
        m_titles << write(m_plotTitle, box, m_plotTitleFont, m_coordinates->axes[X1].numberColor());
        m_written << box;
    }
    // The negated comparison also stops on a NaN limit. The room stays as it is, and dividing by
    // the range further down is possible.
    if (!m_legendShown || !(m_legendStop > m_legendStart))
        return;

    // The bar, three quarters of a line thick, beside (or below) the room.
    const double thickness = std::ceil(0.75 * metrics.height());
    const double line = std::ceil(metrics.height());
    QRectF bar;
    if (m_legendStanding) {
        // Room above the bar for half its top number and the title.
        const double above = m_legendTitle.isEmpty() ? line : 1.5 * line + gap;
        // The bar starts a fifth of the way down, or lower if the texts above need it. It ends at
        // 85 % of the height, or higher to leave a line and a margin, but stays at least two lines
        // long.
        bar.setTop(std::max(top + above, 0.2 * height));
        bar.setBottom(std::max(bar.top() + 2.0 * line, std::min(0.85 * height, height - margin - line)));
    } else {
        bar.setLeft(0.2 * width);
        bar.setRight(0.8 * width);
        // Leaves a gap, one line of numbers and the margin below a lying bar.
        bar.setBottom(height - margin - line - gap);
        bar.setTop(bar.bottom() - thickness);
    }
    const double length = m_legendStanding ? bar.height() : bar.width();

    // The most nice values inside the range whose numbers clear each other.
    QList<Candidate> numbers;
    // Tries 6 intervals first and then fewer, stopping at the first set whose numbers keep their
    // gap. If none does, the set of the last try remains.
    for (int count = mostLegendNumbers; count >= 1; --count) {
        QVector<double> values;
        const QList<double> ticks = QwtLinearScaleEngine()
                                        .divideScale(m_legendStart, m_legendStop, count, 0)
                                        .ticks(QwtScaleDiv::MajorTick);
        for (double tick : ticks)
            values << tick;
        if (values.size() < 2 && count > 1)
            continue;
        // Reached only on the last try: the ends of the range stand in when the scale engine gave
        // fewer than two ticks.
        if (values.size() < 2)
            values = {m_legendStart, m_legendStop};
        const velorinAxisNumberFormat format(values);
        numbers.clear();
        QList<QRectF> boxes;
        for (double value : values) {
            Candidate number;
            number.text = format.text(value);
            // For a range of 0 to 50 and a bar 200 pixels long, the value 20 lies 80 pixels from
            // the start.
            const double along = (value - m_legendStart) / (m_legendStop - m_legendStart) * length;
            QRectF box(QPointF(), textSize(metrics, number.text));
            if (m_legendStanding)
                box.moveCenter(QPointF(0.0, bar.bottom() - along));
            else
                box.moveCenter(QPointF(bar.left() + along, bar.bottom() + gap + box.height() / 2.0));
            number.box = box;
            numbers << number;
            boxes << box;
        }
        if (clearEachOther(boxes, gap))
            break;
    }
    // The legend's title in the line above the bar: at the view's right
    // edge above a standing bar and its top number, centred above a lying one.
    QRectF title(QPointF(), textSize(metrics, m_legendTitle));
    title.moveBottom(bar.top() - gap - (m_legendStanding ? line / 2.0 : 0.0));
    if (m_legendStanding) {
        // A standing bar gets its horizontal place only now, because it depends on the widest
        // number. In a view 600 wide with margin 8, widest 40 and gap 4, its right edge is at 548.
        // The numbers had a temporary x until here.
        double widest = 0.0;
        for (const Candidate &number : numbers)
            widest = std::max(widest, number.box.width());
        bar.setRight(width - margin - widest - gap);
        bar.setLeft(bar.right() - thickness);
        for (Candidate &number : numbers)
            number.box.moveLeft(bar.right() + gap);
        title.moveRight(width - margin);
        // A long title can reach further left than the bar, so the room ends before whichever
        // starts first.
        m_room.setRight(std::min(bar.left(), m_legendTitle.isEmpty() ? bar.left() : title.left()) - 2.0 * margin);
    } else {
        title.moveLeft(bar.center().x() - title.width() / 2.0);
        // Keeps the title's line free above a lying bar, whether or not there is a title.
        m_room.setBottom(bar.top() - line - 2.0 * margin);
    }
    // The two corners are the lower left and upper right of the bar, again as fractions with y
    // from the bottom.
    m_legend->setRelPosition(Tuple(bar.left() / width, 1.0 - bar.bottom() / height),
                             Tuple(bar.right() / width, 1.0 - bar.top() / height));
    for (const Candidate &number : numbers)
        m_legendNumbers << write(number.text, number.box, m_legendFont, m_coordinates->axes[X1].numberColor());
    if (!m_legendTitle.isEmpty()) {
        m_titles << write(m_legendTitle, title, m_legendFont, m_coordinates->axes[X1].numberColor());
        m_written << title;
    }
}

void velorinPlot3DTickPlanner::placeAxis(Axis &axis, int direction)
{
    const QPointF begin = onScreen(axis.begin());
    const QPointF end = onScreen(axis.end());
    const double length = std::hypot(end.x() - begin.x(), end.y() - begin.y());
    // An axis seen end on, shorter than a pixel, has no usable direction and would make the
    // division below meaningless. Its numbers and title are left out.
    if (!(length >= 1.0))
        return;
    // Across the axis, away from the box's centre.
    const QPointF along = (end - begin) / length;
    // One of the two perpendiculars, turned round if it points to the centre. An axis running
    // right along y = 0 gives (0, 1), which is down; with the centre at y = 50 the product is
    // negative and it becomes (0, -1).
    QPointF out(-along.y(), along.x());
    const QPointF middle = (begin + end) / 2.0;
    if (dot(out, middle - m_centre) < 0.0)
        out = -out;
    double major = 0.0;
    double minor = 0.0;
    axis.ticLength(major, minor);
    // How far the major ticks stick out on the numbers' side; ticks pointing inwards count as
    // zero.
    const double reach = std::max(0.0, dot(out, onScreen(axis.begin() + axis.ticOrientation() * major) - begin));
    const QFontMetricsF metrics(axis.numberFont());
    const double gap = std::ceil(metrics.averageCharWidth() / 2.0);
    const double distance = reach + gap;
    // Only z is held in a drawing unit, so only its tick values must be multiplied back.
    const double unit = direction == 2 ? m_zUnit : 1.0;

    // The most intervals whose numbers, but those meeting texts written
    // before, clear each other and keep two at least.
    int chosen = 0;
    QList<Candidate> kept;
    for (int intervals = mostIntervals; intervals >= 1; --intervals) {
        // The ticks must be recalculated before numbersOf reads their positions.
        axis.setMajors(intervals);
        axis.recalculateTics();
        QList<Candidate> shown;
        QList<QRectF> boxes;
        for (const Candidate &number : numbersOf(axis, unit, out, distance))
            if (!meetsWritten(number.box)) {
                shown << number;
                boxes << number.box;
            }
        // Numbers too close to each other reject the whole try, whereas one that meets an earlier
        // text is merely left out.
        if (!clearEachOther(boxes, gap))
            continue;
        // Only a larger set replaces the kept one, so on a tie the higher interval count wins. If
        // 4 and 3 intervals each show one number and 2 show two, 2 is chosen and the search ends.
        if (chosen == 0 || shown.size() > kept.size()) {
            chosen = intervals;
            kept = shown;
        }
        if (shown.size() >= 2)
            break;
    }
    if (chosen == 0) {
        // Too short for two numbers: those clear of the others.
        chosen = 1;
        axis.setMajors(chosen);
        axis.recalculateTics();
        // Adds numbers in tick order, each only if it clears the earlier texts and those already
        // kept here, so the first one that fits wins.
        for (const Candidate &number : numbersOf(axis, unit, out, distance)) {
            QList<QRectF> boxes{number.box};
            for (const Candidate &other : kept)
                boxes << other.box;
            if (!meetsWritten(number.box) && clearEachOther(boxes, gap))
                kept << number;
        }
    }
    // The search may have ended on another count than the chosen one, so the axis is set again to
    // match the kept numbers.
    axis.setMajors(chosen);
    axis.recalculateTics();

    QList<Text> written;
    double numbersDepth = 0.0;
    for (const Candidate &number : kept) {
        written << write(number.text, number.box, axis.numberFont(), axis.numberColor());
        m_written << number.box;
        // Keeps the tick's point with the box, because fit moves a text along with its point.
        m_placed << Placed{number.anchor, number.box};
        numbersDepth = std::max(numbersDepth, depth(number.box, out));
    }
    m_numbers << written;

    // The title beyond the numbers, further out while it meets a text written before.
    const QString &title = m_axisTitles[direction];
    if (title.isEmpty())
        return;
    const QFontMetricsF titleMetrics(m_axisTitleFont);
    const QSizeF size = textSize(titleMetrics, title);
    // A sine above 0.9 means steeper than about 64 degrees.
    if (std::fabs(along.y()) > standing) {
        // Above a standing axis, on the side of its numbers: beside it, it
        // would take the width of the view.
        const QPointF upper = begin.y() < end.y() ? begin : end;
        // Starts from the upper end of the axis and rises to the top of the highest number, so the
        // title clears both.
        double bottom = upper.y();
        for (const Candidate &number : kept)
            bottom = std::min(bottom, number.box.top());
        QRectF box(QPointF(), size);
        if (out.x() < 0.0)
            box.moveRight(upper.x());
        else
            box.moveLeft(upper.x());
        box.moveBottom(bottom - gap);
        // Moves up one gap at a time, at most 20 times; after that the title stays where it is,
        // even if it still meets a text.
        for (int step = 0; step < 20 && meetsWritten(box); ++step)
            box.translate(0.0, -gap);
        m_pendingTitles << Candidate{title, box, upper};
        return;
    }
    // Starts past the deepest number, with an average character of the title's font as space.
    double titleDistance = distance + numbersDepth + titleMetrics.averageCharWidth();
    QRectF box = beyond(middle, out, titleDistance, size);
    for (int step = 0; step < 20 && meetsWritten(box); ++step) {
        titleDistance += gap;
        box = beyond(middle, out, titleDistance, size);
    }
    // Held back until all axes have their numbers, so that an axis title keeps no number from
    // being shown.
    m_pendingTitles << Candidate{title, box, middle};
}

void velorinPlot3DTickPlanner::draw()
{
    saveGLState();
    m_numbers.clear();
    m_titles.clear();
    m_legendNumbers.clear();
    m_written.clear();
    m_placed.clear();
    m_pendingTitles.clear();
    m_textSizes.clear();
    // Hands out the stored labels from the first again.
    m_used = 0;

    // World2ViewPort reads the view's size, but the legend is placed before
    // any point is projected (and an empty box projects none).
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Must come before the axes: their numbers avoid the titles written here, and the room is set
    // even when the box is empty.
    placeLegend();
    const Triple first = m_coordinates->first();
    const Triple second = m_coordinates->second();
    if (first != second) {
        m_centre = onScreen((first + second) * 0.5);
        // Bits 1, 2 and 4 of the index choose the far end in x, y and z: corner 5 is second.x,
        // first.y, second.z. The corners are placed as empty boxes so that fit keeps the box
        // itself in view, not just its texts.
        for (int corner = 0; corner < 8; ++corner) {
            const QPointF at = onScreen(Triple(corner & 1 ? second.x : first.x, corner & 2 ? second.y : first.y,
                                               corner & 4 ? second.z : first.z));
            m_placed << Placed{at, QRectF(at, QSizeF(0.0, 0.0))};
        }
        const AXIS directions[3][4] = {{X1, X2, X3, X4}, {Y1, Y2, Y3, Y4}, {Z1, Z2, Z3, Z4}};
        for (int direction = 0; direction < 3; ++direction)
            for (AXIS a : directions[direction])
                if (m_coordinates->axes[a].numbers())
                    placeAxis(m_coordinates->axes[a], direction);
        for (const Candidate &title : m_pendingTitles) {
            m_titles << write(title.text, title.box, m_axisTitleFont, m_coordinates->axes[X1].numberColor());
            m_written << title.box;
            m_placed << Placed{title.anchor, title.box};
        }
    }
    restoreGLState();
}

bool velorinPlot3DTickPlanner::fit(double most, double &zoom, QPointF &shift) const
{
    // Nothing is placed before the first draw or for an empty box; zoom and shift are then left
    // untouched.
    if (m_placed.isEmpty())
        return false;
    fit(m_placed, m_centre, m_room, most, zoom, shift);
    return true;
}

void velorinPlot3DTickPlanner::fit(const QList<Placed> &placed, const QPointF &centre, const QRectF &room,
                                   double most, double &scale, QPointF &shift)
{
    // Not QRectF::united: it drops the empty boxes of the corners.
    auto bounds = [&](double factor) {
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
        for (int k = 0; k < placed.size(); ++k) {
            const Placed &item = placed.at(k);
            // Scaling moves a point towards or away from the centre, while its text keeps its size
            // and only follows. With the centre at 100, an anchor at 200 and factor 0.5, the box
            // moves by -50 and the anchor lands at 150.
            const QRectF box = item.box.translated((centre - item.anchor) * (1.0 - factor));
            left = k == 0 ? box.left() : std::min(left, box.left());
            top = k == 0 ? box.top() : std::min(top, box.top());
            right = k == 0 ? box.right() : std::max(right, box.right());
            bottom = k == 0 ? box.bottom() : std::max(bottom, box.bottom());
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    };
    // Compares sizes alone, as the shift can bring the bounds to any place afterwards.
    auto fits = [&](double factor) {
        const QRectF all = bounds(factor);
        return all.width() <= room.width() && all.height() <= room.height();
    };
    double low = 0.0;
    double high = most;
    // Takes the greatest allowed scale if it fits. At scale 0 all anchors meet in the centre and
    // only the texts take space; if even that is too large, the scale stays 0.
    if (fits(high)) {
        low = high;
    } else if (fits(0.0)) {
        // Halves the interval, with low always a scale that fits and high one that doesn't. This
        // works because the extent is a convex function of the scale, so what fits is one unbroken
        // range from 0.
        for (int step = 0; step < 50; ++step) {
            const double middle = (low + high) / 2.0;
            (fits(middle) ? low : high) = middle;
        }
    }
    scale = low;
    // Moves the middle of the scaled bounds, not the centre of the box, to the middle of the room,
    // since the texts may lie mostly on one side.
    shift = room.center() - bounds(scale).center();
}
