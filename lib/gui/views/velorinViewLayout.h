#pragma once

#include <QFrame>

class jnxAbstractView;
class velorinViewLayoutPrivate;

// A framed cell of a result view: the settings pane of a view, then the
// view's widget. The pane's full-screen request leaves as switchFullScreen(this, full).
// The view keeps its widget: a cell that lets go of it leaves it to the view.
class velorinViewLayout : public QFrame
{
    Q_OBJECT

public:
    explicit velorinViewLayout(QWidget *parent = nullptr);
    ~velorinViewLayout() override;

    // Shows the view's widget right of the pane, whose settings form and export
    // action now serve this view. The widget of a former view goes back to its
    // view, without parent, undestroyed.
    void setView(jnxAbstractView *view);
    jnxAbstractView *view() const;

    // The settings form reads its view again.
    void updateView();
    // Shows or hides the whole settings pane.
    void showSettings(bool show);
    bool fullScreenState() const;

    // As high as the view asks, or as the settings pane needs at least: the
    // pane hints the height it has, which would keep the rows of a grid at
    // the heights they once had.
    QSize sizeHint() const override;

signals:
    void switchFullScreen(velorinViewLayout *layout, bool full);

protected slots:
    void onSwitchFullScreen(bool full);

private:
    velorinViewLayoutPrivate *d;
};
