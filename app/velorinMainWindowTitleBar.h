#pragma once

#include <QToolBar>

class velorinMainWindowTitleBarPrivate;

// The bar above the window's central column: shows the current project's name.
class velorinMainWindowTitleBar : public QToolBar
{
    Q_OBJECT

public:
    explicit velorinMainWindowTitleBar(QWidget *parent = nullptr);
    ~velorinMainWindowTitleBar() override;

    QString title() const;
    // Names the document a page's Save writes: its file name without its
    // directory and without its last suffix (whole when it is all suffix),
    // "untitled" while it has none, marked "*" when changed since it was
    // opened or saved, followed by " (composition)" for the composition of
    // the "Composer" page.
    void setDocumentTitle(const QString &fileName, bool composition, bool changed = false);

signals:
    void switchMinimizedScreen();
    void switchMaximizedScreen();
    void quitMainWindow();

public slots:
    // Alternates the maximize action between "Maximize" and "Unmaximize".
    void setIconMaximize();

private:
    velorinMainWindowTitleBarPrivate *d;
};
