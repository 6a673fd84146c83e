#include "velorinComposerNodePlotCurves.h"
#include "velorinComposerNodeCommon.h"
#include "velorinComposerNodePlotSupport.h"

#include <jnxBackgroundRun.h>
#include <jnxComposerHugePages.h>
#include <jnxComposerMemoryBudget.h>
#include <jnxLineReader.h>
#include <jnxLogger.h>
#include <jnxMath.h>
#include <jnxNumberText.h>
#include <jnxQuote.h>
#include <velorinColorMap.h>
#include <velorinPlotCurve.h>
#include <velorinPlotCurveSamples.h>

#include <qwt_plot_item.h>

#include <QColor>
#include <QMutex>
#include <QPointF>
#include <QScopeGuard>
#include <QtAlgorithms>
#include <QVarLengthArray>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
struct CurvePlan
{
    QString title;
    QColor color;
    double xmin, xmax, ymin, ymax;
    // Made with what drawing them needs off the GUI thread.
    velorinPlotCurveSamples samples;
};

const char *const malformed = "malformed curves text in Curves node!";

// Samples planned between two looks at the stop request.
const int samplesPerSlice = 1 << 14;

// Rows of a curves file reserved at a time.
const int rowsPerReservation = 1 << 12;

// The samples of a slice kept for a curve, and their extremes.
struct SliceExtremes
{
    int kept = 0;
    double xmin = std::numeric_limits<double>::infinity();
    double xmax = -std::numeric_limits<double>::infinity();
    double ymin = std::numeric_limits<double>::infinity();
    double ymax = -std::numeric_limits<double>::infinity();

    // Lowers the lows and raises the highs to x and y; comparisons with
    // not-a-number are false: it takes no part.
    void widen(double x, double y)
    {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    // Joins the slice that follows: of equal values the earlier is kept, as
    // one pass over both slices keeps it.
    void join(const SliceExtremes &next)
    {
        kept += next.kept;
        xmin = std::min(xmin, next.xmin);
        xmax = std::max(xmax, next.xmax);
        ymin = std::min(ymin, next.ymin);
        ymax = std::max(ymax, next.ymax);
    }
    bool within(double xLow, double xHigh, double yLow, double yHigh) const
    {
        return xmin >= xLow && xmax <= xHigh && ymin >= yLow && ymax <= yHigh;
    }
};

// A curve read from a curves text: its samples as points, and their
// extremes (not-a-number taking no part) with how many of them are finite.
struct ReadCurve
{
    QVector<QPointF> points;
    SliceExtremes range;
};

// Samples of a curves text converted by one thread at a time.
const int samplesPerChunk = 1 << 14;

// Characters of a text in UTF-8, where they stand.
struct Span
{
    const char *data = nullptr;
    int size = 0;

    QString toString() const { return QString::fromUtf8(data, size); }
};

// The lines of a text in UTF-8 that are not empty, one after the other,
// read where they stand; a line is named by its number in the text.
struct ContentLines
{
    explicit ContentLines(const QByteArray &text) : text(&text) {}

    // The next line that is not empty; false at the end of the text.
    bool next()
    {
        const char *const data = text->constData();
        const int size = text->size();
        while (at < size) {
            const auto *feed = static_cast<const char *>(std::memchr(data + at, '\n', size_t(size - at)));
            const int end = feed ? int(feed - data) : size;
            line = {data + at, end - at};
            at = feed ? end + 1 : size;
            ++number;
            if (line.size > 0)
                return true;
        }
        return false;
    }

    // Passes over up to count lines that are not empty, returning how many:
    // as many calls of next() would, but for empty lines after the last of
    // them, which it may pass as well (line is then the last one passed);
    // next() reads on alike.
    int skip(int count)
    {
        int passed = 0;
#if defined(__SSE2__)
        // Thirty-two bytes at a time, as long as they end fewer lines than count.
        const char *const bytes = text->constData();
        const __m128i feed = _mm_set1_epi8('\n');
        const auto feedBits = [&](const char *from) {
            return uint(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)), feed)));
        };
        // Whether the byte before ended a line (or at is the start of one);
        // the last line feed passed.
        uint after = 1;
        int lastFeed = -1;
        for (int i = at; i + 32 <= text->size(); i += 32) {
            // Bit k: byte i + k is a line feed.
            const uint feeds = feedBits(bytes + i) | feedBits(bytes + i + 16) << 16;
            if (!feeds) {
                after = 0;
                continue;
            }
            // A line feed after another byte ends a line that is not empty.
            const int ends = jnxBitCount(feeds & ~((feeds << 1) | after));
            if (passed + ends >= count)
                break;
            passed += ends;
            number += jnxBitCount(feeds);
            lastFeed = i + 31 - int(qCountLeadingZeroBits(feeds));
            after = feeds >> 31;
        }
        if (lastFeed >= 0) {
            int start = lastFeed;
            while (start > at && bytes[start - 1] != '\n')
                --start;
            line = {bytes + start, lastFeed - start};
            at = lastFeed + 1;
        }
