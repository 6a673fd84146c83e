/*
 * Shows view layouts in a grid and exports the grid's cells to a file. Both forms of exportView()
 * end in write(), which picks a writer by the suffix: PDF and SVG are drawn by paintDocument() and
 * its recursion paintVectors(), while PostScript and raster formats start from the pixels of
 * cellsPicture(). Drawing works in pixel coordinates of the grid's viewport, and the document
 * writers derive their page size from that same widget. The list of layouts kept beside the grid
 * decides what switchFullScreenView() hides and shows.
 */
#include "velorinGridView.h"

#include "velorinGrid.h"
#include "velorinExporter.h"
#include "velorinViewLayout.h"

#include "jnxLogger.h"
#include "jnxWholeFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGLWidget>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QRegExp>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QtMath>

#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

class velorinGridViewPrivate
{
public:
    // Paints the cells as the screen shows them; the 3-D views, which draw
    // through OpenGL and so are missing from a widget rendering, are painted
    // from their frame buffers.
    void paintCells(QPainter *painter) const;
    // Paints the cells for a document on a white page: the drawing of each
    // visible widget that holds no visible widget, the frames around them
    // left out, so that no window texture enters the document; a 2-D plot is
    // laid out again for the painter's device by the plot renderer, so that
    // its lines and text stay vectors and its axes whole; a 3-D view is the
    // picture of its frame buffer.
    void paintDocument(QPainter *painter) const;
    // clip and the painter are both in the viewport's coordinates, whatever the depth of widget in
    // the tree.
    void paintVectors(QPainter *painter, QWidget *widget, const QRect &clip) const;
    // The cells' picture in screen pixels.
    QPixmap cellsPicture() const;
    // The size of the cells in points at the screen's resolution.
    QSizeF pointSize() const;

    // A page of the cells' size holding them as vectors, written to file;
    // false when it cannot be drawn.
    bool writePdf(QIODevice *file) const;
    bool writeSvg(QIODevice *file) const;
    // The same page as a PostScript document.
    QByteArray postScript() const;
    // Writes the picture of the cells to path whole, its kind by the suffix;
    // false, with why in reason and a logged message, when nothing was
    // written.
    bool write(const QString &path, QString &reason) const;

    velorinGrid *grid = nullptr;
    // In the order they were added; switchFullScreenView() ignores a layout that is not in here.
    QList<velorinViewLayout *> layouts;
    bool oneWindow = false;
};

