#pragma once

#include "jnxAbstractView.h"

#include <QColor>
#include <QList>

class velorinMultipleViewsPrivate;

// Several framework views under one title: a title bar above a grid in which
// each view's widget sits in a frame of its own. The views and their widgets
// are not owned.
class velorinMultipleViews : public jnxAbstractView
{
    Q_OBJECT

public:
    velorinMultipleViews();
    ~velorinMultipleViews() override;

    // Registers the class with the framework's view factory.
    static bool registered();

    QString identifier() const override;
    QWidget *widget() override;

    // Hosts the view's widget in a new frame; a null view is ignored. A view
    // destroyed while contained leaves the list and its frame the grid.
    void addView(jnxAbstractView *view);
    QList<jnxAbstractView *> &views();
    QList<jnxAbstractView *> views() const;

    void setNumberOfColumnsOfViews(int columns);

    // Neither setter repaints; the title bar shows them at its next paint.
    void setTitle(const QString &title);
    QString title() const;
    void setTitleSize(const int &size);
    int titleSize() const;

    void setBackgroundColor(const QColor &color);
    void setForegroundColor(const QColor &color);
    void setBorderColor(const QColor &color);
    const QColor &backgroundColor() const;
    const QColor &foregroundColor() const;
    const QColor &borderColor() const;
    // Restyles the widget and, with two views or more, the frames; then updates the views.
    void updateColors();

    void setStyleSheet(const QString &styleSheet);

    // Deletes the frames and forgets the views; the views and their widgets live on.
    void clear() override;

public slots:
    // Updates every contained view, in the order they were added.
    void update() override;
    void onExport();

private:
    velorinMultipleViewsPrivate *d;
};

jnxAbstractView *createMultipleViews();
