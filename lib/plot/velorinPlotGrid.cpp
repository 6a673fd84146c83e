#include "velorinPlotGrid.h"

#include <QColor>
#include <QGridLayout>
#include <QList>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

class velorinPlotGridPrivate
{
public:
    QList<QWidget *> widgets;
    QGridLayout *layout = nullptr;
    QWidget *viewport = nullptr;
    int columns = 1;
    QColor backgroundColor = Qt::white;
    QColor foregroundColor = Qt::black;
};

velorinPlotGrid::velorinPlotGrid(const int &columns, QWidget *parent) : velorinPlotGrid(columns, true, parent) {}

velorinPlotGrid::velorinPlotGrid(const int &columns, bool scrollable, QWidget *parent)
    : QFrame(parent), d(new velorinPlotGridPrivate)
{
    d->columns = columns;

    d->layout = new QGridLayout;
    d->layout->setSpacing(0);
    d->layout->setContentsMargins(0, 0, 0, 0);

    d->viewport = new QWidget;
    d->viewport->setLayout(d->layout);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    if (scrollable) {
        auto *scrollArea = new QScrollArea;
        scrollArea->setFrameShape(QFrame::NoFrame);
        scrollArea->setContentsMargins(0, 0, 0, 0);
        scrollArea->setAttribute(Qt::WA_MacShowFocusRect, false);
        scrollArea->setWidget(d->viewport);
        scrollArea->setWidgetResizable(true);
        mainLayout->addWidget(scrollArea);
    } else {
        mainLayout->addWidget(d->viewport);
    }

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

velorinPlotGrid::~velorinPlotGrid()
{
    delete d;
}

void velorinPlotGrid::addWidget(QWidget *widget)
{
    if (!widget)
        return;
    d->widgets << widget;
    placeWidgets();
}

void velorinPlotGrid::removeWidget(QWidget *widget)
{
    clear();
    if (d->widgets.removeOne(widget))
        delete widget;
    placeWidgets();
}

void velorinPlotGrid::removeAllWidgets()
{
    const QList<QWidget *> widgets = d->widgets;
    for (QWidget *widget : widgets)
        removeWidget(widget);
}

void velorinPlotGrid::clear()
{
    for (QWidget *widget : qAsConst(d->widgets))
        d->layout->removeWidget(widget);
}

void velorinPlotGrid::placeWidgets()
{
    // Fewer than one column would divide by zero: place in one column then.
    const int columns = std::max(1, d->columns);
    const int count = d->widgets.size();
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const int columnSpan = (i == count - 1) ? columns - column : 1;
        d->layout->addWidget(d->widgets.at(i), row, column, 1, columnSpan);
    }
}

int velorinPlotGrid::numberOfWidgets() const
{
    return d->widgets.size();
}

QWidget *velorinPlotGrid::widget(int i) const
{
    QLayoutItem *item = d->layout->itemAt(i);
    return item ? item->widget() : nullptr;
}

QWidget *velorinPlotGrid::viewport() const
{
    return d->viewport;
}

void velorinPlotGrid::update()
{
    // Visible as far as the grid decides: not hidden relative to the viewport,
    // so the rule also holds before the window is first shown.
    const auto visibleCount = std::count_if(d->widgets.cbegin(), d->widgets.cend(),
                                            [this](QWidget *widget) { return widget->isVisibleTo(d->viewport); });
    const int stretch = visibleCount > 1 ? 1 : 0;
    for (int row = 0; row < d->layout->rowCount(); ++row)
        d->layout->setRowStretch(row, stretch);
}

void velorinPlotGrid::setBackgroundColor(const QColor &color)
{
    d->backgroundColor = color;
    updateStyleSheet();
}

void velorinPlotGrid::setForegroundColor(const QColor &color)
{
    d->foregroundColor = color;
    updateStyleSheet();
}

void velorinPlotGrid::updateStyleSheet()
{
    setStyleSheet("background: " + d->backgroundColor.name() + "; color: " + d->foregroundColor.name() + ";");
}

void velorinPlotGrid::setNumberOfColumns(const int &columns)
{
    d->columns = columns;
    clear();
    placeWidgets();
}
