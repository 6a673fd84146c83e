#pragma once

#include "velorinPlot3DCellArrays.h"
#include "velorinPlot3DDrawCall.h"
#include "velorinPlot3DTickPlanner.h"

#include "jnxContainerVector.h"

#include <qwt3d_surfaceplot.h>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

class QWidget;
class velorinPlot3DSurface;

// State of a velorinPlot3DView, and its widget: the surface plot itself.
// The installed surface plot has no getters for titles, axis labels and the
// colour legend's settings, so the view keeps its own copies of them.
class velorinPlot3DViewPrivate : public Qwt3D::SurfacePlot
{
public:
    // The font family of every text of the plot.
    static constexpr const char *fontFamily = "verdana";

    // The stand, the view's widget, is made a child of parent (none: a
    // window of its own). The plot waits in a hidden window, the holder,
    // until the stand is first shown, then moves into it: an OpenGL widget
    // is native, and so are its ancestors, which makes every geometry change
    // of their window and every modal dialog's show cost round trips to the
    // display. The holder goes with the stand.
    explicit velorinPlot3DViewPrivate(QWidget *parent);
    ~velorinPlot3DViewPrivate() override;

    // False where the platform gives no OpenGL: no GL call is made then.
    bool hasValidContext() const;

    // Loads the surface of the kept vectors into the plot as a free mesh (without
    // a context only the coordinate box is fitted to the data), then rescales the
    // box; a surface without cells leaves the empty box of a new plot. Paints
    // nothing: the view paints once when it is updated.
    void loadSurface();
    // Loads the surface, then sets the colour legend's range to the z range
    // drawn and shows the legend.
    void showSurface();
    // The same for the vectors given, of the prepared surface when not null.
    void showSurface(const jnxContainerVector<double> *x, const jnxContainerVector<double> *y,
                     const jnxContainerVector<double> *z, const velorinPlot3DSurface *surface);
    // Makes the drawn box a cube and sets the tics from the axis ranges; false,
    // changing nothing, when an axis range is empty.
    bool rescaleBox();
    // Gives every axis a linear scale, which the tick planner numbers, the
    // z axes showing the values themselves.
    void installScales();
    // Keeps the stand no smaller than its texts need: the title across with
    // a margin on either side, and a box with its numbers, axis titles and
    // the colour bar beside it. A grid of views too small for it scrolls.
    void keepRoomForTexts();
    // Shows the colour legend when it is visible and a surface is shown,
    // the tick planner numbering its bar. Paints nothing.
    void showLegend();
    // Writes the frame buffer as an image (format by suffix; an svg document
    // holds the picture), or an upright vector document for the suffixes pdf
    // and ps, whole or not at all (see jnxWholeFile). False, with why in
    // reason when given, when nothing was written.
    bool writePicture(const QString &fileName, QString *reason = nullptr);

