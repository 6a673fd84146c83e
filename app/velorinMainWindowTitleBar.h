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
    // Shows the file name without its directory and without everything from
    // its first dot on.
    void setTitle(const QString &fileName);
    // Names the document a page's Save writes: its file as setTitle() does,
    // "untitled" while it has none, followed by " (composition)" for the
    // composition of the "Composer" page.
    void setDocumentTitle(const QString &fileName, bool composition);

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