void velorinGridViewPrivate::paintCells(QPainter *painter) const
{
    QWidget *cells = grid->viewport();
    cells->render(painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const QList<QGLWidget *> glViews = cells->findChildren<QGLWidget *>();
    for (QGLWidget *glView : glViews) {
        // Visibility is asked relative to the cells, so a view hidden together with its layout is
        // skipped; without a valid context there is no frame buffer to read.
        if (!glView->isVisibleTo(cells) || !glView->isValid())
            continue;
        const QImage frame = glView->grabFrameBuffer();
        if (!frame.isNull())
            painter->drawImage(QRect(glView->mapTo(cells, QPoint(0, 0)), glView->size()), frame);
    }
}

void velorinGridViewPrivate::paintDocument(QPainter *painter) const
{
    QWidget *cells = grid->viewport();
    painter->fillRect(cells->rect(), Qt::white);
    paintVectors(painter, cells, cells->rect());
}

// Walks the widget tree depth first. A plot or 3-D view is drawn whole and ends its branch,
// another widget is drawn only when it has no visible child, and a container just passes the
// narrowed clip on to its children.
void velorinGridViewPrivate::paintVectors(QPainter *painter, QWidget *widget, const QRect &clip) const
{
    QWidget *cells = grid->viewport();
    // With a clip 400 pixels wide, a child at x = 350 that is 100 wide keeps only its first 50
    // pixels; its own children are then cut to those 50 as well.
    const QRect place(widget->mapTo(cells, QPoint(0, 0)), widget->size());
    // A widget shows only where its ancestors do (a folded settings form has no width).
    const QRect shown = place.intersected(clip);
    if (shown.isEmpty())
        return;
    QList<QWidget *> children;
    // Qt keeps children in stacking order, bottom first, so overlapping widgets are painted in the
    // order the screen shows them. Child windows such as dialogs are left out, as they do not lie
    // inside the cells.
    for (QObject *child : widget->children()) {
        auto *childWidget = qobject_cast<QWidget *>(child);
        if (childWidget && !childWidget->isWindow() && childWidget->isVisible())
            children << childWidget;
    }
    // The clip is undone before the recursion below, where each child sets its own, already cut to
    // this one.
    painter->save();
    painter->setClipRect(shown);
    if (auto *plot = qobject_cast<QwtPlot *>(widget)) {
        QwtPlotRenderer renderer;
        renderer.render(plot, painter, QRectF(place));
    } else if (auto *glView = qobject_cast<QGLWidget *>(widget)) {
        const QImage frame = glView->isValid() ? glView->grabFrameBuffer() : QImage();
        if (!frame.isNull())
            painter->drawImage(place, frame);
    } else if (children.isEmpty()) {
        // The source region is in the widget's own coordinates, hence the shift back by its
        // position. Empty flags leave out the window background that render() would draw by
        // default.
        widget->render(painter, place.topLeft(), QRegion(shown.translated(-place.topLeft())),
                       QWidget::RenderFlags());
    }
    painter->restore();
    // The plot renderer has already drawn the plot's axes, titles and canvas; descending into its
    // child widgets would paint them a second time.
    if (qobject_cast<QwtPlot *>(widget) || qobject_cast<QGLWidget *>(widget))
        return;
    for (QWidget *child : qAsConst(children))
        paintVectors(painter, child, shown);
}

QPixmap velorinGridViewPrivate::cellsPicture() const
{
    QPixmap picture(grid->viewport()->size());
    QPainter painter(&picture);
    paintCells(&painter);
    return picture;
}

// Pixels times 72 over the dots per inch: 800 pixels at 96 dpi are 600 points.
QSizeF velorinGridViewPrivate::pointSize() const
{
    QWidget *cells = grid->viewport();
    return QSizeF(cells->size()) * (72.0 / cells->logicalDpiX());
}

bool velorinGridViewPrivate::writePdf(QIODevice *file) const
{
    QPdfWriter writer(file);
    writer.setCreator(QStringLiteral("Velorin"));
    // At the screen's resolution one painter unit is one screen pixel, so widget coordinates fit
    // the page unscaled: 600 points at 96 dpi are 800 units again.
    writer.setResolution(grid->viewport()->logicalDpiX());
    // ExactMatch keeps the page at the cells' size instead of snapping it to a standard size close
    // to it.
    writer.setPageSize(QPageSize(pointSize(), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    paintDocument(&painter);
    return painter.end();
}

bool velorinGridViewPrivate::writeSvg(QIODevice *file) const
{
    QWidget *cells = grid->viewport();
    QSvgGenerator generator;
    generator.setOutputDevice(file);
    generator.setSize(cells->size());
    // The view box in pixels lets paintDocument() use the same widget coordinates as for a PDF.
    generator.setViewBox(cells->rect());
    generator.setResolution(cells->logicalDpiX());
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    paintDocument(&painter);
    return painter.end();
}

// Embeds the screen picture as one compressed RGB image, written as hexadecimal text so that the
// document holds only ASCII.
QByteArray velorinGridViewPrivate::postScript() const
{
    const QImage image = cellsPicture().toImage().convertToFormat(QImage::Format_RGB888);
    QByteArray rgb;
    rgb.reserve(image.width() * image.height() * 3);
    // Rows are copied one by one because QImage pads each scan line to a multiple of 4 bytes: a
    // row 5 pixels wide has 15 bytes of colour in a line of 16, and the padding must not enter the
    // stream.
    for (int y = 0; y < image.height(); ++y)
        rgb.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 3);
    // qCompress puts a 4-byte length before the zlib stream that FlateDecode reads.
    const QByteArray hex = qCompress(rgb, 9).mid(4).toHex();

    const QSizeF points = pointSize();
    const QByteArray w = QByteArray::number(points.width(), 'f', 2);
    const QByteArray h = QByteArray::number(points.height(), 'f', 2);
    const QByteArray pw = QByteArray::number(image.width());
    const QByteArray ph = QByteArray::number(image.height());

    QByteArray ps;
    ps += "%!PS-Adobe-3.0\n%%Creator: Velorin\n";
    // This comment takes whole numbers, so the size is rounded up to cover the drawing: 600.75
    // points give 601 here and 600.75 in the HiRes line.
    ps += "%%BoundingBox: 0 0 " + QByteArray::number(qCeil(points.width())) + " " +
          QByteArray::number(qCeil(points.height())) + "\n";
    ps += "%%HiResBoundingBox: 0 0 " + w + " " + h + "\n";
    ps += "%%LanguageLevel: 3\n%%Pages: 1\n%%EndComments\n";
    ps += "%%BeginSetup\n<< /PageSize [" + w + " " + h + "] >> setpagedevice\n%%EndSetup\n";
    // After the scaling the unit square covers the page, and the image matrix below maps that
    // square onto the pixels. Its negative height flips the picture, since the rows come top first
    // while PostScript's y axis points up.
    ps += "%%Page: 1 1\ngsave\n" + w + " " + h + " scale\n/DeviceRGB setcolorspace\n";
    ps += "<< /ImageType 1 /Width " + pw + " /Height " + ph + " /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n";
    ps += "   /ImageMatrix [" + pw + " 0 0 -" + ph + " 0 " + ph + "]\n";
    ps += "   /DataSource currentfile /ASCIIHexDecode filter /FlateDecode filter >> image\n";
    // An even line length keeps the two digits of a byte together; the closing > after the loop
    // ends the hexadecimal data.
    for (int i = 0; i < hex.size(); i += 78)
        ps += hex.mid(i, 78) + "\n";
    ps += ">\ngrestore\nshowpage\n%%Trailer\n%%EOF\n";
    return ps;
}

// Only a successful commit sets written. A refused size or suffix is caught before the file is
// opened, and a drawing that fails is discarded rather than committed.
bool velorinGridViewPrivate::write(const QString &path, QString &reason) const
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool document =
        suffix == QLatin1String("pdf") || suffix == QLatin1String("svg") || suffix == QLatin1String("ps");
    bool written = false;
    if (grid->viewport()->size().isEmpty()) {
        reason = QStringLiteral("the graphs take no room to draw");
    } else if (!document && !QImageWriter::supportedImageFormats().contains(suffix.toLatin1())) {
        reason = QStringLiteral("no picture can be written for the suffix \"%1\"").arg(suffix);
    } else {
        jnxWholeFile file(path);
        const bool opened = file.open(QIODevice::WriteOnly);
        // Starts as the result of opening, so the PostScript branch, which does not set it, goes
        // on to the commit.
        bool drawn = opened;
        if (!opened) {
            reason = file.errorString();
        } else if (suffix == QLatin1String("pdf")) {
            drawn = writePdf(&file);
        } else if (suffix == QLatin1String("svg")) {
            drawn = writeSvg(&file);
        } else if (suffix == QLatin1String("ps")) {
            // A device that refuses bytes keeps why, which its commit tells.
            file.write(postScript());
        } else {
            QImageWriter writer(&file, suffix.toLatin1());
            drawn = writer.write(cellsPicture().toImage());
            if (!drawn)
                reason = writer.errorString();
        }
        // A file that did not open takes neither branch: there is nothing to discard or commit,
        // and its reason is already set.
        if (opened && !drawn)
            reason = file.discard(reason.isEmpty() ? QStringLiteral("the graphs could not be drawn") : reason);
        else if (drawn && !(written = file.commit()))
            reason = file.errorString();
    }
    if (!written)
        jnxLog(256, QStringLiteral("Unable to export the graphs to %1: %2").arg(path, reason));
    return written;
}

velorinGridView::velorinGridView(QWidget *parent) : QFrame(parent), d(new velorinGridViewPrivate)
{
    d->grid = new velorinGrid(2, true, nullptr);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->grid);
}

