#pragma once

#include <QWidget>

class jnxComposerFactory;
class jnxComposerFactoryViewPrivate;
class QListWidgetItem;

// The node library: the kinds of a composition factory by title, in catalogue
// order, each with its description as tool tip. A tag list ("All" first, then
// every tag in alphabetical order) and a filter line narrow the list: a kind
// is shown when it carries the chosen tag and the filter text occurs,
// ignoring case, in its title, its description or one of its tags. Dragging
// a kind with the mouse starts a drag whose data, of mimeType(), is the
// kind's type key as UTF-8.
class jnxComposerFactoryView : public QWidget
{
    Q_OBJECT

public:
    explicit jnxComposerFactoryView(QWidget *parent = nullptr);
    ~jnxComposerFactoryView() override;

    // Lists the kinds the factory holds now; null lists none. The view keeps
    // no pointer to the factory.
    void setFactory(jnxComposerFactory *factory);

    static QString mimeType();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateItems();
    void startDrag(const QString &type);

    jnxComposerFactoryViewPrivate *d;
};
