#include "velorinPlot3DViewPrivate.h"

#include "jnxContainerVector.h"
#include "jnxWholeFile.h"
#include "velorinPlot3DSurface.h"
#include "velorinPlot3DTableColour.h"
#include "velorinPlot3DUnitScale.h"

#include <qwt3d_io_gl2ps.h>

#include <GL/glu.h>

#include <QApplication>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QGLContext>
#include <QImage>
#include <QImageWriter>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_4>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qwt3D;

namespace
{
// The zooms between which the box is fitted to its room.
const double smallestZoom = 0.05;
const double largestZoom = 1.0;
// The surface loads between two looks at the heap: a look walks every free
// block of the heap, milliseconds for a large and fragmented one.
const int loadsPerHeapLook = 16;

#if defined(__GLIBC__)
// The bytes the main heap takes from the system.
size_t heapArena()
{
#if __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)
    return mallinfo2().arena;
#else
    // Counts in an int: read as unsigned, right up to 4 GB.
    return static_cast<unsigned int>(mallinfo().arena);
#endif
}
#endif

// A paint of a large surface in software OpenGL takes tens of MB from the
// heap in small blocks and frees them. The heap keeps the freed pages, and
// where blocks allocated between paints split them up it grows: over a long
// run the pages kept add up. Every few loads the heap is looked at, and
// when it has grown its free pages go back to the system; not at every
// load, which would slow a run down by faulting in the pages of every paint
// anew. Only the GNU C library keeps such a heap and can trim it.
void releaseFreePages()
{
#if defined(__GLIBC__)
    static unsigned loads = 0;
    static size_t heapSize = 0;
    if (loads++ % loadsPerHeapLook != 0)
        return;
    const size_t size = heapArena();
    if (size <= heapSize)
        return;
    malloc_trim(0);
    heapSize = size;
#endif
}

// A new stand, a child of parent laying out its one widget over all its room.
QWidget *newStand(QWidget *parent)
{
    auto *stand = new QWidget(parent);
    auto *layout = new QVBoxLayout(stand);
    layout->setContentsMargins(0, 0, 0, 0);
    return stand;
}
} // namespace

velorinPlot3DViewPrivate::velorinPlot3DViewPrivate(QWidget *parent)
    : SurfacePlot(new QWidget), holder(parentWidget()), stand(newStand(parent)),
      tickPlanner(coordinates(), legend()), surfaceDrawing([this] {
          if (placing)
              return;
          if (exporting) {
              drawDocumentSurface();
              return;
          }
          drawSurface();
      }),
      axesUnnumbering([this] { unnumberAxes(); }), axesRenumbering([this] { renumberAxes(); })
{
    installScales();
    keepRoomForTexts();
    // The holder, a window apart, goes with the stand: a window inside the
    // stand would lose its native window, and the plot its context, as the
    // stand moves between windows.
    QWidget *const plotHolder = holder;
    connect(stand, &QObject::destroyed, plotHolder, [plotHolder] { delete plotHolder; });
    stand->installEventFilter(this);
    // Once the views are built and the program idles: not at a run's first refresh.
    QTimer::singleShot(0, this, [this] { warmUpOnceShown(); });
}

void velorinPlot3DViewPrivate::keepRoomForTexts()
{
    // The least room a box with its numbers, axis titles and colour bar
    // is drawn in readably.
    const QSize boxRoom(260, 200);
    int titleWidth = 0;
    if (!title.isEmpty() && titleSize > 0) {
        const QFontMetrics metrics(QFont(fontFamily, titleSize));
        titleWidth = metrics.horizontalAdvance(title) + metrics.height();
    }
    stand->setMinimumSize(std::max(boxRoom.width(), titleWidth), boxRoom.height());
}

void velorinPlot3DViewPrivate::settle()
{
    setParent(stand);
    stand->layout()->addWidget(this);
    delete holder;
    holder = nullptr;
    // Shown with its window, the plot is at the stand's size from its first
    // paint, as if laid out with it. Into a window on the screen, the layout
    // sizes it once shown: a size set before would not reach its drawing.
    const QWindow *shownWindow = stand->window()->windowHandle();
    if (!shownWindow || !shownWindow->isExposed())
        setGeometry(stand->contentsRect());
    show();
}