velorinGridView::~velorinGridView()
{
    // The grid is not deleted here: adding it to the box layout made it a child of this frame.
    delete d;
}

void velorinGridView::addViewLayout(velorinViewLayout *layout)
{
    d->grid->addWidget(layout);
    d->layouts << layout;
    connect(layout, &velorinViewLayout::switchFullScreen, this, &velorinGridView::switchFullScreenView);
}

void velorinGridView::setOneWindowVisible(bool on)
{
    d->oneWindow = on;
}

void velorinGridView::setNumberOfColumns(const int &columns)
{
    d->grid->setNumberOfColumns(columns);
}

void velorinGridView::switchFullScreenView(velorinViewLayout *layout, bool full)
{
    if (!d->layouts.contains(layout))
        return;
    // With layouts A, B and C, switching A to full screen hides B and C. Switching it back shows
    // A, B and C, or A alone in one-window mode.
    QList<velorinViewLayout *> hidden = d->layouts;
    hidden.removeOne(layout);
    QList<velorinViewLayout *> shown{layout};
    if (!d->oneWindow && !full)
        shown += hidden;

    for (velorinViewLayout *other : qAsConst(hidden))
        other->setVisible(false);
    // Sent before the loop so that a layout still in full screen has the last word with its true.
    emit showAreaData(false);
    for (velorinViewLayout *one : qAsConst(shown)) {
        one->setVisible(true);
        if (one->fullScreenState())
            emit showAreaData(true);
    }
    d->grid->updateGrid();
}