#endif
        while (passed < count && next())
            ++passed;
        return passed;
    }

    // Reads the next line when it is a sample in its plain form, two plain
    // decimal numbers split by a blank (see jnxNumberText::readPlain()), as
    // next() and nextField() would read it: true, the line passed. False,
    // nothing passed (x and y may have changed), for any other line, which
    // next() and nextField() read then.
    bool nextSample(double &x, double &y)
    {
        const char *const data = text->constData();
        const char *const end = data + text->size();
        const char *const start = data + at;
        const char *const afterX = jnxNumberText::readPlain(start, end, x);
        if (!afterX || afterX == end || *afterX != ' ')
            return false;
        const char *const afterY = jnxNumberText::readPlain(afterX + 1, end, y);
        if (!afterY || (afterY != end && *afterY != '\n'))
            return false;
        line = {start, int(afterY - start)};
        at = int(afterY - data) + (afterY != end ? 1 : 0);
        ++number;
        return true;
    }

    // The field of line that starts at or after from, split at single
    // blanks; from moves past it. Null when no field is left.
    Span nextField(int &from) const
    {
        while (from < line.size && line.data[from] == ' ')
            ++from;
        if (from == line.size)
            return Span();
        const int start = from;
        while (from < line.size && line.data[from] != ' ')
            ++from;
        return {line.data + start, from - start};
    }

    const QByteArray *text;
    int at = 0;
    int number = 0;
    Span line;
};

// The UTF-16 units of the characters of [from, to) in UTF-8.
qint64 utf16Units(const char *from, const char *to)
{
    qint64 units = 0;
    for (; from < to; ++from) {
        const uchar byte = uchar(*from);
        units += (byte & 0xc0) != 0x80 ? (byte >= 0xf0 ? 2 : 1) : 0;
    }
    return units;
}

// A title given inside double quotation marks (a blank-separated list of
// quoted names) without them; any other title as it is.
QString unquoted(const QString &title)
{
    if (title.size() >= 2 && title.startsWith(QLatin1Char('"')) && title.endsWith(QLatin1Char('"')))
        return title.mid(1, title.size() - 2);
    return title;
}

// The samples of a curve to plan: the points read from a curves text, which
// become the curve's samples in place, or a given x and y of equal sizes.
struct CurveInput
{
    QPointF *points = nullptr;
    const double *x = nullptr;
    const double *y = nullptr;
    int size = 0;

    double xAt(int j) const { return points ? points[j].x() : x[j]; }
    double yAt(int j) const { return points ? points[j].y() : y[j]; }
};

// Lowers the lows and raises the highs of range to the values of x and y;
// not-a-number values take no part. Slices side by side, joined in order.
void widen(const QVector<double> &x, const QVector<double> &y, SliceExtremes &range)
{
    const int slices = (x.size() + samplesPerSlice - 1) / samplesPerSlice;
    std::vector<SliceExtremes> extremes(static_cast<size_t>(slices));
    jnxBackgroundRun::forEach(slices, [&x, &y, &extremes](int s) {
        SliceExtremes slice;
        for (int j = s * samplesPerSlice; j < std::min((s + 1) * samplesPerSlice, x.size()); ++j)
            slice.widen(x.at(j), y.at(j));
        extremes[size_t(s)] = slice;
    });
    for (const SliceExtremes &slice : extremes)
        range.join(slice);
}
}

