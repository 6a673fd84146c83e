/*
 * Writes a plot to a file in the format that the suffix of the path names. render() checks the
 * settings and opens the file, renderOn() draws into it, and the file is then committed, or
 * discarded with a reason. PDF and SVG are painted straight onto Qt's own writers; PostScript and
 * the image formats go through a QImage, which postScript() packs into a document by hand.
 */
#include "velorinPlotRenderer.h"

#include "velorinPlotView.h"

#include <jnxWholeFile.h>

#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace {

const int resolution = 85;
const double millimetresPerInch = 25.4;

// ASCII85 text of data, in lines of at most 75 characters, ended by "~>".
QByteArray ascii85(const QByteArray &data)
{
    QByteArray out;
    // Five characters for four bytes, and a line end for 75 characters or 60 bytes: 600 bytes take
    // 750 + 10, and 16 more leave room for a short last group and the end mark.
    out.reserve(data.size() * 5 / 4 + data.size() / 60 + 16);
    int column = 0;
    auto put = [&](char c) {
        out.append(c);
        if (++column == 75) {
            out.append('\n');
            column = 0;
        }
    };
    const int size = data.size();
    for (int i = 0; i < size; i += 4) {
        const int count = qMin(4, size - i);
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (k < count ? static_cast<quint8>(data.at(i + k)) : 0u);
        // Only a full group of zeros is shortened to z, which reads back as four bytes.
        if (count == 4 && word == 0) {
            put('z');
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>('!' + word % 85);
            word /= 85;
        }
        // A short last group was padded with zeros and is written with one character more than it
        // has bytes: the single byte 0x41 gives the digits 20 and 75, thus "5l".
        for (int k = 0; k < count + 1; ++k)
            put(digits[k]);
    }
    out.append("~>\n");
    return out;
}

} // namespace

class velorinPlotRendererPrivate : public QwtPlotRenderer
{
public:
    // A size of -1 by -1 counts as empty, so render() refuses until setSize() has been called.
    velorinPlotRendererPrivate() : QwtPlotRenderer(nullptr), view(nullptr), size(-1, -1) {}

    // The page at the renderer's resolution.
    QRectF documentRect() const;
    // A one-page PostScript document of the page size holding the plot
    // rendered at the renderer's resolution (Qwt writes no PostScript).
    QByteArray postScript(QwtPlot *plot) const;
    // The plot as a document or image of the format, as Qwt's
    // renderDocument() draws it, written to file; false, with why in error,
    // when it cannot be drawn.
    bool renderOn(QwtPlot *plot, const QString &format, jnxWholeFile &file);
    bool fail(const QString &why);

    velorinPlotView *view;
    QString path;
    QSize size;
    QString error;
};

QRectF velorinPlotRendererPrivate::documentRect() const
{
    // A page of 300 by 200 mm gives about 1003.9 by 669.3 pixels, which the image formats round to
    // 1004 by 669.
    return QRectF(QPointF(0, 0), QSizeF(size) * (resolution / millimetresPerInch));
}

bool velorinPlotRendererPrivate::fail(const QString &why)
{
    error = why;
    return false;
}

bool velorinPlotRendererPrivate::renderOn(QwtPlot *plot, const QString &format, jnxWholeFile &file)
{
    QString title = plot->title().text();
    if (title.isEmpty())
        title = QStringLiteral("Plot Document");
    // Declared before the devices and so destroyed after them: a branch that paints with it has to
    // call end() itself, which also completes a PDF or SVG.
    QPainter painter;
    // A file that refuses bytes keeps why, which its commit tells.
    if (format == QLatin1String("ps")) {
        file.write(postScript(plot));
        return true;
    }
    if (format == QLatin1String("pdf")) {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        // The exact match keeps the size from being swapped for a near standard one; with margins
        // of 0 the page's corner is the origin of documentRect().
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(resolution);
        if (!painter.begin(&writer))
            return false;
        render(plot, &painter, documentRect());
        painter.end();
        return true;
    }
    if (format == QLatin1String("svg")) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setTitle(title);
        generator.setResolution(resolution);
        generator.setViewBox(documentRect());
        if (!painter.begin(&generator))
            return false;
        render(plot, &painter, documentRect());
        painter.end();
        return true;
    }
    const QRect imageRect = documentRect().toRect();
    const int dotsPerMetre = qRound(resolution * 1000.0 / millimetresPerInch);
    QImage image(imageRect.size(), QImage::Format_ARGB32);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage holds undefined pixels, so the ground is filled before the plot is drawn.
    image.fill(QColor(Qt::white).rgb());
    if (!painter.begin(&image))
        return false;
    render(plot, &painter, imageRect);
    painter.end();
    QImageWriter writer(&file, format.toLatin1());
    return writer.write(image) || fail(writer.errorString());
}

