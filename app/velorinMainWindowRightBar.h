#pragma once

#include <QToolBar>

class velorinMainWindowRightBarPrivate;

// The empty border right of the window's central column.
class velorinMainWindowRightBar : public QToolBar
{
    Q_OBJECT

public:
    explicit velorinMainWindowRightBar(QWidget *parent = nullptr);
    ~velorinMainWindowRightBar() override;

private:
    velorinMainWindowRightBarPrivate *d;
};
