/*
 * Chooses the settings form that fits a view and shows it in a stack that slides open beside a
 * narrow side pane. A registry shared by all panes leads from the view's class to a form class and
 * from there to a create function, which registerInspector() can replace. updateView() deletes the
 * old form, builds the new one and notes the width it wants; onShowSettings() later animates the
 * stack to that width or back to 0. The side pane's other requests are passed on as signals.
 */
#include "velorinViewSettings.h"

#include "velorinAbstractViewInspectorSettings.h"
#include "velorinChartView.h"
#include "velorinChartViewInspectorSettings.h"
#include "velorinMultipleViews.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewInspectorSettings.h"
#include "velorinPlotView.h"
#include "velorinPlotViewInspectorSettings.h"
#include "velorinStack.h"
#include "velorinViewSidePane.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPropertyAnimation>
#include <QVector>

namespace {
// Gives each form class a plain function of one common signature, so that its address can be
// stored in the registry.
template <typename Form>
velorinAbstractViewInspectorSettings *createForm(QWidget *parent)
{
    return new Form(parent);
}

// A view class with a settings form and the class whose form it takes: a
// multiple view takes the chart form.
struct InspectorChoice
{
    const QMetaObject *viewClass;
    const QMetaObject *formClass;
};

// The view classes with a settings form, in the order they are tested, and
// the create functions by the class they are registered for, the program's
// own forms until replaced. Built on first use, so that registrations may come
// from static initializers.
struct InspectorRegistry
{
    static InspectorRegistry &instance()
    {
        static InspectorRegistry registry;
        return registry;
    }

    // The first match wins, and a derived class matches its base too: a more specific class must
    // stand before its base.
    const QVector<InspectorChoice> choices{
        {&velorinPlotView::staticMetaObject, &velorinPlotView::staticMetaObject},
        {&velorinPlot3DView::staticMetaObject, &velorinPlot3DView::staticMetaObject},
        {&velorinChartView::staticMetaObject, &velorinChartView::staticMetaObject},
        {&velorinMultipleViews::staticMetaObject, &velorinChartView::staticMetaObject},
    };
    // Keyed by the address of the meta object. Multiple views need no entry, since their choice
    // leads to the chart view's key.
    QHash<const QMetaObject *, velorinViewSettings::InspectorCreator> creators{
        {&velorinPlotView::staticMetaObject, &createForm<velorinPlotViewInspectorSettings>},
        {&velorinPlot3DView::staticMetaObject, &createForm<velorinPlot3DViewInspectorSettings>},
        {&velorinChartView::staticMetaObject, &createForm<velorinChartViewInspectorSettings>},
    };
};
} // namespace

class velorinViewSettingsPrivate
{
public:
    velorinStack *stack = nullptr;
    velorinAbstractViewInspectorSettings *inspector = nullptr;
    velorinViewSidePane *sidePane = nullptr;
    // The width of the opened stack, set by updateView() and read by onShowSettings().
    double inspectorWidth = 0.0;
};

velorinViewSettings::velorinViewSettings(QWidget *parent) : QFrame(parent), d(new velorinViewSettingsPrivate)
{
    d->sidePane = new velorinViewSidePane(this);
    d->stack = new velorinStack(this);
    d->stack->setFixedWidth(0);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->stack);
    layout->addWidget(d->sidePane);

    connect(d->sidePane, &velorinViewSidePane::showSettings, this, &velorinViewSettings::onShowSettings);
    connect(d->sidePane, &velorinViewSidePane::exportView, this, &velorinViewSettings::exportView);
    connect(d->sidePane, &velorinViewSidePane::switchFullScreen, this, &velorinViewSettings::switchFullScreen);

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

velorinViewSettings::~velorinViewSettings()
{
    delete d;
}

// Accepts the classes that stand as form class in the registry and returns false for others,
// velorinMultipleViews included. A creator set for the chart view therefore serves multiple views
// as well, and a null creator takes the form away from that class. Forms already built stay until
// their pane's next updateView().
bool velorinViewSettings::registerInspector(const QMetaObject &viewClass, InspectorCreator creator)
{
    InspectorRegistry &registry = InspectorRegistry::instance();
    for (const InspectorChoice &choice : registry.choices) {
        if (choice.formClass != &viewClass)
            continue;
        if (creator)
            registry.creators.insert(&viewClass, creator);
        else
            registry.creators.remove(&viewClass);
        return true;
    }
    return false;
}

void velorinViewSettings::updateView(jnxAbstractView *view)
{
    // Set before the early returns, so a view without a form opens to a strip of 10.
    d->inspectorWidth = 10.0;
    delete d->inspector;
    // The returns below may leave no new form, and the next call would then delete the old one
    // twice.
    d->inspector = nullptr;
    if (!view)
        return;

    const InspectorRegistry &registry = InspectorRegistry::instance();
    for (const InspectorChoice &choice : registry.choices) {
        if (!choice.viewClass->cast(view))
            continue;
        // A class whose creator was removed yields a null function pointer here and ends without a
        // form; the search still stops at this match.
        if (InspectorCreator creator = registry.creators.value(choice.formClass))
            d->inspector = creator(this);
        break;
    }
    if (!d->inspector)
        return;

    // The form gets its view before its size hint is taken, so the width below is that of the form
    // with the view set.
    d->inspector->setView(view);
    d->stack->addWidget(d->inspector);
    d->stack->setCurrentWidget(d->inspector);
    // A form that hints a width of 240 opens to 250.
    d->inspectorWidth = 10.0 + d->inspector->sizeHint().width();
}

velorinAbstractViewInspectorSettings *velorinViewSettings::currentViewInspector() const
{
    // Null when the stack shows no form, so callers have to test the result.
    return qobject_cast<velorinAbstractViewInspectorSettings *>(d->stack->currentWidget());
}

bool velorinViewSettings::fullScreenState() const
{
    return d->sidePane->fullScreenState();
}

QSize velorinViewSettings::sizeHint() const
{
    // The size the side pane has now, not what it needs; code that wants the needed height takes
    // minimumSizeHint() instead.
    return d->sidePane->size();
}

QSize velorinViewSettings::minimumSizeHint() const
{
    // The height comes from the side pane alone, so a tall form does not force up the height of
    // the cell.
    return QSize(QFrame::minimumSizeHint().width(), d->sidePane->minimumSizeHint().height());
}

void velorinViewSettings::onShowSettings(bool show)
{
    // The animation writes the property by name, and QWidget's own width is read-only: the stack
    // class has to offer a writable one.
    auto *animation = new QPropertyAnimation(d->stack, "width");
    animation->setDuration(1000);
    animation->setStartValue(0);
    animation->setEndValue(d->inspectorWidth);
    animation->setEasingCurve(show ? QEasingCurve::OutQuad : QEasingCurve::Linear);
    // Start and end are the same both ways and the direction decides: with 250 the stack goes from
    // 0 to 250 when shown and from 250 to 0 when hidden, in one second.
    animation->setDirection(show ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    // The animation has no parent and frees itself once it stops.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