    // The mesh of a grid surface: nodes x fastest, z in units of zUnit, and
    // one quad per grid cell. No nodes when z holds fewer than nx * ny
    // values; no cells when nx or ny < 2. Both are written over what the
    // fields held, whose storage is kept when their sizes stay the same.
    static void meshNodes(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                          const jnxContainerVector<double> &z, double zUnit, Qwt3D::TripleField &nodes);
    // The unit in which the first count values of z are drawn: 1, or a
    // power of ten bringing the largest finite magnitude outside 1e-10 ..
    // 1e10 to 1 .. 10, since OpenGL computes in single precision (a surface
    // of values near e^100 would draw nothing at all). The unit is never
    // below 1e-307, the smallest normal power of ten.
    static double drawingUnit(const jnxContainerVector<double> &z, long long count);
    static void meshCells(long long nx, long long ny, Qwt3D::CellField &cells);
    // True when the finite values among the first count of z differ, but by
    // no more than their precision, taken as 1e-9 of their largest magnitude
    // and at least 1e-9: level is then their middle, 0 when within that
    // precision of 0. The surface draws as that plane.
    static bool flatLevel(const jnxContainerVector<double> &z, long long count, double &level);
    // The box of a surface with an empty side opened up: a side of zero
    // length at v becomes v - |v|/2 .. v + |v|/2 (-0.5 .. 0.5 at 0), so that
    // a flat surface draws as a plane in a cube with numbered axes.
    static Qwt3D::ParallelEpiped openBox(const Qwt3D::ParallelEpiped &box);
    // The cells of an nx x ny grid, numbered (nx - 1) * j + i, far to near:
    // far rows first, far cells first in each row. farAtHighI tells that
    // cells of greater i lie farther along the view, farAtHighJ likewise.
    // Drawn in this order without a depth test, a height field seen in an
    // orthographic view shows only what faces the viewer.
    static std::vector<size_t> farToNearCells(long long nx, long long ny, bool farAtHighI, bool farAtHighJ);
    // Whether the box edge from begin to end lies on a face of the box low ..
    // high turned towards a viewer looking along away: nothing inside the box
    // covers such an edge, while all inside covers the others.
    static bool edgeFacesViewer(const Qwt3D::Triple &begin, const Qwt3D::Triple &end, const Qwt3D::Triple &low,
                                const Qwt3D::Triple &high, const Qwt3D::Triple &away);
    // The export file name: a name without suffix takes the suffix of the filter.
    static QString exportFileName(const QString &name, const QString &filter);

    // Paints at once, except while paints are held or the texts are placed.
    void updateGL() override;

    long long nx = 0;
    long long ny = 0;
    long long nz = 0;
    // The z axis's drawing unit (its labels show the values themselves) and
    // the colour legend's range, the z range drawn.
    double zUnit = 1.0;
    double legendStart = 0.0;
    double legendStop = 0.0;
    bool legendVisible = false;
    // True while a surface with cells is loaded; the colour legend shows only then.
    bool surfaceShown = false;
    QColor background;
    QColor foreground;
    const jnxContainerVector<double> *xValues = nullptr;
    const jnxContainerVector<double> *yValues = nullptr;
    const jnxContainerVector<double> *zValues = nullptr;
    // The surface whose vectors these are, its nodes made, when one was given.
    const velorinPlot3DSurface *prepared = nullptr;

