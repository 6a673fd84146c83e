/*
 * Fills two lists from a factory, tags on the left and kinds on the right, and hides the kinds
 * that the chosen tag or the filter text rules out. setFactory() copies type key, description and
 * tags into the list items, so filtering and dragging work from the items alone. An event filter
 * on the viewport of the kinds list turns a left press followed by enough movement into a drag,
 * passing the type key from press to move through the private data.
 */
#include "jnxComposerFactoryView.h"

#include "jnxComposerFactory.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
const int typeRole = Qt::UserRole;
// Holds a string list on a kind's item, but a single tag on a row of the tag list.
const int tagsRole = Qt::UserRole + 1;
}

class jnxComposerFactoryViewPrivate
{
public:
    QListWidget *tags = nullptr;
    QLineEdit *filter = nullptr;
    QListWidget *items = nullptr;
    // The type key under the mouse press that may become a drag.
    QString pressedType;
    QPoint pressPosition;
};

jnxComposerFactoryView::jnxComposerFactoryView(QWidget *parent)
    : QWidget(parent), d(new jnxComposerFactoryViewPrivate)
{
    d->tags = new QListWidget;
    d->tags->setObjectName(QStringLiteral("jnxComposerFactoryViewTags"));
    d->tags->setSelectionMode(QAbstractItemView::SingleSelection);
    d->tags->setAttribute(Qt::WA_MacShowFocusRect, false);

    d->filter = new QLineEdit;
    d->filter->setObjectName(QStringLiteral("jnxComposerFactoryViewFilter"));
    d->filter->setPlaceholderText(QStringLiteral("Filter"));
    d->filter->setClearButtonEnabled(true);

    d->items = new QListWidget;
    d->items->setObjectName(QStringLiteral("jnxComposerFactoryViewItems"));
    d->items->setSelectionMode(QAbstractItemView::SingleSelection);
    d->items->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Mouse events of an item view arrive at its viewport, not at the list widget itself.
    d->items->viewport()->installEventFilter(this);

    auto *lists = new QSplitter(Qt::Horizontal);
    lists->addWidget(d->tags);
    lists->addWidget(d->items);
    lists->setStretchFactor(0, 1);
    lists->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->filter);
    layout->addWidget(lists, 1);

    connect(d->tags, &QListWidget::currentRowChanged, this, &jnxComposerFactoryView::updateItems);
    connect(d->filter, &QLineEdit::textChanged, this, &jnxComposerFactoryView::updateItems);
    // Runs once the fields exist and gives the tag list its "All" row even before a factory is
    // set.
    setFactory(nullptr);
}

jnxComposerFactoryView::~jnxComposerFactoryView()
{
    // The lists are child widgets and outlive d, which the filter reads; the filter is taken off
    // before d goes.
    d->items->viewport()->removeEventFilter(this);
    delete d;
}

QString jnxComposerFactoryView::mimeType()
{
    return QStringLiteral("application/x-jnx-composer-node");
}

void jnxComposerFactoryView::setFactory(jnxComposerFactory *factory)
{
    // A press on a kind of the former list must not become a drag of it.
    d->pressedType.clear();
    d->items->clear();
    // Clearing and filling the tags changes the current row, which would run updateItems() on
    // half-built lists. The explicit call at the end takes the place of the blocked signals.
    d->tags->blockSignals(true);
    d->tags->clear();

    QSet<QString> listed;
    QSet<QString> allTags;
    if (factory) {
        const QHash<QString, QString> descriptions = factory->descriptions();
        const QHash<QString, QStringList> tags = factory->tags();
        const QHash<QString, QString> types = factory->types();
        for (const QString &title : factory->nodes()) {
            // The three tables are looked up by title, so a repeated title would only list the
            // same kind twice, and one without a type would have nothing to drag.
            if (listed.contains(title) || !types.contains(title))
                continue;
            listed.insert(title);
            auto *item = new QListWidgetItem(title, d->items);
            item->setToolTip(descriptions.value(title));
            item->setData(typeRole, types.value(title));
            item->setData(tagsRole, tags.value(title));
            for (const QString &tag : tags.value(title))
                allTags.insert(tag);
        }
    }

    // This row carries no tag data, so updateItems() reads an empty tag from it and applies no tag
    // limit. A real tag spelled "All" still gets a row of its own.
    new QListWidgetItem(QStringLiteral("All"), d->tags);
    QStringList sorted = allTags.values();
    sorted.sort(Qt::CaseInsensitive);
    for (const QString &tag : qAsConst(sorted)) {
        auto *item = new QListWidgetItem(tag, d->tags);
        item->setData(tagsRole, tag);
    }
    d->tags->setCurrentRow(0);
    d->tags->blockSignals(false);
    updateItems();
}

void jnxComposerFactoryView::updateItems()
{
    const QListWidgetItem *current = d->tags->currentItem();
    const QString tag = current ? current->data(tagsRole).toString() : QString();
    const QString text = d->filter->text().trimmed();
    // Rows are hidden and not removed, which keeps the catalogue order and lets a wider filter
    // bring them back.
    for (int row = 0; row < d->items->count(); ++row) {
        QListWidgetItem *item = d->items->item(row);
        const QStringList tags = item->data(tagsRole).toStringList();
        bool shown = tag.isEmpty() || tags.contains(tag);
        if (shown && !text.isEmpty()) {
            // The tool tip holds the description, so this covers title, description and tags.
            shown = item->text().contains(text, Qt::CaseInsensitive)
                || item->toolTip().contains(text, Qt::CaseInsensitive)
                || !tags.filter(text, Qt::CaseInsensitive).isEmpty();
        }
        item->setHidden(!shown);
    }
}

bool jnxComposerFactoryView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != d->items->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QListWidgetItem *item = d->items->itemAt(mouse->pos());
        // Any press other than a left one on an item clears the key, and an empty key rules out a
        // drag in the moves that follow.
        d->pressedType = mouse->button() == Qt::LeftButton && item ? item->data(typeRole).toString() : QString();
        d->pressPosition = mouse->pos();
        // The press still goes on to the list, so selecting a kind works as usual.
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (d->pressedType.isEmpty() || !(mouse->buttons() & Qt::LeftButton))
            break;
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 across
        // and 4 down is just enough.
        if ((mouse->pos() - d->pressPosition).manhattanLength() < QApplication::startDragDistance())
            break;
        // The key is copied and cleared first because the drag runs its own event loop and may
        // swallow the button release; a key left behind could start a second drag.
        const QString type = d->pressedType;
        d->pressedType.clear();
        startDrag(type);
        // The list does not see the move that started the drag.
        return true;
    }
    case QEvent::MouseButtonRelease:
        d->pressedType.clear();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void jnxComposerFactoryView::startDrag(const QString &type)
{
    auto *data = new QMimeData;
    data->setData(mimeType(), type.toUtf8());
    auto *drag = new QDrag(d->items);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}
