#pragma once

#include <QMainWindow>

class velorinMainWindowPrivate;

// The program's window: the tab container framed by the title, left, right
// and bottom bars and a menu bar. Opens and saves projects through the tab
// container and keeps its position, size and full-screen state in the
// settings (organisation "ostrel", application "Velorin", group "velorinMainWindow").
// The position stored is that of the window's inside, without the frame; with
// nothing stored the window is 1200 x 750.
// Open and Save act on the document of the current page: on the analysis
// pages the project of the tabs, on the "Composer" page the composition it
// holds. Each has its own file, and the title names the current page's.
// Whatever replaces or drops a document changed since it was opened or saved
// asks first to save it, naming it (Save, Discard, Cancel), and asks again
// when that save fails: Quit and closing the window for both documents, an
// Open for the documents it replaces, a run of the tabs for the composition.
// A project save leaves the Composer page's composition as it is. When both
// documents name one file, a save of either to it first asks, naming them
// one file, whether to write over the other. While that composition runs,
// opens and saves are refused and Quit asks to stop it; a stop that has not
// come within a few seconds is told, and the user waits or quits at once, the
// changes lost. A file that cannot be opened or saved is reported with the
// reason, a cancelled open or save is not.
class velorinMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit velorinMainWindow(QWidget *parent = nullptr);
    ~velorinMainWindow() override;

    void readSettings();
    void writeSettings();

signals:
    void readGeneralSettings();
    void writeGeneralSettings();

public slots:
    // Asks for a project file without blocking and opens the chosen one.
    void openProject();
    // Opens the file as the current page's document (a project after asking
    // to save changes); a project becomes the window's (title, file name,
    // recent files) only when the tabs hold it whole, otherwise a message box
    // tells why, or the run of its graphs told.
    void openProject(const QString &fileName);
    // Saves the current page's document under its file name, asking for one
    // when there is none; true when it was written. The "Composer" page with
    // no composition saves nothing and says so.
    bool saveProject();
    // Asks for a file name and form (ascii or binary) and saves; false when
    // cancelled or when nothing was written.
    bool saveProjectAs();
    void saveProjectAs(const QString &fileName);
    void quit();
    void about();
    void switchFullNormalScreen();
    void switchMinimizedNormalScreen();
    void switchMaximizedNormalScreen();

protected:
    // Closing by the window system's control asks to save changes and
    // stores the window's place and size, as Quit does.
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    velorinMainWindowPrivate *d;
};