    QString title;
    int titleSize = 0;
    QString axisTitleX;
    QString axisTitleY;
    QString axisTitleZ;
    QString legendTitle;
    int legendSize = 0;
    bool legendVertical = true;
    // Null once the plot is in the stand.
    QWidget *holder;
    QWidget *stand;
    velorinPlot3DTickPlanner tickPlanner;
    // True: a filled surface is drawn from its cells' arrays; false: the
    // plot draws it a node at a time, which gives the same picture.
    bool drawingFromArrays = true;
    // False: the axes' own numbers and titles, all empty (the tick planner
    // writes them), are not drawn in a box; true: the plot draws them,
    // which gives the same picture.
    bool drawingAxisTexts = false;
    // Whether the surface loaded is drawn from its cells' arrays: a filled
    // mesh without floor, while drawingFromArrays, where the context offers
    // OpenGL 1.4. Else the plot draws it.
    bool drawsFromArrays() const;

protected:
    // Places the texts, fitting the box to the view when their room or
    // sizes changed, then paints the surface once. A paint the window system
    // asks for (an expose) of a view of the size last painted draws once,
    // with the texts as placed then; only when they come out otherwise does
    // it place them as any paint does.
    void paintGL() override;
    void paintEvent(QPaintEvent *event) override;
    // Sets the viewport; the plot would paint too, but the window system
    // asks for the paint of a resized view.
    void resizeGL(int width, int height) override;
    // The surface is drawn at each paint, never compiled into the plot's data
    // display list: a display list compiled anew at every data update is
    // kept in part by some OpenGL drivers, so that memory would grow with
    // every refresh.
    void createData() override;

private:
    velorinPlot3DDrawCall surfaceDrawing;
    // Around the axes' drawing: the plot renders each empty number and
    // title of an axis at every paint, in the axes it chose to number as it
    // draws. The numbers are off while the axes draw and on again for the
    // tick planner, which numbers the same axes; the titles are off, which
    // the plot turns on again as it chooses the axes at the next paint.
    velorinPlot3DDrawCall axesUnnumbering;
    velorinPlot3DDrawCall axesRenumbering;
    std::vector<bool> numberedAxes;
    void unnumberAxes();
    void renumberAxes();
    // The mesh last made here, refilled in place at each load: the plot copies
    // it into fields of its own, which then keep their storage as well, so
    // that refreshes of a surface of the same size allocate no mesh anew.
    Qwt3D::TripleField nodes;
    Qwt3D::CellField cells;
    // The grids (nodes along x and y) whose cells the field above and the
    // plot's mesh hold, so that a load of the same grid writes no cell.
    // Only a load writes the mesh's cells (a vector export puts them back).
    std::pair<long long, long long> cellsGrid{-1, -1};
    std::pair<long long, long long> meshCellsGrid{-1, -1};
    // The values drawn instead of a surface that is flat within its precision.
    jnxContainerVector<double> plane;
    // The arrays of the loaded cells when the surface came without them,
    // and the colours of their corners in the plot's colours (colouredWith),
    // made at the first drawing of a load and refilled in place.
    velorinPlot3DCellArrays ownCellArrays;
    std::vector<float> cornerColours;
    const Qwt3D::Color *colouredWith = nullptr;
    bool cellArraysStale = true;
    bool drawingSurface = false;
    // True while a surface is loaded or the legend set: the plot's setters
    // paint at once but for this flag, the view paints when updated.
    bool holdingPaints = false;
    // True while the box and its texts are drawn without the surface.
    bool placing = false;
    // True during a vector export, which takes every primitive drawn.
    bool exporting = false;
    // The extents of the texts when the box was last fitted to the view.
    velorinPlot3DTickPlanner::Extents fitted;
    // True while the window system's paint is handled.
    bool exposed = false;
    // The size and the texts of the last paint that placed its texts.
    QSize placedSize;
    QList<QList<velorinPlot3DTickPlanner::Text>> placedNumbers;
    QList<velorinPlot3DTickPlanner::Text> placedTitles;
    QList<velorinPlot3DTickPlanner::Text> placedLegendNumbers;

    // Draws the box and its texts without the surface, so that the tick
    // planner settles its tick counts; when the room or the texts' sizes
    // differ from those of the last fit, zooms and shifts the box until it
    // and its texts fill their room.
    void placeTexts();
    // Draws the loaded surface as the plot draws its data, from the cells'
    // arrays where it can: far fewer OpenGL calls than a call a node.
    void drawSurface();
    // Paints the page of a vector export.
    void paintVectorPage();
    // Draws the surface of a vector export, lit, its cells far to near,
    // then the box edges in front of it once more.
    void drawDocumentSurface();
    // Whether the texts just drawn stand as the last placement put them.
    bool asPlaced() const;

    // Loads the prepared surface's mesh into the plot as loading its nodes
    // with the cells would, its normals and box taken as made; false,
    // loading nothing, when the plot holds no mesh yet or the surface
    // brings no cell.
    bool loadPreparedMesh();
    // The box of the loaded nodes used by the cells, as the plot computes it when loading.
    void fitCoordinateSystem(const Qwt3D::TripleField &loaded);
    // Attaches the surface's drawing and the tick planner to the coordinate
    // system, after its axes.
    void attachDrawings();
    // Draws a stand-in surface with its legend and texts, then loads the
    // kept vectors again. The first drawing of each kind in a context has the
    // OpenGL driver build its code, tens of milliseconds: done once the view
    // is built and the program idles (or at its first paint, should that come
    // first), it is not the first refresh of a run.
    void warmUp();
    bool warmedUp = false;
    // warmUp() once the view's window has painted when it is not on the
    // screen yet (a window that opens with the program shows first), and
    // no modal dialog is up; a view not shown then warms up at its first
    // paint.
    void warmUpOnceShown();
    // Moves the plot from its holder into the stand.
    void settle();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The window whose first paint warmUpOnceShown() waits for.
    QPointer<QWidget> unshownWindow;
};
