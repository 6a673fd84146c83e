/*
 * Loads a chart view from the node's input ports and passes it downstream. The constructor
 * registers the ports, and onRun() does the work in one pass: it checks that there are values,
 * obtains the view, clears it, applies title, names, colours and data, asks for a redraw and emits
 * the view. Title, names and colours are optional, while values come as numbers or as text.
 */
#include "velorinComposerNodeChartView.h"
#include "velorinComposerNodeCommon.h"
#include "velorinComposerNodePlotSupport.h"

#include <velorinChartView.h>

class velorinComposerNodeChartViewPrivate
{
public:
    velorinChartView *view = nullptr;
    jnxComposerTransmitterReceiver<QString> title;
    jnxComposerTransmitterReceiver<QStringList> names;
    jnxComposerTransmitterReceiver<QStringList> colors;
    jnxComposerTransmitterReceiver<QVector<double> > values;
    jnxComposerTransmitterReceiver<QStringList> stringValues;
    jnxComposerTransmitterReceiver<QString> viewName;
    jnxComposerTransmitterEmitter<jnxAbstractView> emitter;
};

velorinComposerNodeChartView::velorinComposerNodeChartView() : d(new velorinComposerNodeChartViewPrivate)
{
    // The order of the inputs has to match the label list in inputLabelHint(), which names them by
    // position.
    velorinComposerNodeCommon::attach(
        this, {&d->title, &d->names, &d->colors, &d->values, &d->stringValues, &d->viewName}, {}, {&d->emitter});
}

velorinComposerNodeChartView::~velorinComposerNodeChartView()
{
    // Frees the ports only: the view is not deleted with the node.
    delete d;
}

QString velorinComposerNodeChartView::type() const
{
    return QStringLiteral("velorinChartView");
}

QString velorinComposerNodeChartView::titleHint() const
{
    return QStringLiteral("Chart view");
}

QString velorinComposerNodeChartView::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port, {"Title", "Titles list", "Colors list", "Values", "String values", "Object view name"},
        jnxComposerNodeLeafView::inputLabelHint(port));
}

QString velorinComposerNodeChartView::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"View"}, jnxComposerNodeLeafView::outputLabelHint(port));
}

bool velorinComposerNodeChartView::isAbstractView() const
{
    return true;
}

QString velorinComposerNodeChartView::abstractViewType() const
{
    return QStringLiteral("velorinChartView");
}

void velorinComposerNodeChartView::onRun()
{
    using C = velorinComposerNodeCommon;
    using S = velorinComposerNodePlotSupport;
    // One of the two value ports is enough. This test precedes clear(), so a run without values
    // leaves the chart as it was.
    if (d->values.isEmpty() && d->stringValues.isEmpty())
        return C::log(C::Warning, "no values of file specified in ChartView node!");
    velorinChartView *view = S::target(this, d->view, d->viewName);
    if (!view)
        return C::log(C::Warning, "no implementation specified in ChartView node!");
    view->clear();
    if (!d->title.isEmpty())
        view->setTitle(S::text(d->title));
    // A port can be non-empty and still give a null pointer, so both cases are tested before the
    // list is dereferenced; the colours below follow the same pattern.
    if (const QStringList *names = d->names.isEmpty() ? nullptr : d->names.readOnlyData())
        view->setNames(*names);
    if (const QStringList *colors = d->colors.isEmpty() ? nullptr : d->colors.readOnlyData())
        view->setColors(*colors);
    // Text takes precedence over numbers. If the text port is not empty but gives null, the
    // numeric values are not used instead, and the view stays without data after the clear().
    if (!d->stringValues.isEmpty()) {
        if (const QStringList *values = d->stringValues.readOnlyData())
            view->setData(*values);
    } else if (const QVector<double> *values = d->values.readOnlyData()) {
        view->setData(*values);
    }
    view->update();
    d->emitter.setData(view);
}
