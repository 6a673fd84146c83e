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
    // The results keep three fifths of the width at least: the form takes
    // its columns where they all fit in the rest, else one column that scrolls.
    const int least = form->minimumSizeHint().width();
    const int most = total - std::max(view->minimumSizeHint().width(), total * 3 / 5);
    const int preferred = form->sizeHint().width();
    const int formWidth = preferred <= most ? std::max(least, preferred) : least;
    const QList<int> wanted = {formWidth, total - formWidth};
    if (sizes() != wanted)
        setSizes(wanted);
}
