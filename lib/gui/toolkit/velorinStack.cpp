/*
 * Forwards page handling to a QStackedWidget inside a scroll area that fills the frame. Page
 * indexes are those of the QStackedWidget. The widgets are owned through Qt's parent chain, so the
 * destructor frees just the private struct, and pages still in the stack are destroyed with it.
 */
#include "velorinStack.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

class velorinStackPrivate
{
public:
    QStackedWidget *pages = nullptr;
};

velorinStack::velorinStack(QWidget *parent) : QFrame(parent), d(new velorinStackPrivate)
{
    d->pages = new QStackedWidget;

    auto *scrollArea = new QScrollArea;
    scrollArea->setAttribute(Qt::WA_MacShowFocusRect, false);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setContentsMargins(0, 0, 0, 0);
    scrollArea->setWidget(d->pages);
    scrollArea->setWidgetResizable(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scrollArea);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

velorinStack::~velorinStack()
{
    delete d;
    d = nullptr;
}

int velorinStack::addWidget(QWidget *widget)
{
    // Returns the page's index; the first page added to an empty stack becomes the current one.
    return d->pages->addWidget(widget);
}

void velorinStack::removeWidget(QWidget *widget)
{
    // QStackedWidget leaves a removed page parented to it: hand it back unparented.
    if (d->pages->indexOf(widget) < 0)
        return;
    d->pages->removeWidget(widget);
    widget->setParent(nullptr);
}

void velorinStack::removeWidgets()
{
    // Taking a page out moves the later ones down, so page 0 is taken until none is left; an index
    // counting up would skip pages.
    while (d->pages->count() > 0)
        removeWidget(d->pages->widget(0));
}

QWidget *velorinStack::widget(int index) const
{
    return d->pages->widget(index);
}

int velorinStack::count() const
{
    return d->pages->count();
}

QWidget *velorinStack::currentWidget() const
{
    return d->pages->currentWidget();
}

int velorinStack::currentIndex() const
{
    // -1 while the stack has no pages.
    return d->pages->currentIndex();
}

void velorinStack::setCurrentIndex(int index)
{
    d->pages->setCurrentIndex(index);
}

void velorinStack::setCurrentWidget(QWidget *widget)
{
    d->pages->setCurrentWidget(widget);
}

void velorinStack::setWidth(int width)
{
    // Sets least and greatest width alike, so the surrounding layout has to follow each step of an
    // animation.
    setFixedWidth(width);
}
