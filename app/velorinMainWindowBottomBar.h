#pragma once

#include <QToolBar>

class velorinMainWindowBottomBarPrivate;

// The bar below the window's central column: the product mark, the
// full-screen switch (Ctrl+F) and the window's size grip.
class velorinMainWindowBottomBar : public QToolBar
{
    Q_OBJECT

public:
    explicit velorinMainWindowBottomBar(QWidget *parent = nullptr);
    ~velorinMainWindowBottomBar() override;

signals:
    void switchFullScreen();

public slots:
    // Alternates the full-screen action between "Show fullscreen" and "Restore view".
    void setIconFullScreen();

private:
    velorinMainWindowBottomBarPrivate *d;
};
