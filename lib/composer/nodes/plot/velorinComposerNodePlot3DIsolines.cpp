/*
 * Cuts a 3-D surface at a list of levels and emits the resulting lines as three parallel lists: x
 * vectors, y vectors and legends. The two index inputs choose the plane of the lines, and run()
 * derives from them the remaining axis, along which the levels are measured. It asks the surface
 * for the lines of each level and gathers them in lists that the node owns and reuses. When no
 * level meets the surface, coordinateRange() supplies the range for a warning and nothing is
 * emitted in that run.
 */
#include "velorinComposerNodePlot3DIsolines.h"
#include "velorinComposerNodeCommon.h"

#include <velorinPlot3DView.h>

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// The least and greatest finite values of the surface's coordinate (0 = x,
// 1 = y, 2 = z over its nodes); false when it has none.
bool coordinateRange(const velorinPlot3DView &surface, int coordinate, double &low, double &high)
{
    const jnxContainerVector<double> *values =
        coordinate == 0 ? surface.dataX() : coordinate == 1 ? surface.dataY() : surface.dataZ();
    // run() checks only dataX() for null, so a missing y or z vector is caught here.
    if (!values)
        return false;
    long long count = values->count();
    // Caps the scan at one z value per node: with 3 by 4 points and 20 stored values, only the
    // first 12 are looked at.
    if (coordinate == 2)
        count = std::min(count, surface.numberOfPointsX() * surface.numberOfPointsY());
    // Starting with the bounds inverted makes the final comparison detect an empty result. NaN, 3
    // and -1 give low -1 and high 3, whereas NaN alone leaves low above high and returns false.
    low = std::numeric_limits<double>::infinity();
    high = -low;
    for (long long i = 0; i < count; ++i) {
        const double value = values->at(i);
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    return low <= high;
}

} // namespace

class velorinComposerNodePlot3DIsolinesPrivate
{
public:
    jnxComposerTransmitterReceiver<jnxAbstractView> view;
    jnxComposerTransmitterReceiver<long long> xIndex;
    jnxComposerTransmitterReceiver<long long> yIndex;
    jnxComposerTransmitterReceiverVector<double> levels;
    jnxComposerTransmitterEmitter<QVectorDoubleList> xEmitter;
    jnxComposerTransmitterEmitter<QVectorDoubleList> yEmitter;
    jnxComposerTransmitterEmitter<QStringList> legendsEmitter;
    // Owned by this node and allocated together in run(), so a null xLines means that all three
    // are null; the destructor relies on this.
    QVectorDoubleList *xLines = nullptr;
    QVectorDoubleList *yLines = nullptr;
    QStringList *legends = nullptr;
};

velorinComposerNodePlot3DIsolines::velorinComposerNodePlot3DIsolines() : d(new velorinComposerNodePlot3DIsolinesPrivate)
{
    // The three emitters follow the order of the labels in outputLabelHint().
    velorinComposerNodeCommon::attach(this, {&d->view, &d->xIndex, &d->yIndex, &d->levels}, {&d->view, &d->levels},
                                      {&d->xEmitter, &d->yEmitter, &d->legendsEmitter});
}

velorinComposerNodePlot3DIsolines::~velorinComposerNodePlot3DIsolines()
{
    if (d->xLines) {
        delete d->xLines;
        delete d->yLines;
        delete d->legends;
    }
    d->xLines = d->yLines = nullptr;
    d->legends = nullptr;
    delete d;
}

QString velorinComposerNodePlot3DIsolines::type() const
{
    return QStringLiteral("velorinPlot3DIsolines");
}

QString velorinComposerNodePlot3DIsolines::titleHint() const
{
    return QStringLiteral("Surface Plot Isolines");
}

