#pragma once

#include <QFrame>

class jnxAbstractView;
class jnxViewLayoutPrivate;

// An area that shows the view whose entry is dropped on it from a
// jnxViewList, or that showView() names. The view's widget is borrowed: when
// another view is shown, or the area is destroyed, the widget goes back to the
// parent and layout place it came from. A view destroyed while shown leaves
// the area empty.
class jnxViewLayout : public QFrame
{
    Q_OBJECT

public:
    explicit jnxViewLayout(QWidget *parent = nullptr);
    ~jnxViewLayout() override;

    // The view shown, or null.
    jnxAbstractView *view() const;

public slots:
    // Shows the view filed under that name; false when none is filed or its
    // widget cannot go into the area (the area itself or one holding it).
    bool showView(const QString &name);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    jnxViewLayoutPrivate *d;
};