void velorinPlot3DViewPrivate::warmUpOnceShown()
{
    if (warmedUp || !hasValidContext())
        return;
    QWidget *top = stand->window();
    if (!top->windowHandle() || !top->windowHandle()->isExposed()) {
        if (!unshownWindow) {
            unshownWindow = top;
            top->installEventFilter(this);
        }
        return;
    }
    // A view on a page not shown warms up at its first paint (paintGL()),
    // and one shown not while a read, a save or a run shows its dialog (the
    // program opening a file named on its command line): the window thread
    // turns to the dialog's events then, which the warm-up would hold up.
    if (holder || !isVisible())
        return;
    if (QApplication::activeModalWidget()) {
        const int busyRetryMs = 250;
        QTimer::singleShot(busyRetryMs, this, [this] { warmUpOnceShown(); });
        return;
    }
    makeCurrent();
    glInit();
    resizeGL(width(), height());
    warmUp();
}

bool velorinPlot3DViewPrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == stand && event->type() == QEvent::Show && holder)
        settle();
    if (watched == unshownWindow && event->type() == QEvent::Paint) {
        unshownWindow->removeEventFilter(this);
        unshownWindow = nullptr;
        QTimer::singleShot(0, this, [this] { warmUpOnceShown(); });
    }
    return SurfacePlot::eventFilter(watched, event);
}

velorinPlot3DViewPrivate::~velorinPlot3DViewPrivate()
{
    coordinates()->detach(&axesUnnumbering);
    coordinates()->detach(&axesRenumbering);
    coordinates()->detach(&surfaceDrawing);
    coordinates()->detach(&tickPlanner);
}

void velorinPlot3DViewPrivate::paintGL()
{
    if (!warmedUp && !exporting)
        warmUp();
    attachDrawings();
    // A vector document keeps every pass: it takes the screen's layout.
    if (exporting) {
        paintVectorPage();
        return;
    }
    if (exposed && size() == placedSize) {
        SurfacePlot::paintGL();
        if (asPlaced())
            return;
    }
    placeTexts();
    SurfacePlot::paintGL();
    placedSize = size();
    placedNumbers = tickPlanner.numbers();
    placedTitles = tickPlanner.titles();
    placedLegendNumbers = tickPlanner.legendNumbers();
}

void velorinPlot3DViewPrivate::attachDrawings()
{
    // A new coordinate system forgets what was attached to it: the surface
    // and the planner go last again, after the axes.
    coordinates()->detach(&axesUnnumbering);
    coordinates()->detach(&axesRenumbering);
    coordinates()->detach(&surfaceDrawing);
    coordinates()->detach(&tickPlanner);
    // A box draws all its axes, attached in their order; the plot attaches
    // a frame's as it draws them. A vector export takes what the plot draws.
    if (!drawingAxisTexts && !exporting && coordinates()->style() == BOX) {
        coordinates()->attach(&axesUnnumbering);
        for (Axis &axis : coordinates()->axes) {
            coordinates()->detach(&axis);
            coordinates()->attach(&axis);
        }
        coordinates()->attach(&axesRenumbering);
    }
    coordinates()->attach(&surfaceDrawing);
    coordinates()->attach(&tickPlanner);
}

void velorinPlot3DViewPrivate::unnumberAxes()
{
    numberedAxes.clear();
    for (Axis &axis : coordinates()->axes) {
        numberedAxes.push_back(axis.numbers());
        axis.setNumbers(false);
        axis.setLabel(false);
    }
}

void velorinPlot3DViewPrivate::renumberAxes()
{
    for (size_t a = 0; a < numberedAxes.size() && a < coordinates()->axes.size(); ++a)
        coordinates()->axes[a].setNumbers(numberedAxes[a]);
    numberedAxes.clear();
}

void velorinPlot3DViewPrivate::paintEvent(QPaintEvent *event)
{
    exposed = true;
    SurfacePlot::paintEvent(event);
    exposed = false;
}

