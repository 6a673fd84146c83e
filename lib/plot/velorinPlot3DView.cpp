/*
 * Wraps a 3-D surface plot in the interface of the abstract view. The setters keep their values in
 * the private plot object d or in its coordinate system, where the getters read them back, and
 * pass them on to the legend or to the tick planner, which writes the texts. The setters don't
 * call update() themselves, so a caller changes what it needs and then calls it once. Methods that
 * use d test it first, and without it do nothing or return a default. Data comes in through
 * setData() or setSurface() and goes out as text through writeContent() or as a picture through
 * onExport().
 */
#include "velorinPlot3DView.h"

#include "jnxAbstractViewFactory.h"
#include "jnxContainerVector.h"
#include "jnxNumberText.h"
#include "velorinExporter.h"
#include "velorinPlot3DLevelLines.h"
#include "velorinPlot3DSurface.h"
#include "velorinPlot3DTableColour.h"
#include "velorinPlot3DUnitScale.h"
#include "velorinPlot3DViewPrivate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QProgressDialog>
#include <QStringList>
#include <QThread>
#include <QWindow>

using namespace Qwt3D;

namespace
{
const char *const fontFamily = velorinPlot3DViewPrivate::fontFamily;
// How long the note of an export paints itself before the work starts.
const qint64 notePaintMs = 150;

// Drops the colour's own alpha, so a translucent colour is drawn solid.
RGBA opaque(const QColor &color)
{
    return RGBA(color.redF(), color.greenF(), color.blueF(), 1.0);
}

// Limits of an axis; an empty or reversed range becomes one unit around max.
void setAxisLimits(Axis &axis, double min, double max)
{
    // Only max counts in the first case: 3 .. 3 and 5 .. 3 both become 2.5 .. 3.5. A NaN limit
    // fails the comparison and is passed on as it is.
    if (min >= max)
        axis.setLimits(max - 0.5, max + 0.5);
    else
        axis.setLimits(min, max);
}

// Asks for the file to export to, its suffix taken from the chosen filter
// when the name has none; empty when declined. The dialog is gone on return.
QString askExportFile(QWidget *parent, const QString &title)
{
    QStringList filters;
    filters << QStringLiteral("PDF Documents (*.pdf)") << QStringLiteral("SVG Documents (*.svg)")
            << QStringLiteral("Postscript Documents (*.ps)");
    // These filters depend on the image plugins found at run time. A format jpg becomes "JPG
    // (*.jpg)".
    for (const QByteArray &format : QImageWriter::supportedImageFormats()) {
        const QString name = QString::fromLatin1(format);
        filters << QStringLiteral("%1 (*.%2)").arg(name.toUpper(), name);
    }
    QFileDialog dialog(parent, title, QDir::homePath(), filters.join(QStringLiteral(";;")));
    // As a child of the plot the dialog would inherit the style sheet set there with
    // setStyleSheet(); its own sheet takes precedence.
    dialog.setStyleSheet(QStringLiteral("background-color: none ; color: none; background: none;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return velorinPlot3DViewPrivate::exportFileName(dialog.selectedFiles().first(), dialog.selectedNameFilter());
}

void setAxisScaleType(Axis &axis, velorinPlot3DView::Scale scale)
{
    // Any value other than LogScale gives the linear scale. The axis takes ownership of the scale
    // object, so it must come from the heap and is not deleted here.
    if (scale == velorinPlot3DView::LogScale)
        axis.setScale(LOG10SCALE);
    else
        axis.setScale(new velorinPlot3DUnitScale);
}

// Appends the count of values, then each value, one a line, handing the
// text to write each time it holds a piece; false once write refuses.
bool appendVector(QByteArray &text, const jnxContainerVector<double> *values,
                  const std::function<bool(const QByteArray &)> &write)
{
    constexpr int pieceSize = 1 << 16;
    const long long count = values->count();
    jnxNumberText::append(text, count);
    text += '\n';
    for (long long i = 0; i < count; ++i) {
        jnxNumberText::append(text, values->at(i));
        text += '\n';
        // A piece is handed over at 65536 bytes or a little more, since lines are not split. What
        // stays below that is left in text for the next vector or for the caller to write.
        if (text.size() >= pieceSize) {
            if (!write(text))
                return false;
            // Without this the next piece would repeat the lines already written.
            text.resize(0);
        }
    }
    return true;
}
} // namespace

velorinPlot3DView::velorinPlot3DView(QWidget *parent) : jnxAbstractView(nullptr), d(new velorinPlot3DViewPrivate(parent))
{
    setLegendVisible(true);
    setBoxVisible(true);
    d->background = Qt::white;
    d->foreground = Qt::black;
    d->setOrtho(true);
    d->setZoom(0.5);
    d->setPlotStyle(FILLED);
    // Lighting is a state of the GL context, so it is switched on here only when there is one.
    if (d->hasValidContext())
        d->enableLighting(true);
    d->setRotation(30, 0, 15);
    setTitleSize(17);
    setAxisTitleSize(15);
    // The installed plot cannot report its legend font: start from a known one.
    setLegendSize(10);
}

velorinPlot3DView::~velorinPlot3DView()
{
    if (!d)
        return;
    // The plot, then its stand, which takes the plot's holder with it.
    QWidget *stand = d->stand;
    // The stand was read from d beforehand, because d cannot be used once it is deleted.
    delete d;
    delete stand;
}

bool velorinPlot3DView::registered()
{
    // The type name is the one identifier() returns; change both together.
    return jnxAbstractViewFactory::instance()->registerViewType(QStringLiteral("velorinPlot3DView"), createPlot3DView,
                                                                QStringLiteral("velorinPlot3DView"));
}

QString velorinPlot3DView::identifier() const
{
    return QStringLiteral("velorinPlot3DView");
}

QString velorinPlot3DView::content() const
{
    return writtenContent();
}

bool velorinPlot3DView::writeContent(const std::function<bool(const QByteArray &)> &write) const
{
    // Having no data is a success that writes nothing, not even the leading "1". Only x is tested:
    // y and z are taken to be set whenever x is.
    if (!d || !d->xValues || d->xValues->count() == 0)
        return true;
    QByteArray text("1\n");
    // The vectors share one text, so a piece may span two of them. Two x, one y and two z values
    // give 1 + 3 + 2 + 3 = 9 lines. The last write hands over the remainder, and the first refusal
    // ends the chain with false.
    return appendVector(text, d->xValues, write) && appendVector(text, d->yValues, write)
        && appendVector(text, d->zValues, write) && (text.isEmpty() || write(text));
}

qint64 velorinPlot3DView::contentSizeHint() const
{
    if (!d || !d->xValues || d->xValues->count() == 0)
        return 0;
    // "1", then per vector its count and its values, each on a line.
    qint64 bytes = 2;
    // Follows the layout of writeContent() and must change with it. A vector of 100 values adds 3
    // digits and a line end for its count, 100 line ends, and the estimated length of the numbers.
    for (const jnxContainerVector<double> *values : {d->xValues, d->yValues, d->zValues}) {
        const qint64 count = values->count();
        bytes += QByteArray::number(count).size() + 1 + count
            + jnxNumberText::estimatedLength(count, [values](qint64 i) { return values->at(i); });
    }
    return bytes;
}

void velorinPlot3DView::clear()
{
    // Keeps the surface and its data; this is only a repaint.
    update();
}

QWidget *velorinPlot3DView::widget()
{
    // Callers get the stand that holds the plot, not the plot itself.
    return d ? d->stand : nullptr;
}

void velorinPlot3DView::setData(const jnxContainerVector<double> *x, const jnxContainerVector<double> *y,
                                const jnxContainerVector<double> *z)
{
    // One missing vector is enough to leave the present surface in place.
    if (!d || !x || !y || !z)
        return;
    d->showSurface(x, y, z, nullptr);
    noteDrawn();
}

void velorinPlot3DView::setSurface(const velorinPlot3DSurface *surface)
{
    if (!d || !surface)
        return;
    // Takes the same path as setData(), but hands over the surface along with the addresses of its
    // own vectors.
    d->showSurface(&surface->x(), &surface->y(), &surface->z(), surface);
    noteDrawn();
}

Qwt3D::ColorVector velorinPlot3DView::colourTable() const
{
    return d && d->dataColor() ? velorinPlot3DTableColour::tableOf(*d->dataColor()) : Qwt3D::ColorVector();
}

const jnxContainerVector<double> *velorinPlot3DView::dataX() const
{
    return d ? d->xValues : nullptr;
}

const jnxContainerVector<double> *velorinPlot3DView::dataY() const
{
    return d ? d->yValues : nullptr;
}

const jnxContainerVector<double> *velorinPlot3DView::dataZ() const
{
    return d ? d->zValues : nullptr;
}

void velorinPlot3DView::legendLimits(double &start, double &stop) const
{
    start = d ? d->legendStart : 0.0;
    stop = d ? d->legendStop : 0.0;
}

long long velorinPlot3DView::numberOfPointsX() const
{
    return d ? d->nx : 0;
}

long long velorinPlot3DView::numberOfPointsY() const
{
    return d ? d->ny : 0;
}

long long velorinPlot3DView::numberOfPointsZ() const
{
    return d ? d->nz : 0;
}

void velorinPlot3DView::isolines(int first, int second, double level, QList<QVector<double> > &firstValues,
                                 QList<QVector<double> > &secondValues) const
{
    // Emptied before the test for data, so that a caller reusing its lists never keeps old lines.
    firstValues.clear();
    secondValues.clear();
    if (!d || !d->xValues || !d->yValues || !d->zValues)
        return;
    velorinPlot3DLevelLines::extract(*d->xValues, *d->yValues, *d->zValues, first, second, level, firstValues,
                                     secondValues);
}

void velorinPlot3DView::setTitle(const QString &title)
{
    if (!d)
        return;
    d->title = title;
    d->stand->setToolTip(title);
    d->tickPlanner.setPlotTitle(title, QFont(fontFamily, d->titleSize));
    // The title stands in room kept above the box, so both its text and its size end with this
    // call; the axis titles do not need it.
    d->keepRoomForTexts();
}

QString velorinPlot3DView::title() const
{
    return d ? d->title : QString();
}

void velorinPlot3DView::setTitleSize(const int &size)
{
    if (!d)
        return;
    d->titleSize = size;
    // The planner takes text and font in one call, so the stored title goes along with the new
    // size.
    d->tickPlanner.setPlotTitle(d->title, QFont(fontFamily, size));
    d->keepRoomForTexts();
}

int velorinPlot3DView::titleSize() const
{
    return d ? d->titleSize : 0;
}

void velorinPlot3DView::setAxisTitleX(const QString &title)
{
    if (!d)
        return;
    d->axisTitleX = title;
    // The title goes to the planner and not to the axis; the field only serves the getter.
    d->tickPlanner.setAxisTitle(0, title);
}

void velorinPlot3DView::setAxisTitleY(const QString &title)
{
    if (!d)
        return;
    d->axisTitleY = title;
    d->tickPlanner.setAxisTitle(1, title);
}

void velorinPlot3DView::setAxisTitleZ(const QString &title)
{
    if (!d)
        return;
    d->axisTitleZ = title;
    d->tickPlanner.setAxisTitle(2, title);
}

QString velorinPlot3DView::axisTitleX() const
{
    return d ? d->axisTitleX : QString();
}

QString velorinPlot3DView::axisTitleY() const
{
    return d ? d->axisTitleY : QString();
}

QString velorinPlot3DView::axisTitleZ() const
{
    return d ? d->axisTitleZ : QString();
}

void velorinPlot3DView::setAxisTitleSize(const int &size)
{
    if (!d)
        return;
    // The planner writes the titles in its own font, but the axes need this one too:
    // axisTitleSize() keeps no field and reads the size back from axis X1.
    for (Axis &axis : d->coordinates()->axes)
        axis.setLabelFont(fontFamily, size, QFont::Normal, false);
    d->tickPlanner.setAxisTitleFont(QFont(fontFamily, size));
}

int velorinPlot3DView::axisTitleSize() const
{
    return d ? d->coordinates()->axes[X1].labelFont().pointSize() : 0;
}

void velorinPlot3DView::setLegendTitle(const QString &title)
{
    if (!d)
        return;
    d->legendTitle = title;
    d->tickPlanner.setLegendTitle(title);
}

QString velorinPlot3DView::legendTitle() const
{
    return d ? d->legendTitle : QString();
}

void velorinPlot3DView::setLegendSize(const int &size)
{
    if (!d)
        return;
    // Size, visibility and orientation are recorded first, because showLegend() takes no arguments
    // and has to find them in d.
    d->legendSize = size;
    d->showLegend();
}

int velorinPlot3DView::legendSize() const
{
    return d ? d->legendSize : 0;
}

void velorinPlot3DView::setLegendVisible(bool visible)
{
    if (!d)
        return;
    d->legendVisible = visible;
    d->showLegend();
}

bool velorinPlot3DView::isLegendVisible() const
{
    return d && d->legendVisible;
}

void velorinPlot3DView::setLegendOrientation(LegendOrientation orientation)
{
    if (!d)
        return;
    d->legendVertical = orientation == LegendVertical;
    // A standing bar runs from bottom to top with its scale side on the left, a lying one from
    // left to right with its scale side at the bottom.
    if (d->legendVertical)
        d->legend()->setOrientation(ColorLegend::BottomTop, ColorLegend::Left);
    else
        d->legend()->setOrientation(ColorLegend::LeftRight, ColorLegend::Bottom);
    d->showLegend();
}

int velorinPlot3DView::legendOrientation() const
{
    // Vertical is also the answer when there is no plot.
    return d && !d->legendVertical ? LegendHorizontal : LegendVertical;
}

void velorinPlot3DView::setBoxVisible(bool visible)
{
    // Hiding the box falls back to the frame style, so the axes remain. isBoxVisible() relies on
    // BOX being set only for the visible case.
    if (d)
        d->setCoordinateStyle(visible ? BOX : FRAME);
}

bool velorinPlot3DView::isBoxVisible() const
{
    return d && d->coordinates()->style() == BOX;
}

void velorinPlot3DView::setForegroundColor(const QColor &color)
{
    if (!d)
        return;
    // The tick planner writes every text in the number colour.
    const RGBA rgba = opaque(color);
    d->coordinates()->setAxesColor(rgba);
    d->coordinates()->setLabelColor(rgba);
    d->coordinates()->setGridLinesColor(rgba);
    d->coordinates()->setNumberColor(rgba);
    // Kept with its alpha, so the getter returns the colour as set although it is drawn opaque.
    d->foreground = color;
}

QColor velorinPlot3DView::foregroundColor() const
{
    return d ? d->foreground : QColor();
}

void velorinPlot3DView::setBackgroundColor(const QColor &color)
{
    if (!d)
        return;
    // The qualifier makes sure the library's own setter runs, whatever a derived class declares
    // under that name.
    d->Plot3D::setBackgroundColor(opaque(color));
    d->background = color;
}

QColor velorinPlot3DView::backgroundColor() const
{
    return d ? d->background : QColor();
}

void velorinPlot3DView::setAxisScaleX(const double &min, const double &max)
{
    if (d)
        setAxisLimits(d->coordinates()->axes[X1], min, max);
}

void velorinPlot3DView::setAxisScaleY(const double &min, const double &max)
{
    if (d)
        setAxisLimits(d->coordinates()->axes[Y1], min, max);
}

void velorinPlot3DView::setAxisScaleZ(const double &min, const double &max)
{
    // The z axis is drawn in units of zUnit: with a unit of 1000, limits of 2000 .. 6000 become 2
    // .. 6. The division uses the unit in force at this call.
    if (d)
        setAxisLimits(d->coordinates()->axes[Z1], min / d->zUnit, max / d->zUnit);
}

void velorinPlot3DView::setAxisScaleX(Scale scale)
{
    if (d)
        setAxisScaleType(d->coordinates()->axes[X1], scale);
}

void velorinPlot3DView::setAxisScaleY(Scale scale)
{
    if (d)
        setAxisScaleType(d->coordinates()->axes[Y1], scale);
}

void velorinPlot3DView::setAxisScaleZ(Scale scale)
{
    if (d)
        setAxisScaleType(d->coordinates()->axes[Z1], scale);
}

void velorinPlot3DView::setStyleSheet(const QString &styleSheet)
{
    if (d)
        d->setStyleSheet(styleSheet);
}

void velorinPlot3DView::update()
{
    // A hidden view paints when it is shown again.
    if (!d || !d->hasValidContext() || !d->isVisible())
        return;
    // The drawing data is refreshed before the paint; the other way round, the paint would still
    // show the old state.
    d->updateData();
    d->makeCurrent();
    d->updateGL();
}

void velorinPlot3DView::onExport()
{
    if (!d || !d->isVisible())
        return;
    const QString fileName = askExportFile(d, d->title);
    // The plot may be deleted while a dialog runs its event loop, so d is tested both before and
    // after acceptChoice().
    if (fileName.isEmpty() || !d || !velorinExporter::acceptChoice(d, QStringLiteral("export file"), fileName) || !d)
        return;
    // A sign of the work while it holds the window: a busy cursor and a
    // note of the file being written.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The pointer turns null if the note is deleted along with its parent, the plot. The null
    // label leaves out the cancel button, and the range 0 .. 0 shows a busy bar without a
    // percentage.
    QPointer<QProgressDialog> progress =
        new QProgressDialog(QStringLiteral("Writing %1").arg(QFileInfo(fileName).fileName()), QString(), 0, 0, d);
    progress->setWindowTitle(QStringLiteral("Velorin"));
    progress->setWindowModality(Qt::WindowModal);
    // By default the dialog would hold itself back for a few seconds.
    progress->setMinimumDuration(0);
    progress->show();
    // The window draws itself where the file dialog stood, and the note,
    // before the work holds the event loop. A new window shows black until
    // the display server has mapped it and the note has painted itself: that
    // is waited for (within a second), and the painting made at once. A
    // window manager that syncs with its windows shows a frame only once one
    // is painted after its request, which may come after the mapping: the
    // note paints itself again for a moment, answering the requests meanwhile.
    QElapsedTimer waiting;
    waiting.start();
    // User input is held back here and in the loops below, so that a click cannot start a second
    // export inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Ends when the note is exposed, when it is gone, or after 1000 ms, so a display that never
    // exposes it cannot block the export.
    while (progress && !progress->windowHandle()->isExposed() && waiting.elapsed() < 1000) {
        QThread::msleep(1);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QElapsedTimer painting;
    painting.start();
    // Runs at least once. With a pause of 10 ms a round, 150 ms allow about fifteen repaints at
    // most.
    do {
        if (progress)
            progress->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    } while (progress && painting.elapsed() < notePaintMs);
    // Takes in what arrived during the last pause.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString reason;
    // A plot deleted meanwhile counts as not written, but the test of d below then leaves out the
    // message.
    const bool written = d && d->writePicture(fileName, &reason);
    if (progress)
        progress->close();
    // Closing only hides the note, so it is deleted here; deleting a null pointer does nothing.
    delete progress;
    // Pairs with setOverrideCursor() above, so no return may come between them. It is done before
    // the failure message, which would otherwise open under the busy cursor.
    QApplication::restoreOverrideCursor();
    if (!written && d)
        velorinExporter::showFailure(d, QStringLiteral("Unable to export the view to ") + fileName, reason);
}

// The function registered() hands to the factory; each call makes a new view.
jnxAbstractView *createPlot3DView()
{
    return new velorinPlot3DView;
}
