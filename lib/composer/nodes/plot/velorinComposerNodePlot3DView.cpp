#include "velorinComposerNodePlot3DView.h"
#include "velorinComposerNodeCommon.h"
#include "velorinComposerNodePlotSupport.h"

#include <jnxComposerScalar.h>
#include <jnxLineReader.h>
#include <jnxLogger.h>
#include <velorinPlot3DSurface.h>
#include <velorinPlot3DView.h>

#include <QPointer>
#include <QThread>
#include <QRegularExpression>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{
const char *const malformed = "malformed surface text in SurfacePlot node!";

// The count in the second part of a header line; false when it has none.
bool header(const QString &line, long long &count)
{
    const QStringList parts = velorinComposerNodePlotSupport::fields(line);
    if (parts.size() < 2)
        return false;
    count = parts.at(1).toLongLong();
    return count >= 0;
}

const char *const nodeName = "SurfacePlot";

// Logs why the file could not be read further.
bool refuse(const jnxLineReader &in)
{
    return velorinComposerNodePlotSupport::refuse(in, nodeName);
}

// count whitespace-separated numbers into v, from the current line on; the
// rest of the line holding the last number is dropped. False, with the
// reason logged, when a line is too long; false too when a stop is requested.
bool numbers(jnxLineReader &in, long long count, jnxContainerVector<double> &v, const jnxComposerNode &node)
{
    v.clear();
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList words;
    QString line;
    for (long long i = 0; i < count; ++i) {
        while (words.isEmpty() && !in.atEnd()) {
            if (!velorinComposerNodePlotSupport::readLine(in, line, node, nodeName))
                return false;
            words = line.split(spaces, Qt::SkipEmptyParts);
        }
        v.append(words.isEmpty() ? 0.0 : words.takeFirst().toDouble());
    }
    return true;
}

// True when every value is a finite number.
bool finite(const jnxContainerVector<double> &values)
{
    for (long long k = 0; k < values.count(); ++k)
        if (!std::isfinite(values.at(k)))
            return false;
    return true;
}

// One allocation of the target's final size, not one at each growth.
void copy(jnxContainerVector<double> &target, const jnxContainerVector<double> &source)
{
    target.clear();
    target.reserve(source.count());
    for (long long i = 0; i < source.count(); ++i)
        target.append(source.at(i));
}
}

class velorinComposerNodePlot3DViewPrivate
{
public:
    velorinPlot3DView *view = nullptr;
    jnxContainerVector<double> *x = nullptr;
    jnxContainerVector<double> *y = nullptr;
    jnxContainerVector<double> *z = nullptr;
    jnxComposerTransmitterReceiver<QString> file;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiverVector<double> vectorX;
    jnxComposerTransmitterReceiverVector<double> vectorY;
    jnxComposerTransmitterReceiverVector<double> vectorZ;
    jnxComposerTransmitterReceiver<QString> title;
    jnxComposerTransmitterReceiver<QString> axisTitleX;
    jnxComposerTransmitterReceiver<QString> axisTitleY;
    jnxComposerTransmitterReceiver<QString> axisTitleZ;
    jnxComposerTransmitterReceiver<QString> legendTitle;
    jnxComposerTransmitterReceiver<long long> time;
    jnxComposerTransmitterReceiver<QString> viewName;
    jnxComposerTransmitterEmitter<jnxAbstractView> emitter;
    // Whether run() read the File input into x, y and z.
    bool fileRead = false;
    // Set while the view has not yet drawn the surface last handed to it
    // (its redraw queued to the GUI thread); shared with the queued redraw,
    // which may outlive the node.
    std::shared_ptr<std::atomic<bool>> drawing = std::make_shared<std::atomic<bool>>(false);
    // Set once the node is asked to stop, until its next run; shared with
    // the queued redraw, which a stopped run's view does not need.
    std::shared_ptr<std::atomic<bool>> stopped = std::make_shared<std::atomic<bool>>(false);
    // Whether run() found the view still drawing: this pass hands it nothing.
    bool skipped = false;
    // The surface of the last step that passed undrawn since one was drawn
    // (only while the run goes on finite surfaces).
    std::unique_ptr<velorinPlot3DSurface> kept;
    // The surface of this step, made on the evaluation thread, for onRun()
    // to hand to the view.
    std::unique_ptr<velorinPlot3DSurface> prepared;
    // The view last shown in, while it lives.
    QPointer<velorinPlot3DView> shownIn;
    // The colour table of that view as last shown, for the next surfaces
    // to bring their colours: set on the GUI thread, read on the
    // evaluation thread.
    std::mutex colourTableLock;
    Qwt3D::ColorVector colourTable;