bool velorinPlot3DViewPrivate::asPlaced() const
{
    return tickPlanner.extents() == fitted && tickPlanner.numbers() == placedNumbers &&
           tickPlanner.titles() == placedTitles && tickPlanner.legendNumbers() == placedLegendNumbers;
}

void velorinPlot3DViewPrivate::paintVectorPage()
{
    // A document takes every pass drawn: one, in the screen's layout. It
    // writes a text in the raster colour of its position, which lighting
    // makes that of a lit surface: all but the surface is drawn unlit, each
    // text in the colour set for it. Its texts are measured in its points.
    glDisable(GL_LIGHTING);
    tickPlanner.setDocumentPointScale(logicalDpiY() / 72.0);
    SurfacePlot::paintGL();
    tickPlanner.setDocumentPointScale(1.0);
    if (lightingEnabled())
        glEnable(GL_LIGHTING);
}

std::vector<size_t> velorinPlot3DViewPrivate::farToNearCells(long long nx, long long ny, bool farAtHighI,
                                                            bool farAtHighJ)
{
    std::vector<size_t> order;
    if (nx < 2 || ny < 2)
        return order;
    order.reserve(static_cast<size_t>((nx - 1) * (ny - 1)));
    for (long long row = 0; row < ny - 1; ++row) {
        const long long j = farAtHighJ ? ny - 2 - row : row;
        for (long long column = 0; column < nx - 1; ++column) {
            const long long i = farAtHighI ? nx - 2 - column : column;
            order.push_back(static_cast<size_t>((nx - 1) * j + i));
        }
    }
    return order;
}

bool velorinPlot3DViewPrivate::edgeFacesViewer(const Triple &begin, const Triple &end, const Triple &low,
                                              const Triple &high, const Triple &away)
{
    // An edge lies on the two faces of the box across whose directions it
    // does not run; a face whose outward normal points against the view
    // direction faces the viewer.
    const double b[3] = {begin.x, begin.y, begin.z};
    const double e[3] = {end.x, end.y, end.z};
    const double lo[3] = {low.x, low.y, low.z};
    const double hi[3] = {high.x, high.y, high.z};
    const double view[3] = {away.x, away.y, away.z};
    for (int c = 0; c < 3; ++c) {
        if (b[c] != e[c])
            continue;
        const double outward = std::fabs(b[c] - lo[c]) < std::fabs(b[c] - hi[c]) ? -1.0 : 1.0;
        if (outward * view[c] < 0.0)
            return true;
    }
    return false;
}

void velorinPlot3DViewPrivate::drawDocumentSurface()
{
    // The view direction in the box's coordinates: from a point on the near
    // clipping plane to the point behind it on the far one. The view is
    // orthographic, so it is the same at every point.
    GLdouble model[16];
    GLdouble projection[16];
    GLint port[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, port);
    const GLdouble cx = port[0] + port[2] / 2.0;
    const GLdouble cy = port[1] + port[3] / 2.0;
    GLdouble nearPoint[3] = {0.0, 0.0, 0.0};
    GLdouble farPoint[3] = {0.0, 0.0, 0.0};
    gluUnProject(cx, cy, 0.0, model, projection, port, &nearPoint[0], &nearPoint[1], &nearPoint[2]);
    gluUnProject(cx, cy, 1.0, model, projection, port, &farPoint[0], &farPoint[1], &farPoint[2]);
    const Triple away(farPoint[0] - nearPoint[0], farPoint[1] - nearPoint[1], farPoint[2] - nearPoint[2]);

    // A height field on a grid seen along parallel rays: a ray crosses the
    // cells' columns with i and j each running one way, so the cells drawn
    // far rows first, far cells first in each row, never cover a nearer one.
    auto *mesh = dynamic_cast<CellData *>(actualData_p);
    const bool grid = mesh && nx >= 2 && ny >= 2 && mesh->nodes.size() == static_cast<size_t>(nx * ny) &&
                      mesh->cells.size() == static_cast<size_t>((nx - 1) * (ny - 1));
    std::vector<size_t> order;
    CellField drawn;
    if (grid) {
        const TripleField &at = mesh->nodes;
        const bool farAtHighI = away.x * (at[static_cast<size_t>(nx - 1)].x - at[0].x) > 0.0;
        const bool farAtHighJ = away.y * (at[static_cast<size_t>(nx * (ny - 1))].y - at[0].y) > 0.0;
        order = farToNearCells(nx, ny, farAtHighI, farAtHighJ);
        drawn.resize(order.size());
        for (size_t m = 0; m < order.size(); ++m)
            drawn[m].swap(mesh->cells[order[m]]);
        mesh->cells.swap(drawn);
    }
    if (lightingEnabled())
        glEnable(GL_LIGHTING);
    drawingSurface = true;
    SurfacePlot::createData();
    drawingSurface = false;
    glDisable(GL_LIGHTING);
    if (grid) {
        mesh->cells.swap(drawn);
        for (size_t m = 0; m < order.size(); ++m)
            mesh->cells[order[m]].swap(drawn[m]);
    }

    // The box's edges were drawn before the surface; those on a face turned
    // to the viewer lie in front of all inside the box and are drawn again.
    if (coordinates()->style() != BOX)
        return;
    for (Axis &axis : coordinates()->axes)
        if (edgeFacesViewer(axis.begin(), axis.end(), coordinates()->first(), coordinates()->second(), away))
            axis.draw();
}

