#include "velorinPlotGrid.h"

#include <QColor>
#include <QGridLayout>
#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

class velorinPlotGridPrivate
{
public:
    // Number of columns, never below one: placement divides by it.
    int columnCount() const { return std::max(1, columns); }
    // The column span of widget i of count: the last one spans to the end of its row.
    int columnSpan(int i, int count) const
    {
        const int c = columnCount();
        return i == count - 1 ? c - i % c : 1;
    }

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
    const int before = d->widgets.size();
    d->widgets << widget;
    // The widgets placed already keep their cells: only the one that was
    // last may span less, and the new one takes the next cell. Rows of a
    // form added one by one thus cost the same however many came before.
    QLayoutItem *last = before > 0 && d->layout->count() == before ? d->layout->itemAt(before - 1) : nullptr;
    if (before > 0 && (!last || last->widget() != d->widgets.at(before - 1))) {
        placeWidgets();
        return;
    }
    const int columns = d->columnCount();
    if (last && d->columnSpan(before - 1, before) != 1)
        d->layout->addItem(d->layout->takeAt(before - 1), (before - 1) / columns, (before - 1) % columns, 1, 1);
    d->layout->addWidget(widget, before / columns, before % columns, 1, d->columnSpan(before, before + 1));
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
    // Taken from the end: each take costs the same, where removing a
    // widget by name searches the layout.
    while (d->layout->count() > 0)
        delete d->layout->takeAt(d->layout->count() - 1);
    d->layout->invalidate();
}

void velorinPlotGrid::placeWidgets()
{
    // The layout's items are taken out and put back at their cells, each
    // once: adding a widget the layout holds already would search the
    // layout for it and queue one more show of it.
    QHash<QWidget *, QLayoutItem *> placed;
    while (d->layout->count() > 0) {
        QLayoutItem *item = d->layout->takeAt(d->layout->count() - 1);
        if (item->widget() && !placed.contains(item->widget()))
            placed.insert(item->widget(), item);
        else
            delete item;
    }
    const int columns = d->columnCount();
    const int count = d->widgets.size();
    for (int i = 0; i < count; ++i) {
        QWidget *widget = d->widgets.at(i);
        const int row = i / columns;
        const int column = i % columns;
        if (QLayoutItem *item = placed.take(widget))
            d->layout->addItem(item, row, column, 1, d->columnSpan(i, count));
        else
            d->layout->addWidget(widget, row, column, 1, d->columnSpan(i, count));
    }
    qDeleteAll(placed);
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
