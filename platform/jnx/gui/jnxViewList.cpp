/*
 * Lists the factory's views by name and turns a dragged entry into MIME data holding that name.
 * The item text is both the label and the key: it restores the current entry after a refill and
 * travels in the drag for the receiver to look up.
 */
#include "jnxViewList.h"

#include "jnxAbstractView.h"
#include "jnxAbstractViewFactory.h"

#include <QMimeData>

jnxViewList::jnxViewList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    updateTitles();
}

jnxViewList::~jnxViewList() = default;

QString jnxViewList::mimeType()
{
    return QStringLiteral("application/x-jnxview");
}

void jnxViewList::updateTitles()
{
    // Copied before clear(), which deletes the items.
    const QString current = currentItem() ? currentItem()->text() : QString();
    clear();
    jnxAbstractViewFactory *factory = jnxAbstractViewFactory::instance();
    for (const QString &name : factory->viewNames()) {
        jnxAbstractView *view = factory->view(name);
        // A name for which the factory returns no view gets no entry.
        if (!view)
            continue;
        auto *item = new QListWidgetItem(name, this);
        item->setToolTip(view->description());
        if (name == current)
            setCurrentItem(item);
    }
}

QStringList jnxViewList::mimeTypes() const
{
    return {mimeType()};
}

// Single selection makes the first item the dragged one. Null for no items means that no drag
// starts; otherwise the caller owns the result.
QMimeData *jnxViewList::mimeData(const QList<QListWidgetItem *> items) const
{
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(mimeType(), items.first()->text().toUtf8());
    return data;
}
