#pragma once

#include "velorinComposerTab.h"

#include <QFrame>

class velorinTabPrivate;

// The main content of the main window: a tab widget with the market,
// portfolio, distribution and HJB tabs, the composer tab and a "Plot" page
// of the framework's view list and view layout. It links the tabs to each
// other and to the composer tab, routes their run signals to the composer
// tab, and saves or opens a project through the composer tab: with the
// "Composer" page current the composer's own composition, otherwise the
// composition of the four tabs (projectSave() writes that one from any page).
class velorinTab : public QFrame
{
    Q_OBJECT

public:
    explicit velorinTab(QWidget *parent = nullptr);
    ~velorinTab() override;

    // Writes the file in that form: the current page's document (see
    // velorinComposerTab::save() and projectSave()); true once written.
    bool compositionSave(const QString &path, jnxComposerWriter::Type type);
    // Reads the file as the current page's document; true once it holds it,
    // in part included.
    bool compositionOpen(const QString &path);
    // Reads the project file into the four tabs, whatever page is current;
    // a file that is no project is refused (see
    // velorinComposerTab::ProjectsOnly). The composer tab's result.
    velorinComposerTab::FileResult projectOpen(const QString &path);
    // Writes the project of the four tabs, whatever page is current.
    velorinComposerTab::FileResult projectSave(const QString &path, jnxComposerWriter::Type type);
    // The "Composer" page is current: files are the composer's own composition.
    bool isComposerPageCurrent() const;
    // Whether the composition in the composer has been changed.
    bool isComposerModified() const;

signals:
    // The user chose another page.
    void currentPageChanged();

protected:
    // Mouse events that reach the container itself stop here.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    velorinTabPrivate *d;
};
