/*
 * Arranges items in columns, computed afresh from their size hints at each request; only the item
 * list is stored. One greedy fill, columns(), serves both measuring and placing, so the sizes
 * reported to the parent match the geometry set later. It works on heights without margins: the
 * callers take the margins off first and add them back to their results.
 */
#include "velorinColumnLayout.h"

#include <algorithm>

class velorinColumnLayoutPrivate
{
public:
    // The shown items in columns no taller than height, one column when the
    // height is 0 (a column holds one item at least).
    QList<QList<QLayoutItem *>> columns(int height, int spacing) const;
    // The columns' widths side by side with spacing between them.
    static int width(const QList<QList<QLayoutItem *>> &columns, int spacing);
    static int columnWidth(const QList<QLayoutItem *> &column);

    // Owned here until takeAt() hands an item to its caller. Hidden items stay listed, so count()
    // and itemAt() include them.
    QList<QLayoutItem *> items;
};

QList<QList<QLayoutItem *>> velorinColumnLayoutPrivate::columns(int height, int spacing) const
{
    QList<QList<QLayoutItem *>> result;
    // Where the last column ends so far, without spacing after its last item.
    int bottom = 0;
    for (QLayoutItem *item : items) {
        if (item->isEmpty())
            continue;
        const int itemHeight = item->sizeHint().height();
        // With height 100 and spacing 10, items of 40, 40 and 30 fill one column to 90; the third
        // would end at 130 and opens the next. The empty test also guarantees a column for last()
        // below.
        if (result.isEmpty() || (height > 0 && bottom + spacing + itemHeight > height)) {
            result.append(QList<QLayoutItem *>());
            bottom = itemHeight;
        } else {
            bottom += spacing + itemHeight;
        }
        result.last().append(item);
    }
    return result;
}

int velorinColumnLayoutPrivate::columnWidth(const QList<QLayoutItem *> &column)
{
    int width = 0;
    for (const QLayoutItem *item : column)
        width = std::max(width, item->sizeHint().width());
    return width;
}

int velorinColumnLayoutPrivate::width(const QList<QList<QLayoutItem *>> &columns, int spacing)
{
    int width = 0;
    for (const QList<QLayoutItem *> &column : columns)
        width += columnWidth(column);
    // Widths of 80 and 60 with spacing 10 give 150. Without the max, no columns at all would give
    // minus one spacing.
    return width + spacing * std::max(0, int(columns.size()) - 1);
}

velorinColumnLayout::velorinColumnLayout(QWidget *parent) : QLayout(parent), d(new velorinColumnLayoutPrivate) {}

velorinColumnLayout::~velorinColumnLayout()
{
    // QLayout leaves its items to the subclass. takeAt() returns null once the list is empty, and
    // it uses d, which therefore goes last.
    while (QLayoutItem *item = takeAt(0))
        delete item;
    delete d;
}

void velorinColumnLayout::addItem(QLayoutItem *item)
{
    d->items.append(item);
    invalidate();
}

int velorinColumnLayout::count() const
{
    return d->items.size();
}

QLayoutItem *velorinColumnLayout::itemAt(int index) const
{
    // Null for an index out of range is how callers of a QLayout find the end.
    return d->items.value(index, nullptr);
}

QLayoutItem *velorinColumnLayout::takeAt(int index)
{
    if (index < 0 || index >= d->items.size())
        return nullptr;
    QLayoutItem *item = d->items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations velorinColumnLayout::expandingDirections() const
{
    return {};
}

QSize velorinColumnLayout::sizeHint() const
{
    // One column: the holder knows the height at which to ask for more (widthForHeight).
    const QList<QList<QLayoutItem *>> columns = d->columns(0, spacing());
    int height = 0;
    // value(0) is an empty list when no item is shown. The loop adds one spacing too many, taken
    // off again below.
    for (const QLayoutItem *item : columns.value(0))
        height += item->sizeHint().height() + spacing();
    const QMargins margins = contentsMargins();
    return QSize(velorinColumnLayoutPrivate::width(columns, spacing()) + margins.left() + margins.right(),
                 std::max(0, height - spacing()) + margins.top() + margins.bottom());
}

int velorinColumnLayout::widthForHeight(int height) const
{
    const QMargins margins = contentsMargins();
    const int inside = std::max(0, height - margins.top() - margins.bottom());
    return velorinColumnLayoutPrivate::width(d->columns(inside, spacing()), spacing()) + margins.left()
        + margins.right();
}

QSize velorinColumnLayout::minimumSize() const
{
    // One column, as wide as the widest item, at any height that holds the tallest.
    QSize least;
    for (const QLayoutItem *item : d->items)
        if (!item->isEmpty())
            least = least.expandedTo(item->sizeHint());
    const QMargins margins = contentsMargins();
    return least + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

bool velorinColumnLayout::hasHeightForWidth() const
{
    return true;
}

int velorinColumnLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inside = width - margins.left() - margins.right();
    // The columns narrow as the height grows: the least height whose columns fit.
    int low = minimumSize().height() - margins.top() - margins.bottom();
    // Tall enough for all items in one column, the narrowest arrangement there is.
    int high = 0;
    for (const QLayoutItem *item : d->items)
        if (!item->isEmpty())
            high += item->sizeHint().height() + spacing();
    high = std::max(low, high);
    // Three items 100 wide and 40 high with spacing 10 start at low 40 and high 150. For an inside
    // width of 210, height 95 gives two columns that fit, 67 gives three that do not, and the
    // search ends at 90. If even one column is too wide, it ends at the initial high.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (velorinColumnLayoutPrivate::width(d->columns(middle, spacing()), spacing()) <= inside)
            high = middle;
        else
            low = middle + 1;
    }
    return low + margins.top() + margins.bottom();
}

void velorinColumnLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inside = rect.marginsRemoved(contentsMargins());
    const QList<QList<QLayoutItem *>> columns = d->columns(inside.height(), spacing());
    const int width = velorinColumnLayoutPrivate::width(columns, spacing());
    // Columns 210 wide in a width of 300 start 45 from the left; columns wider than the room start
    // at the left edge and run over the right one.
    int x = inside.left() + std::max(0, (inside.width() - width) / 2);
    for (const QList<QLayoutItem *> &column : columns) {
        const int columnWidth = velorinColumnLayoutPrivate::columnWidth(column);
        int y = inside.top();
        for (QLayoutItem *item : column) {
            // Items take the full column width but keep their hinted height, so spare height stays
            // empty below them.
            const int height = item->sizeHint().height();
            item->setGeometry(QRect(x, y, columnWidth, height));
            y += height + spacing();
        }
        x += columnWidth + spacing();
    }
}