void velorinPlot3DViewPrivate::placeTexts()
{
    // The plot's setters paint at once but for this flag. A zoom changes
    // the numbers and so their room: the zoom is kept between the largest
    // seen to fit and the smallest seen not to, lest it swing between two
    // sizes, and ends on one seen to fit.
    placing = true;
    // Only where things land counts: nothing reaches the frame buffer and
    // the planner renders no text.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    tickPlanner.setMeasuring(true);
    SurfacePlot::paintGL();
    if (tickPlanner.extents() != fitted) {
        // The largest zoom seen to fit, with its shift, and the smallest seen
        // not to (0: none yet).
        double fits = 0.0;
        QPointF fitsShift;
        double overflows = 0.0;
        bool lastFits = true;
        for (int round = 0; round <= 8; ++round) {
            double factor = 1.0;
            QPointF shift;
            if (!tickPlanner.fit(largestZoom / zoom(), factor, shift))
                break;
            const QPointF centred(xViewportShift() + shift.x() / width(), yViewportShift() - shift.y() / height());
            lastFits = factor >= 0.99;
            if (lastFits && zoom() > fits) {
                fits = zoom();
                fitsShift = centred;
            } else if (!lastFits && (overflows == 0.0 || zoom() < overflows)) {
                overflows = zoom();
            }
            double next = std::max(smallestZoom, zoom() * factor);
            // Growing: no further than halfway to a zoom that overflowed.
            if (overflows > 0.0 && next >= overflows)
                next = (zoom() + overflows) / 2.0;
            if (round == 8 || (std::fabs(next / zoom() - 1.0) < 0.01 && std::fabs(shift.x()) < 1.0
                               && std::fabs(shift.y()) < 1.0))
                break;
            setZoom(next);
            setViewportShift(centred.x(), centred.y());
            SurfacePlot::paintGL();
        }
        if (!lastFits && fits > 0.0) {
            setZoom(fits);
            setViewportShift(fitsShift.x(), fitsShift.y());
            SurfacePlot::paintGL();
        }
        fitted = tickPlanner.extents();
    }
    tickPlanner.setMeasuring(false);
    glDisable(GL_SCISSOR_TEST);
    placing = false;
}

void velorinPlot3DViewPrivate::resizeGL(int width, int height)
{
    glViewport(0, 0, width, height);
}

void velorinPlot3DViewPrivate::showLegend()
{
    const bool shown = legendVisible && surfaceShown;
    // The plot paints when its legend is shown or hidden: not before the
    // view is updated.
    holdingPaints = true;
    showColorLegend(shown);
    holdingPaints = false;
    // The tick planner numbers the bar: the legend's own scale is tiny and
    // its ticks run into its numbers.
    legend()->drawScale(false);
    tickPlanner.setLegend(shown, legendVertical, legendStart, legendStop, QFont(fontFamily, legendSize));
}