    // The surface to draw of the three vectors: their copies and mesh, and
    // their colours in the colour table last shown; null when z does not
    // hold a value for each node or holds one not finite.
    velorinPlot3DSurface *prepare(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                                  const jnxContainerVector<double> &z)
    {
        if (x.count() * y.count() != z.count() || !finite(z))
            return nullptr;
        Qwt3D::ColorVector table;
        {
            const std::lock_guard<std::mutex> locked(colourTableLock);
            table = colourTable;
        }
        return new velorinPlot3DSurface(x, y, z, table);
    }

    // Hands the surface to the view, which keeps a pointer to what it shows:
    // it belongs to the view (through an owner object among its children)
    // and outlives this node and its composition, and replaces the surface
    // the view held before. The view redraws once the run that waits for
    // this node has gone on, rather than while it waits, and until then the
    // next time steps pass undrawn.
    void show(velorinPlot3DView *target, velorinPlot3DSurface *shown)
    {
        const QString ownerName = QStringLiteral("velorinComposerNodePlot3DViewShown");
        const QList<QObject *> replaced = target->findChildren<QObject *>(ownerName, Qt::FindDirectChildrenOnly);
        QObject *owner = new QObject(target);
        owner->setObjectName(ownerName);
        QObject::connect(owner, &QObject::destroyed, [shown] { delete shown; });
        target->setSurface(shown);
        qDeleteAll(replaced);
        shownIn = target;
        {
            const std::lock_guard<std::mutex> locked(colourTableLock);
            colourTable = target->colourTable();
        }
        const std::shared_ptr<std::atomic<bool>> pending = drawing;
        const std::shared_ptr<const std::atomic<bool>> dropped = stopped;
        pending->store(true);
        QMetaObject::invokeMethod(
            target,
            [target, pending, dropped] {
                if (!dropped->load())
                    target->update();
                pending->store(false);
            },
            Qt::QueuedConnection);
    }
};

velorinComposerNodePlot3DView::velorinComposerNodePlot3DView() : d(new velorinComposerNodePlot3DViewPrivate)
{
    velorinComposerNodeCommon::attach(this,
                                      {&d->file, &d->grid, &d->vectorX, &d->vectorY, &d->vectorZ, &d->title,
                                       &d->axisTitleX, &d->axisTitleY, &d->axisTitleZ, &d->legendTitle, &d->time,
                                       &d->viewName},
                                      {}, {&d->emitter});
}

velorinComposerNodePlot3DView::~velorinComposerNodePlot3DView()
{
    // The run has ended (the composition is cleared on the view's thread):
    // the surface of its last steps, passed undrawn, is shown; not after a
    // stop, whose views are no result.
    if (d->kept && !stopRequested() && d->shownIn && d->shownIn->thread() == QThread::currentThread())
        d->show(d->shownIn, d->kept.release());
    delete d->x;
    delete d->y;
    delete d->z;
    d->x = d->y = d->z = nullptr;
    delete d;
}

QString velorinComposerNodePlot3DView::type() const
{
    return QStringLiteral("velorinPlot3DView");
}

QString velorinComposerNodePlot3DView::titleHint() const
{
    return QStringLiteral("Surface plot view");
}

QString velorinComposerNodePlot3DView::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"File", "Grid", "Vector x", "Vector y", "Vector z", "Title",
                                             "X axis title", "Y axis title", "Z axis title", "Legend title", "Time",
                                             "Object view name"},
                                            jnxComposerNodeLeafView::inputLabelHint(port));
}

QString velorinComposerNodePlot3DView::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"View"}, jnxComposerNodeLeafView::outputLabelHint(port));
}

bool velorinComposerNodePlot3DView::isAbstractView() const
{
    return true;
}

QString velorinComposerNodePlot3DView::abstractViewType() const
{
    return QStringLiteral("velorinPlot3DView");
}

void velorinComposerNodePlot3DView::requestStop()
{
    velorinComposerNodeView::requestStop();
    d->stopped->store(true);
}

bool velorinComposerNodePlot3DView::queuesRun() const
{
    if (d->skipped)
        return false;
    if (d->time.isEmpty())
        return true;
    const long long *time = d->time.readOnlyData();
    return time && *time >= 0;
}

bool velorinComposerNodePlot3DView::open(const QString &text)
{
    return velorinComposerNodePlotSupport::namesFile(text) ? readFile(text) : readContent(text);
}