QByteArray velorinPlotRendererPrivate::postScript(QwtPlot *plot) const
{
    const QSizeF pixels = QSizeF(size) * (resolution / millimetresPerInch);
    const QRect imageRect = QRectF(QPointF(0, 0), pixels).toRect();
    QImage image(imageRect.size(), QImage::Format_RGB32);
    const int dotsPerMetre = qRound(resolution * 1000.0 / millimetresPerInch);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter painter(&image);
        QwtPlotRenderer::render(plot, &painter, imageRect);
    }

    QByteArray rgb;
    // Three bytes a pixel, rows from the top without padding, as the image dictionary below
    // describes them.
    rgb.reserve(image.width() * image.height() * 3);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            rgb.append(static_cast<char>(qRed(line[x])));
            rgb.append(static_cast<char>(qGreen(line[x])));
            rgb.append(static_cast<char>(qBlue(line[x])));
        }
    }
    // qCompress puts a 4-byte length before the zlib stream that FlateDecode reads.
    const QByteArray flate = qCompress(rgb, 9).mid(4);

    const double width = size.width() * 72.0 / millimetresPerInch;
    const double height = size.height() * 72.0 / millimetresPerInch;
    const QByteArray w = QByteArray::number(width, 'f', 2);
    const QByteArray h = QByteArray::number(height, 'f', 2);
    const QByteArray pw = QByteArray::number(image.width());
    const QByteArray ph = QByteArray::number(image.height());

    QByteArray ps;
    ps += "%!PS-Adobe-3.0\n";
    ps += "%%Creator: Velorin\n";
    ps += "%%Title: " + QFileInfo(path).fileName().toLatin1() + "\n";
    // Rounded up so that the whole-number box still holds the page: 300 mm are 850.39 points,
    // hence 851.
    ps += "%%BoundingBox: 0 0 " + QByteArray::number(static_cast<int>(std::ceil(width))) + " " +
          QByteArray::number(static_cast<int>(std::ceil(height))) + "\n";
    ps += "%%HiResBoundingBox: 0 0 " + w + " " + h + "\n";
    ps += "%%LanguageLevel: 3\n%%Pages: 1\n%%EndComments\n";
    ps += "%%BeginSetup\n<< /PageSize [" + w + " " + h + "] >> setpagedevice\n%%EndSetup\n";
    ps += "%%Page: 1 1\ngsave\n" + w + " " + h + " scale\n/DeviceRGB setcolorspace\n";
    ps += "<< /ImageType 1 /Width " + pw + " /Height " + ph + " /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n";
    // The page is scaled to a unit square with y growing upwards, while image rows run down: y = 1
    // gives row 0 and y = 0 gives row ph.
    ps += "   /ImageMatrix [" + pw + " 0 0 -" + ph + " 0 " + ph + "]\n";
    // The interpreter reads the data right behind this line and undoes the encodings in reverse
    // order, ASCII85 first, so nothing else may come between.
    ps += "   /DataSource currentfile /ASCII85Decode filter /FlateDecode filter >> image\n";
    ps += ascii85(flate);
    ps += "grestore\nshowpage\n%%Trailer\n%%EOF\n";
    return ps;
}

velorinPlotRenderer::velorinPlotRenderer() : d(new velorinPlotRendererPrivate) {}

velorinPlotRenderer::~velorinPlotRenderer()
{
    delete d;
}

void velorinPlotRenderer::setView(velorinPlotView *view)
{
    d->view = view;
}

void velorinPlotRenderer::setPath(const QString &path)
{
    d->path = path;
}

void velorinPlotRenderer::setSize(const QSize &size)
{
    d->size = size;
}

// The checks come before the file is opened, so a refused call does not touch the path.
bool velorinPlotRenderer::render()
{
    d->error.clear();
    // The cast holds because widget() hands out the view's velorinPlotViewPrivate, which is a
    // QwtPlot.
    QwtPlot *plot = d->view ? static_cast<QwtPlot *>(d->view->widget()) : nullptr;
    if (!plot)
        return d->fail(QStringLiteral("there is no plot to render"));
    if (d->size.isEmpty())
        return d->fail(QStringLiteral("the page has no size"));
    // Image formats are matched as the image writer names them: lower-cased.
    const QString format = QFileInfo(d->path).suffix().toLower();
    // These three have branches of their own in renderOn(); any other suffix has to be known to
    // QImageWriter, so a path without one is refused.
    if (format != QLatin1String("pdf") && format != QLatin1String("ps") && format != QLatin1String("svg")
        && !QImageWriter::supportedImageFormats().contains(format.toLatin1()))
        return d->fail(QStringLiteral("no document or picture of the suffix \"%1\" can be written").arg(format));
    jnxWholeFile file(d->path);
    if (!file.open(QIODevice::WriteOnly))
        return d->fail(file.errorString());
    // A painter that cannot begin leaves error empty, hence the general reason.
    if (!d->renderOn(plot, format, file))
        return d->fail(file.discard(d->error.isEmpty() ? QStringLiteral("the plot could not be drawn") : d->error));
    return file.commit() || d->fail(file.errorString());
}

QString velorinPlotRenderer::errorString() const
{
    return d->error;
}
