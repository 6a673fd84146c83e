#include "velorinFormSplitter.h"

#include "velorinScrollArea.h"

#include <QEvent>

#include <algorithm>

velorinFormSplitter::velorinFormSplitter(velorinScrollArea *form, QWidget *view, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    addWidget(form);
    addWidget(view);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setChildrenCollapsible(false);
}

velorinFormSplitter::~velorinFormSplitter() = default;

bool velorinFormSplitter::event(QEvent *event)
{
    const bool handled = QSplitter::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fit();
    return handled;
}

void velorinFormSplitter::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    fit();
}

void velorinFormSplitter::fit()
{
    QWidget *form = widget(0);
    QWidget *view = widget(1);
    const int total = width() - handleWidth();
    if (!form || !view || total <= 0 || !form->isVisible())
        return;
    // The results keep three fifths of the width at least: the form fills it
    // with columns as far as they go, else it scrolls.
    const int least = form->minimumSizeHint().width();
    const int most = std::max(least, total - std::max(view->minimumSizeHint().width(), total * 3 / 5));
    const int formWidth = std::clamp(form->sizeHint().width(), least, most);
    const QList<int> wanted = {formWidth, total - formWidth};
    if (sizes() != wanted)
        setSizes(wanted);
}