QString velorinComposerNodePlot3DIsolines::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Surface Plot View", "X Index", "Y Index", "Z Values"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodePlot3DIsolines::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"List of x vector", "List of y vector", "List of legends"},
                                            jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodePlot3DIsolines::run()
{
    using C = velorinComposerNodeCommon;
    if (d->view.isEmpty())
        return C::log(C::Warning, "no view specified in Surface Plot Isolines node!");
    // By default the lines lie in the plane of axes 0 and 1, so the levels are cuts along axis 2.
    const int a = int(C::value(d->xIndex, 0LL));
    const int b = int(C::value(d->yIndex, 1LL));
    if (d->levels.isEmpty())
        return C::log(C::Warning, "no z values specified in Surface Plot Isolines node!");
    // The cast gives null for any other kind of view, which the test below rejects along with a
    // surface that has no data yet.
    auto *surface = qobject_cast<const velorinPlot3DView *>(d->view.readOnlyData());
    const jnxContainerVector<double> *levels = d->levels.readOnlyData();
    if (!surface || !surface->dataX() || !levels)
        return C::log(C::Warning, "no surface or no z values in Surface Plot Isolines node!");

    // Takes the first axis that is neither a nor b: a = 0 and b = 2 give c = 1, so the legends
    // read "Spot".
    int c = 0;
    for (int axis : {0, 1, 2}) {
        if (axis != a && axis != b) {
            c = axis;
            break;
        }
    }
    if (!d->xLines) {
        d->xLines = new QVectorDoubleList;
        d->yLines = new QVectorDoubleList;
        d->legends = new QStringList;
    }
    // The lists are reused, so without clearing them the lines of the previous run would stay in
    // front of the new ones.
    d->xLines->clear();
    d->yLines->clear();
    d->legends->clear();
    const QString name = c == 0   ? QStringLiteral("Emission")
                         : c == 1 ? QStringLiteral("Spot")
                                  : QStringLiteral("Value function");
    const QString prefix = name + QStringLiteral(" = ");
    for (long long i = 0; i < levels->count(); ++i) {
        const double level = levels->at(i);
        // Fresh for each level, so that lines of the previous level are not appended again.
        QVectorDoubleList xs, ys;
        surface->isolines(a, b, level, xs, ys);
        // One level can give several separate lines. Each adds an entry to all three lists, which
        // keeps them aligned by index: two lines at 0.5 along axis 2 add the legend "Value
        // function = 0.5" twice.
        for (int j = 0; j < xs.size(); ++j) {
            d->xLines->append(xs.at(j));
            d->yLines->append(ys.at(j));
            d->legends->append(prefix + QString::number(level, 'g', 6));
        }
    }
    // Values beyond the surface, or of another coordinate than meant, give
    // no line: say so and where lines lie, rather than pass on none.
    if (d->xLines->isEmpty() && levels->count() > 0) {
        QStringList values;
        for (long long i = 0; i < levels->count(); ++i)
            values << QString::number(levels->at(i), 'g', 6);
        // Left unset because coordinateRange() fills both before it returns true, and they are
        // read only in that case.
        double low, high;
        const QString range =
            coordinateRange(*surface, c, low, high)
                ? QStringLiteral("the surface's %1 ranges from %2 to %3")
                      .arg(name, QString::number(low, 'g', 6), QString::number(high, 'g', 6))
                : QStringLiteral("the surface holds no %1 value").arg(name);
        // Levels 5 and 7 on a surface whose z runs from 0 to 1 give "No isoline lies at Value
        // function = 5, 7: the surface's Value function ranges from 0 to 1."
        const QString message = QStringLiteral("No isoline lies at %1 = %2: %3.")
                                    .arg(name, values.join(QStringLiteral(", ")), range);
        return C::log(C::Warning, message.toUtf8().constData());
    }
    // An empty level vector also gets here: it skips the warning above and emits three empty
    // lists.
    d->xEmitter.setData(d->xLines);
    d->yEmitter.setData(d->yLines);
    d->legendsEmitter.setData(d->legends);
}
