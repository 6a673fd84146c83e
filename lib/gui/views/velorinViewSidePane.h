#pragma once

#include <QToolBar>

class velorinViewSidePanePrivate;

// The narrow vertical tool bar beside a view: "Setting..." (checkable, opens
// and shuts the view's settings), "Export..." and, at the far end, the
// full-screen action, which switches between "Show fullscreen" and
// "Restore view" on each trigger.
class velorinViewSidePane : public QToolBar
{
    Q_OBJECT

public:
    explicit velorinViewSidePane(QWidget *parent = nullptr);
    ~velorinViewSidePane() override;

    bool fullScreenState() const;
    QSize sizeHint() const override;

signals:
    void showSettings(bool show);
    void exportView();
    void switchFullScreen(bool full);

protected slots:
    // Flips the full-screen state, its icon and text, and emits switchFullScreen().
    void setIconFullScreen();

private:
    velorinViewSidePanePrivate *d;
};
