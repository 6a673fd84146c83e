#include "velorinPlotRenderer.h"

#include "velorinPlotView.h"

#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

const int resolution = 85;
const double millimetresPerInch = 25.4;

// ASCII85 text of data, in lines of at most 75 characters, ended by "~>".
QByteArray ascii85(const QByteArray &data)
{
    QByteArray out;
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
        if (count == 4 && word == 0) {
            put('z');
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>('!' + word % 85);
            word /= 85;
        }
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
    velorinPlotRendererPrivate() : QwtPlotRenderer(nullptr), view(nullptr), size(-1, -1) {}

    // A one-page PostScript document of the page size holding the plot
    // rendered at the renderer's resolution (Qwt writes no PostScript).
    void renderPostScript(QwtPlot *plot) const;

    velorinPlotView *view;
    QString path;
    QSize size;
};

void velorinPlotRendererPrivate::renderPostScript(QwtPlot *plot) const
{
    if (size.isEmpty())
        return;
    const QSizeF pixels = QSizeF(size) * (resolution / millimetresPerInch);
    const QRect imageRect = QRectF(QPointF(0, 0), pixels).toRect();
    QImage image(imageRect.size(), QImage::Format_RGB32);
    const int dotsPerMetre = qRound(resolution * 1000.0 / millimetresPerInch);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QwtPlotRenderer::render(plot, &painter, imageRect);
    }

    QByteArray rgb;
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
    ps += "%%BoundingBox: 0 0 " + QByteArray::number(static_cast<int>(std::ceil(width))) + " " +
          QByteArray::number(static_cast<int>(std::ceil(height))) + "\n";
    ps += "%%HiResBoundingBox: 0 0 " + w + " " + h + "\n";
    ps += "%%LanguageLevel: 3\n%%Pages: 1\n%%EndComments\n";
    ps += "%%BeginSetup\n<< /PageSize [" + w + " " + h + "] >> setpagedevice\n%%EndSetup\n";
    ps += "%%Page: 1 1\ngsave\n" + w + " " + h + " scale\n/DeviceRGB setcolorspace\n";
    ps += "<< /ImageType 1 /Width " + pw + " /Height " + ph + " /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n";
    ps += "   /ImageMatrix [" + pw + " 0 0 -" + ph + " 0 " + ph + "]\n";
    ps += "   /DataSource currentfile /ASCII85Decode filter /FlateDecode filter >> image\n";
    ps += ascii85(flate);
    ps += "grestore\nshowpage\n%%Trailer\n%%EOF\n";

    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ps);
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

void velorinPlotRenderer::render()
{
    QwtPlot *plot = d->view ? static_cast<QwtPlot *>(d->view->widget()) : nullptr;
    if (!plot)
        return;
    // Qwt matches raster formats case-sensitively: hand it the lower-cased suffix.
    const QString format = QFileInfo(d->path).suffix().toLower();
    if (format == QLatin1String("ps"))
        d->renderPostScript(plot);
    else
        d->renderDocument(plot, d->path, format, QSizeF(d->size), resolution);
}
