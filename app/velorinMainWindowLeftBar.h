#pragma once

#include <QToolBar>

class velorinMainWindowLeftBarPrivate;

// The bar left of the window's central column: open, save and What's This.
class velorinMainWindowLeftBar : public QToolBar
{
    Q_OBJECT

public:
    explicit velorinMainWindowLeftBar(QWidget *parent = nullptr);
    ~velorinMainWindowLeftBar() override;

signals:
    void openProject();
    void saveProject();
    void importData();
    void exportData();

private:
    velorinMainWindowLeftBarPrivate *d;
};
