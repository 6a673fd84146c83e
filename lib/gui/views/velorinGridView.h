#pragma once

#include <QFrame>

class velorinGridViewPrivate;
class velorinViewLayout;

// The result area of an analysis tab: a scrolling grid, two columns wide, of
// view layouts. A layout switched to full screen is shown alone; restoring
// shows all of them again, or keeps that one alone in one-window mode. The
// whole grid exports as one document (PDF or SVG, its 2-D plots and charts as
// vectors, 3-D views as pictures) or one picture (PostScript or a raster
// image), 3-D views included. showAreaData(true) asks the owner for the room of its
// form while a view is full screen or an export runs.
class velorinGridView : public QFrame
{
    Q_OBJECT

public:
    explicit velorinGridView(QWidget *parent = nullptr);
    ~velorinGridView() override;

    // Appends the layout to the grid, which then owns it.
    void addViewLayout(velorinViewLayout *layout);
    // Takes effect at the next switchFullScreenView().
    void setOneWindowVisible(bool on);
    void setNumberOfColumns(const int &columns);

    // Writes the picture of the grid's cells to path, whole or not at all
    // (see jnxWholeFile), its kind chosen by the suffix: pdf, svg, ps or a
    // raster image format. False, with a logged message naming the file and
    // why, when it could not be written.
    bool exportView(const QString &path);

signals:
    void showAreaData(bool show);

public slots:
    void switchFullScreenView(velorinViewLayout *layout, bool full);
    // Asks for a file under "Export Graphs" and writes the picture of the grid
    // laid out without settings panes; a file that cannot be written is
    // reported, with why.
    void exportView();

private:
    velorinGridViewPrivate *d;
};