bool velorinPlot3DViewPrivate::drawsFromArrays() const
{
    return drawingFromArrays && dynamic_cast<const CellData *>(actualData_p) && plotStyle() == FILLED &&
           floorStyle() == NOFLOOR && context()->contextHandle()->versionFunctions<QOpenGLFunctions_1_4>();
}

void velorinPlot3DViewPrivate::drawSurface()
{
    if (!drawsFromArrays()) {
        drawingSurface = true;
        SurfacePlot::createData();
        drawingSurface = false;
        return;
    }
    const auto *mesh = dynamic_cast<const CellData *>(actualData_p);
    const velorinPlot3DCellArrays &arrays = prepared ? prepared->cellArrays() : ownCellArrays;
    // The arrays of a surface not prepared are made here, once a load.
    if (cellArraysStale && prepared)
        ownCellArrays = velorinPlot3DCellArrays();
    else if (cellArraysStale)
        ownCellArrays.assign(nx, ny, mesh->nodes, mesh->normals);
    // The colours a prepared surface brings when they are the plot's; else
    // the plot's, made once a load and again when the plot takes others.
    const std::vector<float> *colours = &cornerColours;
    if (prepared && !prepared->colourTable().empty() && hull().minVertex.z == prepared->hull().minVertex.z &&
        hull().maxVertex.z == prepared->hull().maxVertex.z &&
        velorinPlot3DTableColour::sameTable(prepared->colourTable(), velorinPlot3DTableColour::tableOf(*dataColor()))) {
        colours = &prepared->cornerColours();
        colouredWith = nullptr;
    } else if (cellArraysStale || colouredWith != dataColor()) {
        arrays.cornerColours(*dataColor(), mesh->nodes, cornerColours);
        colouredWith = dataColor();
    }
    cellArraysStale = false;
    arrays.draw(*context()->contextHandle()->versionFunctions<QOpenGLFunctions_1_4>(), *colours, polygonOffset());
}

void velorinPlot3DViewPrivate::createData()
{
    if (drawingSurface)
        SurfacePlot::createData();
}

void velorinPlot3DViewPrivate::installScales()
{
    for (Axis &axis : coordinates()->axes)
        axis.setScale(new velorinPlot3DUnitScale);
    tickPlanner.setZUnit(zUnit);
}

ParallelEpiped velorinPlot3DViewPrivate::openBox(const ParallelEpiped &box)
{
    auto open = [](double &low, double &high) {
        if (high > low)
            return;
        const double half = high != 0.0 ? std::fabs(high) / 2.0 : 0.5;
        low = high - half;
        high = high + half;
    };
    ParallelEpiped opened = box;
    open(opened.minVertex.x, opened.maxVertex.x);
    open(opened.minVertex.y, opened.maxVertex.y);
    open(opened.minVertex.z, opened.maxVertex.z);
    return opened;
}

bool velorinPlot3DViewPrivate::hasValidContext() const
{
    return context() && context()->isValid();
}

double velorinPlot3DViewPrivate::drawingUnit(const jnxContainerVector<double> &z, long long count)
{
    double largest = 0.0;
    for (long long k = 0; k < std::min(count, z.count()); ++k)
        if (std::isfinite(z.at(k)))
            largest = std::max(largest, std::fabs(z.at(k)));
    if (largest == 0.0 || (largest >= 1e-10 && largest <= 1e10))
        return 1.0;
    // Below 1e-307 the power of ten would be subnormal or zero: the unit
    // stays the smallest normal power of ten.
    const double exponent = std::max(std::floor(std::log10(largest)),
                                     static_cast<double>(std::numeric_limits<double>::min_exponent10));
    return std::pow(10.0, exponent);
}

bool velorinPlot3DViewPrivate::flatLevel(const jnxContainerVector<double> &z, long long count, double &level)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (long long k = 0; k < std::min(count, z.count()); ++k)
        if (std::isfinite(z.at(k))) {
            low = std::min(low, z.at(k));
            high = std::max(high, z.at(k));
        }
    if (!(high > low))
        return false;
    const double precision = 1e-9 * std::max({1.0, std::fabs(low), std::fabs(high)});
    if (high - low > precision)
        return false;
    level = (low + high) / 2.0;
    if (std::fabs(level) <= precision)
        level = 0.0;
    return true;
}