class velorinComposerNodePlotCurvesPrivate
{
public:
    jnxComposerTransmitterReceiver<QString> file;
    jnxComposerTransmitterReceiver<QVector<double> > vectorX;
    jnxComposerTransmitterReceiver<QVector<double> > vectorY;
    jnxComposerTransmitterReceiver<QVectorDoubleList> vectorXList;
    jnxComposerTransmitterReceiver<QVectorDoubleList> vectorYList;
    jnxComposerTransmitterReceiver<QStringList> titles;
    jnxComposerTransmitterReceiver<QStringList> colors;
    jnxComposerTransmitterReceiver<double> xMinimum;
    jnxComposerTransmitterReceiver<double> xMaximum;
    jnxComposerTransmitterReceiver<double> yMinimum;
    jnxComposerTransmitterReceiver<double> yMaximum;
    jnxComposerTransmitterEmitter<velorinPlotCurves> emitter;
    velorinPlotCurves curves;
    // The vectors of the run (given ones shared, read ones built), let go
    // when it ends.
    QVectorDoubleList xVectors;
    QVectorDoubleList yVectors;
    // The curves of a curves text, their samples read as points: planned in
    // place into the curves' samples, unless vectors are given beside them.
    QList<ReadCurve> readCurves;
    // What the run builds, in bytes, reserved in the run's budget.
    double built = 0.0;

    // Reserves bytes more for what the run builds (the vectors read, the
    // curves' samples) in place of what the node held; false, logged, when
    // they pass what a node or a run may hold.
    bool reserve(double bytes, const char *what)
    {
        if (!velorinComposerNodeCommon::reserve(this, built + bytes, what, "Curves"))
            return false;
        built += bytes;
        return true;
    }

    // The samples of curve k to plan: the points read in place when there
    // are some, else its x and y.
    CurveInput input(int k)
    {
        CurveInput in;
        if (!readCurves.isEmpty()) {
            in.points = readCurves[k].points.data();
            in.size = readCurves.at(k).points.size();
        } else {
            in.x = xVectors.at(k).constData();
            in.y = yVectors.at(k).constData();
            in.size = xVectors.at(k).size();
        }
        return in;
    }

    // Makes or changes curve k as planned (GUI thread).
    void draw(int k, const CurvePlan &plan)
    {
        const bool fresh = k >= curves.size();
        velorinPlotCurve *curve = fresh ? new velorinPlotCurve(QString()) : curves.at(k);
        curve->setTitle(plan.title);
        curve->setColor(plan.color);
        curve->setInterval(plan.xmin, plan.xmax, plan.ymin, plan.ymax);
        curve->setData(plan.samples);
        if (fresh)
            curves.append(curve);
    }
};

velorinComposerNodePlotCurves::velorinComposerNodePlotCurves() : d(new velorinComposerNodePlotCurvesPrivate)
{
    velorinComposerNodeCommon::attach(this,
                                      {&d->file, &d->vectorX, &d->vectorY, &d->vectorXList, &d->vectorYList,
                                       &d->titles, &d->colors, &d->xMinimum, &d->xMaximum, &d->yMinimum,
                                       &d->yMaximum},
                                      {}, {&d->emitter});
}

velorinComposerNodePlotCurves::~velorinComposerNodePlotCurves()
{
    const velorinPlotCurves doomed = d->curves;
    velorinComposerNodePlotSupport::postToGuiThread([doomed] { qDeleteAll(doomed); });
    jnxComposerMemoryBudget::release(d);
    delete d;
}

bool velorinComposerNodePlotCurves::isShown() const
{
    for (const velorinPlotCurve *curve : d->curves)
        if (curve && curve->plotItem() && curve->plotItem()->plot())
            return true;
    return false;
}

QString velorinComposerNodePlotCurves::type() const
{
    return QStringLiteral("velorinPlotCurves");
}

QString velorinComposerNodePlotCurves::titleHint() const
{
    return QStringLiteral("Curves");
}

QString velorinComposerNodePlotCurves::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"File", "Vector x", "Vector y", "Vector x list", "Vector y list",
                                             "Titles list", "Colors list", "x minimum", "x maximum", "y minimum",
                                             "y maximum"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodePlotCurves::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Curves"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

bool velorinComposerNodePlotCurves::readsAsciiContent(const jnxComposerTransmitter *input) const
{
    return input == &d->file;
}