bool velorinComposerNodePlot3DView::readFile(const QString &fileName)
{
    jnxLineReader in;
    if (!in.open(fileName))
        return refuse(in);
    QString line;
    if (!in.readLine(line))
        return refuse(in);
    jnxContainerVector<double> read[3];
    for (jnxContainerVector<double> &values : read) {
        long long count = 0;
        if (in.atEnd()) {
            velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning, malformed);
            return false;
        }
        if (!in.readLine(line))
            return refuse(in);
        if (!header(line, count)) {
            velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning, malformed);
            return false;
        }
        // Every value takes at least one character of the file.
        if (count > in.size() || count > jnxComposerScalar::maximumSize) {
            velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning,
                                           "surface file counts more values than it holds in SurfacePlot node!");
            return false;
        }
        if (!numbers(in, count, values, *this))
            return false;
    }
    copy(*d->x, read[0]);
    copy(*d->y, read[1]);
    copy(*d->z, read[2]);
    return true;
}

bool velorinComposerNodePlot3DView::readContent(const QString &content)
{
    auto fail = [] {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning, malformed);
        return false;
    };
    // The lines of content that are not empty, each in turn in line.
    const int size = content.size();
    int at = 0;
    QStringRef line;
    const auto next = [&] {
        while (at < size) {
            int end = content.indexOf(QLatin1Char('\n'), at);
            if (end < 0)
                end = size;
            line = content.midRef(at, end - at);
            at = end + 1;
            if (!line.isEmpty())
                return true;
        }
        return false;
    };
    if (!next())
        return fail();
    const unsigned blocks = line.trimmed().toUInt();
    jnxContainerVector<double> read[3];
    for (unsigned b = 0; b < blocks; ++b) {
        for (jnxContainerVector<double> &v : read) {
            if (!next())
                return fail();
            const qulonglong count = line.trimmed().toULongLong();
            // Every value takes a line of one character at least.
            if (count > qulonglong(size - at + 1) / 2)
                return fail();
            v.clear();
            for (qulonglong i = 0; i < count; ++i) {
                if (!next())
                    return fail();
                // A few thousand values take well under a millisecond.
                if (i % 4096 == 4095 && stopRequested())
                    return false;
                v.append(velorinComposerNodePlotSupport::toDouble(line));
            }
        }
    }
    if (blocks > 0) {
        copy(*d->x, read[0]);
        copy(*d->y, read[1]);
        copy(*d->z, read[2]);
    }
    return true;
}

void velorinComposerNodePlot3DView::run()
{
    // A time step refreshed while the view still draws the last one passes
    // undrawn: the run goes on instead of waiting for the window. Its surface
    // is kept, replacing the one kept before, and shown when the node goes
    // (after the run) unless a later step was drawn: the view ends on the
    // last surface. The stop of an earlier run is cleared; one asked while
    // this run starts stands: the exchange sees the flag requestStop() set
    // after the request, and with it the request.
    d->stopped->exchange(false);
    if (stopRequested())
        d->stopped->store(true);
    const long long *time = d->time.isEmpty() ? nullptr : d->time.readOnlyData();
    d->skipped = time && *time >= 0 && d->drawing->load();
    d->prepared.reset();
    // A surface takes tens of milliseconds to build: none after a stop.
    d->fileRead = false;
    if (stopRequested())
        return;
    if (d->skipped) {
        const jnxContainerVector<double> *x = nullptr, *y = nullptr, *z = nullptr;
        if (d->file.isEmpty() && !surfaceInputs(x, y, z))
            if (velorinPlot3DSurface *surface = d->prepare(*x, *y, *z))
                d->kept.reset(surface);
        return;
    }
    // The File input is read here, on the evaluation thread: what the read
    // throws ends the run, not the program, and a stop request reaches it;
    // not on a step the time condition lets pass undrawn.
    if (queuesRun() && !d->file.isEmpty()) {
        if (!d->x) {
            d->x = new jnxContainerVector<double>;
            d->y = new jnxContainerVector<double>;
            d->z = new jnxContainerVector<double>;
        }
        d->fileRead = open(velorinComposerNodePlotSupport::text(d->file));
        if (d->fileRead && !stopRequested())
            d->prepared.reset(d->prepare(*d->x, *d->y, *d->z));
    } else if (queuesRun()) {
        // The copies and the mesh are made here: the GUI thread only loads them.
        const jnxContainerVector<double> *x = nullptr, *y = nullptr, *z = nullptr;
        if (!surfaceInputs(x, y, z))
            d->prepared.reset(d->prepare(*x, *y, *z));
    }
    // A stop during the build leaves the view as it was.
    if (stopRequested()) {
        d->prepared.reset();
        d->fileRead = false;
        return;
    }
    velorinComposerNodeView::run();
}

