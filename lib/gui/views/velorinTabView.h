#pragma once

#include <QFrame>
#include <QList>
#include <QMap>
#include <QString>

class jnxAbstractView;
class velorinGridView;
class velorinTabViewPrivate;
class velorinViewLayout;

// The result area of an analysis tab: plots created through the framework's
// view factory under fixed object names (by which compositions find them),
// each in a view layout with its settings pane, on a two-column grid view.
// A tab view creates its views with createView(), applies their settings and
// hands them, in place order, to addViews().
class velorinTabView : public QFrame
{
    Q_OBJECT

public:
    explicit velorinTabView(QWidget *parent = nullptr);
    ~velorinTabView() override;

    // The views by object name.
    const QMap<QString, jnxAbstractView *> &views() const;

signals:
    // Relayed from the grid view: true while a view is full screen or exported.
    void showAreaData(bool);
    // Exports the whole grid as one picture.
    void exportGraphs();

public slots:
    // Every settings pane reads its view again.
    void updateViewLayout();

protected:
    // A new view of class T registered with the view factory under name.
    template <typename T>
    static T *createView(const QString &name)
    {
        return qobject_cast<T *>(createViewOfType(QString::fromLatin1(T::staticMetaObject.className()), name));
    }

    // Takes the views (they go with the frame and leave the factory then),
    // puts each into a new view layout, files it under its object name and
    // adds the layouts to the grid view in list order.
    void addViews(const QList<jnxAbstractView *> &views);

    velorinGridView *gridView() const;
    // The layout of the view at that place, counted from 0.
    velorinViewLayout *viewLayout(int place) const;

private:
    // Registers the plotting library's view types first, once.
    static jnxAbstractView *createViewOfType(const QString &type, const QString &name);

    velorinTabViewPrivate *d;
};