void velorinComposerNodePlotCurves::run()
{
    using C = velorinComposerNodeCommon;
    d->built = 0.0;
    const auto letGo = qScopeGuard([this] {
        d->xVectors.clear();
        d->yVectors.clear();
        d->readCurves.clear();
    });

    if (d->file.isEmpty()) {
        if (d->vectorX.isEmpty() && d->vectorXList.isEmpty())
            return C::log(C::Warning, "no vector x speficied in Curves node!");
        if (d->vectorY.isEmpty() && d->vectorYList.isEmpty())
            return C::log(C::Warning, "no vector y speficied in Curves node!");
    }

    if (const QVector<double> *x = d->vectorX.isEmpty() ? nullptr : d->vectorX.readOnlyData())
        d->xVectors.append(*x);
    if (const QVectorDoubleList *xs = d->vectorXList.isEmpty() ? nullptr : d->vectorXList.readOnlyData())
        d->xVectors.append(*xs);
    if (const QVector<double> *y = d->vectorY.isEmpty() ? nullptr : d->vectorY.readOnlyData())
        d->yVectors.append(*y);
    if (const QVectorDoubleList *ys = d->vectorYList.isEmpty() ? nullptr : d->vectorYList.readOnlyData())
        d->yVectors.append(*ys);

    if (!d->file.isEmpty()) {
        // A content kept as bytes is read as it is.
        const QString text = velorinComposerNodePlotSupport::text(d->file);
        const QByteArray ascii = velorinComposerNodePlotSupport::asciiContent(d->file);
        const bool bytes = !ascii.isNull() && !velorinComposerNodePlotSupport::namesFile(text);
        if (!(bytes ? readContent(ascii) : open(text)))
            return;
    }

    // Points read beside given vectors pair with them as their x and y.
    if (!d->readCurves.isEmpty() && !(d->xVectors.isEmpty() && d->yVectors.isEmpty())) {
        for (const ReadCurve &read : qAsConst(d->readCurves)) {
            const QVector<QPointF> &points = read.points;
            QVector<double> x(points.size()), y(points.size());
            for (int j = 0; j < points.size(); ++j) {
                x[j] = points.at(j).x();
                y[j] = points.at(j).y();
            }
            d->xVectors.append(x);
            d->yVectors.append(y);
        }
        d->readCurves.clear();
    }

    const int nx = d->readCurves.isEmpty() ? d->xVectors.size() : d->readCurves.size();
    const int ny = d->readCurves.isEmpty() ? d->yVectors.size() : d->readCurves.size();
    if (nx == 0)
        return C::log(C::Warning, "vector x is empty in Curves node!");
    if (ny == 0)
        return C::log(C::Warning, "vector y is empty in Curves node!");
    if (d->readCurves.isEmpty()) {
        while (d->xVectors.size() < ny)
            d->xVectors.append(d->xVectors.first());
        while (d->yVectors.size() < nx)
            d->yVectors.append(d->yVectors.first());
    }
    const int n = std::max(nx, ny);

    const bool trimmed = velorinComposerNodePlotSupport::onGuiThread(*this, [this, n] {
        while (d->curves.size() > n)
            delete d->curves.takeLast();
    });
    if (!trimmed)
        return;

    SliceExtremes range;
    for (int k = 0; k < n; ++k) {
        if (d->readCurves.isEmpty()) {
            const QVector<double> &x = d->xVectors.at(k);
            const QVector<double> &y = d->yVectors.at(k);
            // An empty curve (a plant that never produced) is a result: drawn as nothing, kept.
            if (x.size() != y.size()) {
                if (jnxLogger::instance()->level() <= C::Warning)
                    jnxLogEngine(C::Warning).stream().noquote().nospace()
                        << "size of vectors x and y are different in Curves node (size x = " << x.size()
                        << ", size y = " << y.size() << ")!";
                return;
            }
            widen(x, y, range);
        } else {
            // Found as the curve was read.
            range.join(d->readCurves.at(k).range);
        }
        if (stopRequested())
            return;
    }
    double xmin = range.xmin, xmax = range.xmax, ymin = range.ymin, ymax = range.ymax;
    if (xmin > xmax)
        xmin = xmax = 0.0;
    if (ymin > ymax)
        ymin = ymax = 0.0;
    xmin = C::value(d->xMinimum, xmin);
    xmax = C::value(d->xMaximum, xmax);
    ymin = C::value(d->yMinimum, ymin);
    ymax = C::value(d->yMaximum, ymax);

    const QStringList *titles = d->titles.isEmpty() ? nullptr : d->titles.readOnlyData();
    if (titles && titles->size() != n)
        return C::log(C::Warning, "Wrong number of titles in Curves node!");
    const QStringList *colorsLinked = d->colors.isEmpty() ? nullptr : d->colors.readOnlyData();
    if (colorsLinked && colorsLinked->size() != n)
        return C::log(C::Warning, "Wrong number of colors in Curves node!");
    const QStringList colors = colorsLinked ? *colorsLinked : velorinColorMap::randomColors(n, false);

    // Points read in place are the samples' own storage, reserved as they
    // were read: only the rest of the samples is reserved for them here.
    double samplesBytes = 0.0;
    for (int k = 0; k < n; ++k) {
        const CurveInput in = d->input(k);
        samplesBytes += double(velorinPlotCurveSamples::bytes(in.size));
        if (in.points)
            samplesBytes -= double(in.size) * sizeof(QPointF);
    }
    if (!d->reserve(samplesBytes, "samples"))
        return;

    // Curve by curve, each planned here in slices of samples and drawn on the
    // GUI thread in a call of its own: a stop request ends the run between
    // slices, and the GUI thread handles events (a click on Cancel) between
    // curves.
    for (int k = 0; k < n; ++k) {
        const CurveInput in = d->input(k);
        CurvePlan plan;
        QVector<QPointF> points;
        // The extremes of the samples kept, and their count.
        SliceExtremes keptRange;
        const ReadCurve *const read = in.points ? &d->readCurves.at(k) : nullptr;
        if (read) {
            points.swap(d->readCurves[k].points);
        } else {
            // Their storage first touched a piece at a time, its pages mapped
            // on the computation threads side by side, a stop request seen
            // between pieces: its page faults cost tens of milliseconds on a
            // long curve.
            const int pointsPerTouch = 1 << 20;
            points.reserve(in.size);
            jnxComposerHugePages::advise(points.constData(), qint64(in.size) * qint64(sizeof(QPointF)));
            while (points.size() < in.size) {
                if (stopRequested())
                    return;
                const int size = std::min(in.size, points.size() + pointsPerTouch);
                jnxComposerHugePages::touch(points.constData() + points.size(),
                                            qint64(size - points.size()) * qint64(sizeof(QPointF)));
                points.resize(size);
            }
        }
        if (read && read->range.kept == in.size && read->range.within(xmin, xmax, ymin, ymax)) {
            // Points read, all finite and within the bounds, are kept as they are.
            keptRange = read->range;
        } else {
            // The samples within the bounds, slices of them side by side:
            // each slice keeps its own where it starts, then they close up
            // in order (the extremes too). Points read are kept in place: a
            // sample is never written past the one read.
            const int slices = (in.size + samplesPerSlice - 1) / samplesPerSlice;
            QPointF *const kept = points.data();
            std::vector<SliceExtremes> extremes(static_cast<size_t>(slices));
            std::atomic<bool> stopped{false};
            jnxBackgroundRun::forEach(slices, [&](int s) {
                if (stopped || stopRequested()) {
                    stopped = true;
                    return;
                }
                // Made here, stored once: the slices' entries share cache lines.
                SliceExtremes slice;
                const int from = s * samplesPerSlice;
                for (int j = from; j < std::min(from + samplesPerSlice, in.size); ++j) {
                    const double xj = in.xAt(j), yj = in.yAt(j);
                    if (!std::isfinite(xj) || !std::isfinite(yj) || xj < xmin || xj > xmax || yj < ymin
                        || yj > ymax)
                        continue;
                    kept[from + slice.kept++] = QPointF(xj, yj);
                    slice.widen(xj, yj);
                }
                extremes[size_t(s)] = slice;
            });
            if (stopped)
                return;
            for (int s = 0; s < slices; ++s) {
                const SliceExtremes &slice = extremes[size_t(s)];
                if (keptRange.kept != s * samplesPerSlice)
                    std::copy(kept + s * samplesPerSlice, kept + s * samplesPerSlice + slice.kept,
                              kept + keptRange.kept);
                keptRange.join(slice);
            }
            points.resize(keptRange.kept);
        }
        double kxmin = keptRange.xmin, kxmax = keptRange.xmax, kymin = keptRange.ymin, kymax = keptRange.ymax;
        if (points.isEmpty()) {
            kxmin = xmin;
            kxmax = xmax;
            kymin = kymax = 0.0;
        }
        plan.xmin = kxmin;
        plan.xmax = kxmax;
        plan.ymin = kymin;
        plan.ymax = kymax;
        plan.title = titles ? unquoted(titles->at(k)) : QStringLiteral("Curve") + QString::number(k + 1);
        plan.color = QColor(colors.at(k));
        plan.samples = velorinPlotCurveSamples(points);
        if (!velorinComposerNodePlotSupport::onGuiThread(*this, [this, k, &plan] { d->draw(k, plan); }))
            return;
    }
    d->emitter.setData(&d->curves);
}

