#pragma once

#include "velorinComposerTab.h"

#include <QFrame>

class velorinCompositionDocument;
class velorinDocument;
class velorinProjectDocument;
class velorinTabPrivate;

// The main content of the main window: a tab widget with the market,
// portfolio, distribution and HJB tabs, the composer tab and a "Plot" page
// of the framework's view list and view layout (a third and two thirds of its
// width), where a name dragged onto the layout or activated in the list shows
// its view. It links the tabs to each other and to the composer tab, routes
// their run signals to the composer tab, and holds the window's two
// documents: the project of the four analysis tabs and the composition of
// the composer tab. Its open and save act on the current page's document:
// with the "Composer" page current the composer's own composition, otherwise
// the project.
class velorinTab : public QFrame
{
    Q_OBJECT

public:
    explicit velorinTab(QWidget *parent = nullptr);
    ~velorinTab() override;

    // Writes the file in that form as the current page's document (see
    // velorinDocument::save()); true once written.
    bool compositionSave(const QString &path, jnxComposerWriter::Type type);
    // Reads the file as the current page's document (see
    // velorinDocument::open()); true once it holds it, in part included.
    bool compositionOpen(const QString &path);
    // The project of the four analysis tabs and the composition of the
    // composer tab, whatever page is current; the current page's.
    velorinProjectDocument *project() const;
    velorinCompositionDocument *composition() const;
    velorinDocument *pageDocument() const;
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