const char *velorinComposerNodePlot3DView::surfaceInputs(const jnxContainerVector<double> *&x,
                                                         const jnxContainerVector<double> *&y,
                                                         const jnxContainerVector<double> *&z)
{
    x = y = z = nullptr;
    if (!d->grid.isEmpty()) {
        const velorinStructuredGrid *grid = d->grid.readOnlyData();
        if (!grid)
            return "";
        if (grid->numberOfDimensions() < 2)
            return "grid has fewer than two dimensions in SurfacePlotView node!";
        x = d->vectorX.isEmpty() ? &grid->coordinates(0) : d->vectorX.readOnlyData();
        y = d->vectorY.isEmpty() ? &grid->coordinates(1) : d->vectorY.readOnlyData();
    } else {
        if (d->vectorX.isEmpty())
            return "no vector x specified in SurfacePlotView node!";
        if (d->vectorY.isEmpty())
            return "no vector y specified in SurfacePlotView node!";
        x = d->vectorX.readOnlyData();
        y = d->vectorY.readOnlyData();
    }
    if (d->vectorZ.isEmpty())
        return "no vector z specified in SurfacePlotView node!";
    z = d->vectorZ.readOnlyData();
    return x && y && z ? nullptr : "";
}

void velorinComposerNodePlot3DView::onRun()
{
    using C = velorinComposerNodeCommon;
    using S = velorinComposerNodePlotSupport;
    velorinPlot3DView *view = S::target(this, d->view, d->viewName);
    if (!view)
        return C::log(C::Warning, "no implementation specified in SurfacePlotView node!");
    const jnxContainerVector<double> *x = nullptr, *y = nullptr, *z = nullptr;
    if (!d->file.isEmpty()) {
        if (!d->fileRead)
            return;
        x = d->x;
        y = d->y;
        z = d->z;
    } else if (const char *refused = surfaceInputs(x, y, z)) {
        if (*refused)
            C::log(C::Warning, refused);
        return;
    }

    const long long nx = x->count(), ny = y->count(), nz = z->count();
    if (nz != nx * ny) {
        if (jnxLogger::instance()->level() <= C::Warning)
            jnxLogEngine(C::Warning).stream().noquote()
                << "vector z have a wrong size in SurfacePlot node!" << nx * ny << nz;
        return;
    }
    // NaN or infinite values cannot be drawn: say which surface holds them,
    // and where the first lies (z runs along x first: a row a value of y).
    long long nonFinite = 0, first = -1;
    for (long long k = 0; k < nz; ++k)
        if (!std::isfinite(z->at(k))) {
            ++nonFinite;
            if (first < 0)
                first = k;
        }
    if (nonFinite > 0) {
        const QString title = d->title.isEmpty() ? view->title() : S::text(d->title);
        const long long column = first % nx, row = first / nx;
        if (jnxLogger::instance()->level() <= C::Warning)
            jnxLogEngine(C::Warning).stream().noquote()
                << QStringLiteral("surface \"%1\" not drawn: %2 of its %3 values are NaN or infinite, the first "
                                  "(%4) at column %5, row %6 (x = %7, y = %8) in SurfacePlot node!")
                       .arg(title)
                       .arg(nonFinite)
                       .arg(nz)
                       .arg(z->at(first))
                       .arg(column)
                       .arg(row)
                       .arg(x->at(column))
                       .arg(y->at(row));
        return;
    }
    d->kept.reset();
    velorinPlot3DSurface *surface = d->prepared.release();
    d->show(view, surface ? surface : new velorinPlot3DSurface(*x, *y, *z));
    if (!d->title.isEmpty())
        view->setTitle(S::text(d->title));
    if (!d->axisTitleX.isEmpty())
        view->setAxisTitleX(S::text(d->axisTitleX));
    if (!d->axisTitleY.isEmpty())
        view->setAxisTitleY(S::text(d->axisTitleY));
    if (!d->axisTitleZ.isEmpty())
        view->setAxisTitleZ(S::text(d->axisTitleZ));
    if (!d->legendTitle.isEmpty())
        view->setLegendTitle(S::text(d->legendTitle));
    d->emitter.setData(view);
}