bool velorinComposerNodePlotCurves::open(const QString &text)
{
    return velorinComposerNodePlotSupport::namesFile(text) ? readFile(text) : readContent(text);
}

bool velorinComposerNodePlotCurves::readFile(const QString &fileName)
{
    using S = velorinComposerNodePlotSupport;
    jnxLineReader in;
    QString line;
    auto next = [this, &in, &line] { return S::readLine(in, line, *this, "Curves"); };
    // The first fields of line, at most limit of them.
    QVarLengthArray<QStringRef, 8> row;
    auto split = [&line, &row](int limit) {
        row.clear();
        int at = 0;
        for (QStringRef field; row.size() < limit && !(field = S::nextField(QStringRef(&line), at)).isNull();)
            row.append(field);
    };
    if (!in.open(fileName))
        return S::refuse(in, "Curves");
    if (!next())
        return false;
    for (;;) {
        if (in.atEnd() || !next())
            return false;
        split(std::numeric_limits<int>::max());
        const int k = row.size() - 1;
        if (k < 1)
            return false;
        QVector<double> x;
        QVector<QVector<double> > ys(k);
        for (;;) {
            if (row.size() < k + 1) {
                velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning, malformed);
                return false;
            }
            if (x.size() % rowsPerReservation == 0
                && !d->reserve(double(rowsPerReservation) * (k + 1) * sizeof(double), "vectors read"))
                return false;
            x.append(S::toDouble(row.at(0)));
            for (int c = 0; c < k; ++c)
                ys[c].append(S::toDouble(row.at(c + 1)));
            if (in.atEnd())
                break;
            if (!next())
                return false;
            split(k + 1);
            if (row.isEmpty())
                break;
        }
        for (int c = 0; c < k; ++c) {
            d->xVectors.append(x);
            d->yVectors.append(ys.at(c));
        }
        if (in.atEnd())
            return true;
        if (!next())
            return false;
    }
}

