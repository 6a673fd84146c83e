#include "velorinComposerNodePlot3DIsolines.h"
#include "velorinComposerNodeCommon.h"

#include <velorinPlot3DView.h>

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
    QVectorDoubleList *xLines = nullptr;
    QVectorDoubleList *yLines = nullptr;
    QStringList *legends = nullptr;
};

velorinComposerNodePlot3DIsolines::velorinComposerNodePlot3DIsolines() : d(new velorinComposerNodePlot3DIsolinesPrivate)
{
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
    const int a = int(C::value(d->xIndex, 0LL));
    const int b = int(C::value(d->yIndex, 1LL));
    if (d->levels.isEmpty())
        return C::log(C::Warning, "no z values specified in Surface Plot Isolines node!");
    auto *surface = qobject_cast<const velorinPlot3DView *>(d->view.readOnlyData());
    const jnxContainerVector<double> *levels = d->levels.readOnlyData();
    if (!surface || !surface->dataX() || !levels)
        return C::log(C::Warning, "no surface or no z values in Surface Plot Isolines node!");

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
    d->xLines->clear();
    d->yLines->clear();
    d->legends->clear();
    const QString prefix = c == 0 ? QStringLiteral("Emission = ")
                                  : c == 1 ? QStringLiteral("Spot = ") : QStringLiteral("Value function = ");
    for (long long i = 0; i < levels->count(); ++i) {
        const double level = levels->at(i);
        QVectorDoubleList xs, ys;
        surface->isolines(a, b, level, xs, ys);
        for (int j = 0; j < xs.size(); ++j) {
            d->xLines->append(xs.at(j));
            d->yLines->append(ys.at(j));
            d->legends->append(prefix + QString::number(level, 'g', 6));
        }
    }
    d->xEmitter.setData(d->xLines);
    d->yEmitter.setData(d->yLines);
    d->legendsEmitter.setData(d->legends);
}