// Rearranges the live grid for the picture, and the steps after the dialog put it back whether a
// file was written or the dialog was cancelled.
void velorinGridView::exportView()
{
    const bool manyLayouts = d->layouts.size() > 4;
    for (velorinViewLayout *layout : qAsConst(d->layouts))
        layout->showSettings(false);
    if (manyLayouts)
        d->grid->setNumberOfColumns(3);
    emit showAreaData(true);

    QStringList filters{"PDF Documents (*.pdf)", "SVG Documents (*.svg)", "Postscript Documents (*.ps)"};
    // Each raster format becomes a filter like the document ones: png gives "PNG (*.png)".
    for (const QByteArray &format : QImageWriter::supportedImageFormats()) {
        const QString name = QString::fromLatin1(format);
        filters << name.toUpper() + " (*." + name + ")";
    }
    QFileDialog dialog(d->grid->viewport(), "Export Graphs", QDir::homePath(), filters.join(";;"));
    dialog.setStyleSheet("background-color: none ; color: none; background: none;");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectNameFilter(filters.first());
    // Captures the suffix of a filter, either in parentheses or as a bare pattern: "PDF Documents
    // (*.pdf)" and "*.pdf" both give pdf.
    const QRegExp suffixPattern("(?:^\\*\\.(?!.*\\()|\\(\\*\\.)(\\w+)", Qt::CaseSensitive, QRegExp::RegExp);

    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        QString path = dialog.selectedFiles().first();
        const QString filter = dialog.selectedNameFilter();
        // A name typed without a suffix gets the chosen filter's, as write() picks the format by
        // it: graphs with the PDF filter becomes graphs.pdf. This comes first so that
        // acceptChoice() is given the full name.
        if (QFileInfo(path).suffix().isEmpty() && !filter.isEmpty() && suffixPattern.indexIn(filter) >= 0)
            path += "." + suffixPattern.cap(1);
        QString reason;
        // When the choice is not accepted, write() is not called and no failure is shown.
        if (velorinExporter::acceptChoice(d->grid->viewport(), QStringLiteral("export file"), path)
            && !d->write(path, reason))
            velorinExporter::showFailure(nullptr, "Unable to export the graphs to " + path, reason);
    }

    for (velorinViewLayout *layout : qAsConst(d->layouts))
        layout->showSettings(true);
    if (manyLayouts)
        d->grid->setNumberOfColumns(2);
    emit showAreaData(false);
}

bool velorinGridView::exportView(const QString &path)
{
    // Dropped on return, as write() has already logged it.
    QString reason;
    return d->write(path, reason);
}