bool velorinComposerNodePlotCurves::readContent(const QString &content)
{
    return readContent(content.toUtf8());
}

bool velorinComposerNodePlotCurves::readContent(const QByteArray &content)
{
    ContentLines lines(content);
    if (!lines.next())
        return false;
    // Logs the line that could not be read and why (the value in it that could not be read).
    auto refuse = [&lines](const QString &why) {
        if (jnxLogger::instance()->level() <= velorinComposerNodeCommon::Warning)
            jnxLogEngine(velorinComposerNodeCommon::Warning).stream().noquote().nospace()
                << malformed << " Line " << lines.number << " of the curves, "
                << jnxQuoted(lines.line.toString().trimmed()) << ": " << why;
        return false;
    };
    // Whether the content is ASCII, found when first asked; the UTF-16 units
    // of its characters from byte at on.
    int ascii = -1;
    const auto unitsAfter = [&content, &ascii](int at) {
        const char *const end = content.constEnd();
        if (ascii < 0)
            ascii = std::all_of(content.constBegin(), end, [](char c) { return uchar(c) < 0x80; }) ? 1 : 0;
        return ascii ? qint64(content.size() - at) : utf16Units(content.constData() + at, end);
    };
    QList<ReadCurve> curves;
    do {
        bool counted = false;
        const QString countText = lines.line.toString().trimmed();
        const long long count = countText.toLongLong(&counted);
        if (!counted || count < 0)
            return refuse(jnxQuoted(countText) + QStringLiteral(" is no sample count."));
        // A point takes a line of three characters at least ("x y"),
        // counted in UTF-16 units: a character of one to three bytes takes
        // one, of four two.
        const qint64 restBytes = content.size() - lines.at;
        if (count > (restBytes / 3 + 1) / 4 && count > (unitsAfter(lines.at) + 1) / 4)
            return refuse(QStringLiteral("%1 samples announced, more than the lines that follow hold.").arg(count));
        if (!d->reserve(double(sizeof(QPointF)) * count, "vectors read"))
            return false;
        QVector<QPointF> points = jnxComposerHugePages::vector<QPointF>(static_cast<int>(count));
        // The lines of the samples, found by the walk (on this thread) and
        // handed out in chunks, converted side by side as they come; each
        // chunk starts where the lines stand before its first. A chunk ends
        // early where the lines do.
        const int chunkCount = int((count + samplesPerChunk - 1) / samplesPerChunk);
        std::vector<ContentLines> chunks(size_t(chunkCount), lines);
        int found = 0;
        QMutex walkMutex;
        QWaitCondition walkedOn;
        int handedOut = 0;
        bool walked = false;
        const auto walk = [&] {
            // The helpers wait for what the walk finds: they are let go
            // however it ends.
            const auto release = qScopeGuard([&] {
                QMutexLocker locker(&walkMutex);
                walked = true;
                walkedOn.wakeAll();
            });
            while (found < points.size()) {
                chunks[size_t(found / samplesPerChunk)] = lines;
                {
                    QMutexLocker locker(&walkMutex);
                    handedOut = found / samplesPerChunk + 1;
                    walkedOn.wakeAll();
                }
                const int wanted = std::min(samplesPerChunk, points.size() - found);
                const int passed = lines.skip(wanted);
                found += passed;
                if (passed < wanted)
                    break;
            }
        };
        QPointF *const read = points.data();
        // The extremes of each chunk's samples, and how many are finite.
        std::vector<SliceExtremes> extremes(static_cast<size_t>(chunkCount));
        // The first sample that could not be read, where it stands and why.
        std::atomic<int> firstFailed{std::numeric_limits<int>::max()};
        QMutex failureMutex;
        ContentLines failedAt(content);
        QString failure;
        std::atomic<bool> stopped{false};
        const auto convert = [&](int c) {
            {
                QMutexLocker locker(&walkMutex);
                while (handedOut <= c && !walked)
                    walkedOn.wait(&walkMutex);
                if (handedOut <= c)
                    return;
            }
            const int from = c * samplesPerChunk;
            const int to = int(std::min<long long>(from + samplesPerChunk, count));
            if (from > firstFailed || stopped)
                return;
            if (stopRequested()) {
                stopped = true;
                return;
            }
            ContentLines chunk = chunks.at(size_t(c));
            const auto fail = [&](int j, const QString &why) {
                QMutexLocker locker(&failureMutex);
                if (j < firstFailed) {
                    firstFailed = j;
                    failedAt = chunk;
                    failure = why;
                }
            };
            // Made here, stored once: the chunks' entries share cache lines.
            SliceExtremes slice;
            for (int j = from; j < to; ++j) {
                QPointF &sample = read[j];
                if (!chunk.nextSample(sample.rx(), sample.ry())) {
                    if (!chunk.next())
                        break;
                    int at = 0;
                    const Span fieldX = chunk.nextField(at);
                    const Span fieldY = chunk.nextField(at);
                    if (!fieldY.data)
                        return fail(j, QStringLiteral("no sample \"x y\"."));
                    const bool numberX = jnxNumberText::toDouble(fieldX.data, fieldX.data + fieldX.size, sample.rx());
                    const bool numberY = jnxNumberText::toDouble(fieldY.data, fieldY.data + fieldY.size, sample.ry());
                    if (!numberX || !numberY)
                        return fail(j, jnxQuoted((numberX ? fieldY : fieldX).toString())
                                           + QStringLiteral(" is no number."));
                }
                slice.widen(sample.x(), sample.y());
                slice.kept += std::isfinite(sample.x()) && std::isfinite(sample.y());
            }
            extremes[size_t(c)] = slice;
        };
        jnxBackgroundRun::forEach(chunkCount, convert, walk);
        if (stopped)
            return false;
        if (firstFailed < found) {
            lines = failedAt;
            return refuse(failure);
        }
        if (found < points.size())
            return refuse(QStringLiteral("%1 samples announced, %2 lines follow.").arg(count).arg(found));
        ReadCurve curve;
        curve.points = points;
        for (const SliceExtremes &chunk : extremes)
            curve.range.join(chunk);
        curves.append(curve);
    } while (lines.next());
    d->readCurves.append(curves);
    return true;
}