void velorinPlot3DViewPrivate::meshNodes(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                                         const jnxContainerVector<double> &z, double zUnit, TripleField &nodes)
{
    const long long nx = x.count();
    const long long ny = y.count();
    nodes.resize(z.count() < nx * ny ? 0 : static_cast<size_t>(nx * ny));
    if (nodes.empty())
        return;
    for (long long j = 0; j < ny; ++j)
        for (long long i = 0; i < nx; ++i)
            nodes[static_cast<size_t>(nx * j + i)] = Triple(x.at(i), y.at(j), z.at(nx * j + i) / zUnit);
}

void velorinPlot3DViewPrivate::meshCells(long long nx, long long ny, CellField &cells)
{
    cells.resize(nx < 2 || ny < 2 ? 0 : static_cast<size_t>((nx - 1) * (ny - 1)));
    if (cells.empty())
        return;
    for (long long j = 0; j < ny - 1; ++j) {
        for (long long i = 0; i < nx - 1; ++i) {
            const unsigned k = static_cast<unsigned>(nx * j + i);
            const unsigned n = static_cast<unsigned>(nx);
            cells[static_cast<size_t>((nx - 1) * j + i)].assign({k, k + 1, k + 1 + n, k + n});
        }
    }
}

void velorinPlot3DViewPrivate::loadSurface()
{
    releaseFreePages();

    // A new box resets the tic lengths; a surface without cells keeps the ones it had.
    std::vector<std::pair<double, double> > tics;
    for (const Axis &axis : coordinates()->axes) {
        double major = 0.0;
        double minor = 0.0;
        axis.ticLength(major, minor);
        tics.emplace_back(major, minor);
    }

    // The plot paints whenever its scale is set: not before the surface is all loaded.
    holdingPaints = true;
    // A prepared surface brings its nodes; else they are made here.
    double unit = 1.0;
    if (prepared)
        unit = prepared->unit();
    else
        velorinPlot3DSurface::meshNodes(*xValues, *yValues, *zValues, plane, nodes, unit);
    const TripleField &loadedNodes = prepared ? prepared->nodes() : nodes;
    // The cells depend on the grid alone: a refresh of the same grid keeps them.
    const std::pair<long long, long long> grid(loadedNodes.empty() ? 0 : nx, ny);
    if (grid != cellsGrid) {
        meshCells(grid.first, grid.second, cells);
        cellsGrid = grid;
    }
    if (!hasValidContext()) {
        fitCoordinateSystem(loadedNodes);
    } else if (!prepared || !loadPreparedMesh()) {
        loadFromData(loadedNodes, cells);
        meshCellsGrid = grid;
    }
    surfaceShown = !cells.empty();
    cellArraysStale = true;
    if (!surfaceShown) {
        // Nothing to draw: the empty box of a new plot, without numbers.
        createCoordinateSystem(Triple(0, 0, 0), Triple(0, 0, 0));
    } else {
        const ParallelEpiped box = hull();
        const ParallelEpiped opened = openBox(box);
        if (opened.minVertex != box.minVertex || opened.maxVertex != box.maxVertex)
            createCoordinateSystem(opened.minVertex, opened.maxVertex);
    }
    zUnit = unit;
    installScales();

    if (!rescaleBox())
        for (size_t a = 0; a < tics.size(); ++a)
            coordinates()->axes[a].setTicLength(tics[a].first, tics[a].second);
    holdingPaints = false;
}

