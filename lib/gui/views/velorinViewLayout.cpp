/*
 * Puts a settings pane and the widget of one view side by side and keeps them tied to the same
 * view. setView() does the main work: it releases the former view, connects the export action,
 * lets the pane build the matching form and then adds the new widget. The widget remains the
 * view's property, so it is unparented whenever the cell gives it up. Full-screen requests of the
 * pane are passed on with the cell itself as sender.
 */
#include "velorinViewLayout.h"

#include "velorinAbstractViewInspectorSettings.h"
#include "velorinViewSettings.h"

#include "jnxAbstractView.h"

#include <QHBoxLayout>
#include <QPointer>

#include <algorithm>

class velorinViewLayoutPrivate
{
public:
    velorinViewSettings *settings = nullptr;
    // Becomes null if the view is deleted before the cell, which the methods below test for.
    QPointer<jnxAbstractView> view;
    QHBoxLayout *box = nullptr;
};

velorinViewLayout::velorinViewLayout(QWidget *parent) : QFrame(parent), d(new velorinViewLayoutPrivate)
{
    d->settings = new velorinViewSettings(this);
    d->box = new QHBoxLayout(this);
    d->box->setContentsMargins(0, 0, 0, 0);
    d->box->setSpacing(0);
    d->box->addWidget(d->settings);
    connect(d->settings, &velorinViewSettings::switchFullScreen, this, &velorinViewLayout::onSwitchFullScreen);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setObjectName("frameViewLayout");
}

velorinViewLayout::~velorinViewLayout()
{
    // The view deletes its widget: a cell going first must not delete it too.
    if (d->view) {
        if (QWidget *widget = d->view->widget())
            widget->setParent(nullptr);
    }
    delete d;
}

void velorinViewLayout::setView(jnxAbstractView *view)
{
    if (d->view) {
        // Otherwise an export asked for in the pane would still reach the former view as well.
        disconnect(d->settings, &velorinViewSettings::exportView, d->view, nullptr);
        if (QWidget *widget = d->view->widget()) {
            d->box->removeWidget(widget);
            widget->setParent(nullptr);
        }
    }
    d->view = view;
    // The slot is looked up by name because a view may lack it; such a view is left unconnected
    // and Qt prints no warning about a missing slot.
    if (view && view->metaObject()->indexOfSlot("onExport()") >= 0)
        connect(d->settings, SIGNAL(exportView()), view, SLOT(onExport()));
    // Called for null too, so that the pane drops the form of the former view.
    d->settings->updateView(view);
    if (view && view->widget())
        d->box->addWidget(view->widget());
}

jnxAbstractView *velorinViewLayout::view() const
{
    return d->view;
}

void velorinViewLayout::updateView()
{
    if (velorinAbstractViewInspectorSettings *inspector = d->settings->currentViewInspector())
        inspector->update();
}

void velorinViewLayout::showSettings(bool show)
{
    d->settings->setVisible(show);
}

bool velorinViewLayout::fullScreenState() const
{
    return d->settings->fullScreenState();
}

QSize velorinViewLayout::sizeHint() const
{
    QSize hint = QFrame::sizeHint();
    QWidget *shown = d->view ? d->view->widget() : nullptr;
    // A widget that currently sits under another parent takes no room here and must not set the
    // height.
    if (!shown || shown->parentWidget() != this)
        return hint;
    // The frame's border and padding around the row of pane and view.
    const int frame = hint.height() - d->box->sizeHint().height();
    // With a frame hint of 212 and a row hint of 200 the border takes 12. If the view asks for 150
    // and the pane needs 180, the height becomes 12 + 180 = 192.
    hint.setHeight(frame + std::max(shown->sizeHint().height(), d->settings->minimumSizeHint().height()));
    return hint;
}

void velorinViewLayout::onSwitchFullScreen(bool full)
{
    emit switchFullScreen(this, full);
}