bool velorinPlot3DViewPrivate::loadPreparedMesh()
{
    // The plot holds its mesh once it was loaded with one.
    auto *mesh = dynamic_cast<CellData *>(actualData_p);
    if (!mesh || prepared->nodes().empty() || prepared->normals().size() != prepared->nodes().size())
        return false;
    // What loading the nodes and cells does, with the normals and the box
    // as the surface brings them: copies into fields that keep their storage.
    mesh->nodes = prepared->nodes();
    if (meshCellsGrid != cellsGrid || mesh->cells.size() != cells.size()) {
        mesh->cells = cells;
        meshCellsGrid = cellsGrid;
    }
    mesh->normals = prepared->normals();
    mesh->setHull(prepared->hull());
    updateData();
    updateNormals();
    createCoordinateSystem();
    return true;
}

void velorinPlot3DViewPrivate::showSurface()
{
    loadSurface();
    double start = 0.0;
    double stop = 0.0;
    coordinates()->axes[Z1].limits(start, stop);
    legendStart = start * zUnit;
    legendStop = stop * zUnit;
    showLegend();
}

void velorinPlot3DViewPrivate::showSurface(const jnxContainerVector<double> *x, const jnxContainerVector<double> *y,
                                           const jnxContainerVector<double> *z, const velorinPlot3DSurface *surface)
{
    prepared = surface;
    xValues = x;
    yValues = y;
    zValues = z;
    nx = x->count();
    ny = y->count();
    nz = z->count();
    showSurface();
}

void velorinPlot3DViewPrivate::warmUp()
{
    const jnxContainerVector<double> *const kept[3] = {xValues, yValues, zValues};
    const velorinPlot3DSurface *const keptSurface = prepared;
    const bool legendWasVisible = legendVisible;
    // What loading a surface sets but loading none leaves as it was.
    const double scales[3] = {xScale(), yScale(), zScale()};
    struct AxisState
    {
        double majorLength, minorLength;
        int majors, minors;
    };
    std::vector<AxisState> axes;
    for (const Axis &axis : coordinates()->axes) {
        AxisState state{0.0, 0.0, axis.majors(), axis.minors()};
        axis.ticLength(state.majorLength, state.minorLength);
        axes.push_back(state);
    }
    warmedUp = true;
    // A surface of a few cells, its values on both sides of zero.
    const int points = 4;
    jnxContainerVector<double> x, y, z;
    for (int k = 0; k < points; ++k) {
        x << k;
        y << k;
    }
    for (int j = 0; j < points; ++j)
        for (int i = 0; i < points; ++i)
            z << i - j;
    legendVisible = true;
    showSurface(&x, &y, &z, nullptr);
    // Into the back buffer only: the paint that follows clears it.
    attachDrawings();
    SurfacePlot::paintGL();

    // The kept vectors again, none standing for a view never given any.
    const jnxContainerVector<double> none;
    legendVisible = legendWasVisible;
    showSurface(kept[0] ? kept[0] : &none, kept[1] ? kept[1] : &none, kept[2] ? kept[2] : &none, keptSurface);
    holdingPaints = true;
    setScale(scales[0], scales[1], scales[2]);
    holdingPaints = false;
    for (size_t a = 0; a < axes.size(); ++a) {
        Axis &axis = coordinates()->axes[a];
        axis.setTicLength(axes[a].majorLength, axes[a].minorLength);
        axis.setMajors(axes[a].majors);
        axis.setMinors(axes[a].minors);
    }
    xValues = kept[0];
    yValues = kept[1];
    zValues = kept[2];
}

void velorinPlot3DViewPrivate::updateGL()
{
    if (!holdingPaints && !placing)
        SurfacePlot::updateGL();
}

void velorinPlot3DViewPrivate::fitCoordinateSystem(const TripleField &loaded)
{
    if (cells.empty())
        return;
    Triple low = loaded.front();
    Triple high = loaded.front();
    for (const Triple &node : loaded) {
        low = Triple(std::min(low.x, node.x), std::min(low.y, node.y), std::min(low.z, node.z));
        high = Triple(std::max(high.x, node.x), std::max(high.y, node.y), std::max(high.z, node.z));
    }
    setHull(ParallelEpiped(low, high));
    createCoordinateSystem();
}

bool velorinPlot3DViewPrivate::rescaleBox()
{
    std::vector<Axis> &axes = coordinates()->axes;
    double start = 0.0;
    double stop = 0.0;
    axes[X1].limits(start, stop);
    const double rx = stop - start;
    axes[Y1].limits(start, stop);
    const double ry = stop - start;
    axes[Z1].limits(start, stop);
    const double rz = stop - start;
    if (!(rx > 0.0) || !(ry > 0.0) || !(rz > 0.0))
        return false;

    double sx = rz / rx;
    double sy = rz / ry;
    double sz = 1.0;
    if (rx >= ry && rx >= rz) {
        sx = 1.0;
        sy = rx / ry;
        sz = rx / rz;
    } else if (ry >= rx && ry >= rz) {
        sx = ry / rx;
        sy = 1.0;
        sz = ry / rz;
    }
    setScale(sx, sy, sz);

    for (Axis &axis : axes) {
        axis.setMajors(4);
        axis.setMinors(2);
    }
    const double ticX = (sx / sy) * rx * 0.02;
    const double ticY = (sy / sx) * ry * 0.02;
    const double ticZ = (sz / sx) * rz * 0.02;
    for (AXIS a : {X1, X2, X3, X4})
        axes[a].setTicLength(ticX, ticX / 2.0);
    for (AXIS a : {Y1, Y2, Y3, Y4})
        axes[a].setTicLength(ticY, ticY / 2.0);
    for (AXIS a : {Z1, Z2, Z3, Z4})
        axes[a].setTicLength(ticZ, ticZ / 2.0);
    return true;
}

QString velorinPlot3DViewPrivate::exportFileName(const QString &name, const QString &filter)
{
    if (!QFileInfo(name).suffix().isEmpty() || filter.isEmpty())
        return name;
    static const QRegularExpression suffix(QStringLiteral("(?:^\\*\\.(?!.*\\()|\\(\\*\\.)(\\w+)"));
    const QRegularExpressionMatch match = suffix.match(filter);
    if (!match.hasMatch())
        return name;
    return name + QLatin1Char('.') + match.captured(1);
}

bool velorinPlot3DViewPrivate::writePicture(const QString &fileName, QString *reason)
{
    const auto failed = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!hasValidContext())
        return failed(QStringLiteral("the view has no OpenGL context to draw with"));
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("pdf") || suffix == QLatin1String("ps")) {
        const QString format = suffix.toUpper();
        // The page as the view stands: never turned sideways for a wide view.
        if (auto *writer = dynamic_cast<VectorWriter *>(IO::outputHandler(format)))
            writer->setLandscape(VectorWriter::OFF);
        // The document is drawn into a file of its own, then written whole.
        // It takes the primitives in the order drawn, which
        // drawDocumentSurface makes back to front: no sort, no splitting.
        const QTemporaryDir drawing;
        const QString drawn = drawing.filePath(QStringLiteral("picture.") + suffix);
        exporting = true;
        const bool saved = drawing.isValid() && saveVector(drawn, format, VectorWriter::NATIVE, VectorWriter::NOSORT);
        exporting = false;
        QFile document(drawn);
        if (!saved || !document.open(QIODevice::ReadOnly))
            return failed(QStringLiteral("the document could not be drawn"));
        QString why;
        return jnxWholeFile::save(fileName, document.readAll(), &why) || failed(why);
    }
    const bool svg = suffix == QLatin1String("svg");
    if (!svg && !QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
        return failed(QStringLiteral("no picture of the suffix \"%1\" can be written").arg(suffix));
    const QImage image = grabFrameBuffer(false);
    if (image.isNull())
        return failed(QStringLiteral("the view's picture could not be taken"));
    jnxWholeFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    if (!svg) {
        QImageWriter writer(&file, suffix.toLatin1());
        if (!writer.write(image))
            return failed(file.discard(writer.errorString()));
    } else {
        // An SVG document holding the picture of the view.
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(image.size());
        generator.setViewBox(image.rect());
        generator.setTitle(title);
        QPainter painter;
        if (!painter.begin(&generator))
            return failed(file.discard(QStringLiteral("the picture could not be drawn")));
        painter.drawImage(0, 0, image);
        painter.end();
    }
    // A device that refused bytes kept why, which the commit tells.
    return file.commit() || failed(file.errorString());
}
