// Export of a shown grid holding a 2-D plot and a 3-D surface (under Xvfb, for
// OpenGL): the PDF, SVG, PostScript and PNG files each hold a picture of both
// views, the surface included although it draws through OpenGL, and the
// documents show what the raster picture shows.
#include "guiViewsTestSupport.h"
#include "velorinParaboloidGrid.h"
#include "velorinWaitUntil.h"

#include "jnxContainerVector.h"
#include "velorinGridView.h"
#include "velorinPlot3DView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinViewLayout.h"

#include <gtest/gtest.h>

#include <qwt_abstract_legend.h>

#include <QFile>
#include <QGLWidget>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {
// Shows a grid with a sine plot in one cell and a paraboloid surface in the other, and provides
// the measurements that the export tests share. Pictures are judged by the ink in each view's area
// and by their difference from the grid's own PNG export. The views, curve and data are members,
// while the grid is on the heap so that it can be deleted first.
class GridWithSurface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 61 points from x = 0 to 6, which fill the axis ranges set below and make a curve of 60
        // segments.
        for (int k = 0; k <= 60; ++k)
            samples << QPointF(0.1 * k, std::sin(0.1 * k));
        curve.setData(samples);
        curve.setColor(Qt::blue);
        plot << &curve;
        plot.setTitle("Sine");
        plot.setAxisScaleX(0.0, 6.0);
        plot.setAxisScaleY(-1.0, 1.0);
        plot.update();

        fillParaboloidGrid(x, y, z, 30, 20);

        grid = new velorinGridView(&window);
        auto *box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(grid);
        auto *plotLayout = new velorinViewLayout;
        plotLayout->setView(&plot);
        grid->addViewLayout(plotLayout);
        surfaceLayout = new velorinViewLayout;
        surfaceLayout->setView(&surface);
        grid->addViewLayout(surfaceLayout);
        window.resize(900, 450);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
        // Without a valid OpenGL context the surface could not be drawn, so the test ends here and
        // not in a puzzling pixel count.
        ASSERT_TRUE(surface.widget()->findChild<QGLWidget *>()->isValid());
        surface.setData(&x, &y, &z);
        surface.setTitle("Paraboloid");
        surface.update();
        // Gives both views time to paint before a test exports them.
        QTest::qWait(100);
    }

    // The window is the first member and so is destroyed last. Left to it, the grid would outlive
    // the views it shows; deleting it here takes it out of the window while they still exist.
    void TearDown() override { delete grid; }

    // Where the views stand in the exported picture, whose pixels are scale
    // times the screen's.
    QRect area(QWidget *widget, double scale = 1.0)
    {
        // The inset of 2 pixels keeps borders and rounding at the edges out of the counts: a 400
        // by 300 widget at (10, 20) gives 396 by 296 at (12, 22).
        const QRect rect(widget->mapTo(cells(), QPoint(0, 0)), widget->size());
        return QRect(QPoint(qRound(rect.left() * scale), qRound(rect.top() * scale)),
                     QSize(qRound(rect.width() * scale), qRound(rect.height() * scale)))
            .adjusted(2, 2, -2, -2);
    }
    // The widget whose top left corner and size are those of the exported picture. It is found two
    // parents above the plot's widget, so a change in how the grid nests its cells must be
    // followed here.
    QWidget *cells() { return plot.widget()->parentWidget()->parentWidget(); }

    // Both views are drawn: the plot's area shows its blue curve and text, the
    // surface's area its shading in many colours.
    void expectBothViews(const QImage &picture, double scale, const QString &name)
    {
        // Ends this helper only; the calling test continues.
        ASSERT_FALSE(picture.isNull());
        saveScreenshot(picture, name);
        const InkCount plotInk = countInk(picture, area(plot.widget(), scale));
        const InkCount surfaceInk = countInk(picture, area(surface.widget(), scale));
        const QRect surfaceArea = area(surface.widget(), scale);
        EXPECT_GT(plotInk.inked, 500) << name.toStdString();
        // More than a tenth of the area must be inked: for 400 by 300 pixels, over 12000.
        EXPECT_GT(surfaceInk.inked, surfaceArea.width() * surfaceArea.height() / 10) << name.toStdString();
        // A flat fill or a bare frame with text has few colours; over 50 point to a shaded
        // surface.
        EXPECT_GT(surfaceInk.shades, 50) << name.toStdString();
    }

    // The share of pixels of the picture that differ clearly from the grid as
    // the screen shows it (of the same size).
    double differenceFromScreen(const QImage &picture)
    {
        // The reference is the PNG export of the same grid, made anew at each call, so the
        // comparison is only as good as the PNG test's subject.
        const QString path = directory.filePath("screen.png");
        // 1.0 is the largest possible share, so a failed export or a wrong size exceeds whatever
        // limit a test sets.
        if (!grid->exportView(path))
            return 1.0;
        const QImage screen = QImage(path).convertToFormat(QImage::Format_RGB32);
        const QImage other = picture.convertToFormat(QImage::Format_RGB32);
        if (screen.size() != other.size())
            return 1.0;
        int differing = 0;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                const QRgb a = screen.pixel(x, y);
                const QRgb b = other.pixel(x, y);
                // The three channel differences are summed, up to 765. A slight change from
                // smoothing, say 30 in each channel, makes 90 and is passed over; 40 in each makes
                // 120 and counts.
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 96)
                    ++differing;
            }
        }
        return double(differing) / (screen.width() * screen.height());
    }

    // The page of a PDF or PostScript file rendered by ghostscript at the screen's resolution.
    QImage ghostscriptPage(const QString &path)
    {
        const QString gs = QStandardPaths::findExecutable("gs");
        if (gs.isEmpty())
            return QImage();
        const QString png = path + ".png";
        QProcess process;
        // Page sizes are in points of 1/72 inch, so the resolution decides the pixel size: at 96
        // dpi a page 675 points wide becomes 900 pixels, which can be compared with the screen one
        // to one.
        process.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                           "-r" + QString::number(cells()->logicalDpiX()), "-sOutputFile=" + png, path});
        // Covers a program that did not start, ran for over a minute or reported an error. Callers
        // must check for the null picture.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QImage();
        return QImage(png);
    }

    // The order of the members matters, since they are destroyed from the last to the first.
    QWidget window;
    velorinGridView *grid = nullptr;
    velorinViewLayout *surfaceLayout = nullptr;
    QVector<QPointF> samples;
    velorinPlotCurve curve{"sine"};
    velorinPlotView plot;
    // The surface is given pointers to these three, so they stand before it and outlive it.
    jnxContainerVector<double> x, y, z;
    velorinPlot3DView surface;
    QTemporaryDir directory;
};
} // namespace

TEST_F(GridWithSurface, PngHoldsThePlotAndTheSurface)
{
    const QString path = directory.filePath("graphs.png");
    ASSERT_TRUE(grid->exportView(path));
    const QImage picture(path);
    // One picture pixel for each pixel on the screen, which lets the areas be used at scale 1.
    EXPECT_EQ(picture.size(), cells()->size());
    expectBothViews(picture, 1.0, "gridExportPng");
}

TEST_F(GridWithSurface, SvgHoldsThePlotAndTheSurface)
{
    const QString path = directory.filePath("graphs.svg");
    ASSERT_TRUE(grid->exportView(path));
    QSvgRenderer renderer(path);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), cells()->size()));
    QImage picture(cells()->size(), QImage::Format_RGB32);
    // A new QImage has undefined content, and the document need not paint every pixel.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter);
    // Painting has to be finished before the picture is read.
    painter.end();
    expectBothViews(picture, 1.0, "gridExportSvg");
    // Text and lines are drawn again by another renderer, so a small share may differ: of 900 by
    // 450 pixels, fewer than 12150.
    EXPECT_LT(differenceFromScreen(picture), 0.03);
}

TEST_F(GridWithSurface, PdfAndPostScriptPagesHoldThePlotAndTheSurface)
{
    // The pages can be looked at only after ghostscript has turned them into pictures, so the
    // whole test is skipped without it.
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "ghostscript is not installed";
    for (const char *suffix : {"pdf", "ps"}) {
        SCOPED_TRACE(suffix);
        const QString path = directory.filePath(QString("graphs.") + suffix);
        ASSERT_TRUE(grid->exportView(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The first four bytes tell the formats apart, whatever the file's suffix says.
        EXPECT_TRUE(file.read(4) == (QByteArray(suffix) == "pdf" ? "%PDF" : "%!PS"));
        const QImage page = ghostscriptPage(path);
        ASSERT_FALSE(page.isNull());
        // Holds only if the page is exactly as large as the cells at the screen's resolution,
        // without margins.
        EXPECT_EQ(page.size(), cells()->size());
        expectBothViews(page, 1.0, QString("gridExport_") + suffix);
        EXPECT_LT(differenceFromScreen(page), 0.01);
    }
}

namespace {

// The streams of a PDF file, inflated where they are compressed, each with
// the dictionary written before it.
struct PdfStream
{
    // The raw text from the object's header up to the stream keyword, searched with plain text
    // matching.
    QByteArray dictionary;
    QByteArray data;
};

// Scans the bytes for the stream keywords and does not parse the file's object table, which is
// enough for the searches made here.
QList<PdfStream> pdfStreams(const QByteArray &pdf)
{
    QList<PdfStream> streams;
    int from = 0;
    for (int start = pdf.indexOf("stream", from); start >= 0; start = pdf.indexOf("stream", from)) {
        // The word also stands inside "endstream", which opens nothing; the search resumes behind
        // it.
        if (start >= 3 && pdf.mid(start - 3, 3) == "end") {
            from = start + 6;
            continue;
        }
        // The nearest object header before the keyword marks where this stream's dictionary
        // begins.
        const int object = pdf.lastIndexOf(" obj", start);
        int begin = start + 6;
        // The keyword is followed by a line end, either CR LF or LF alone, which is not part of
        // the data. Left in, it would spoil the start of the compressed bytes.
        if (pdf.at(begin) == '\r')
            ++begin;
        if (pdf.at(begin) == '\n')
            ++begin;
        const int end = pdf.indexOf("endstream", begin);
        // An incomplete object ends the scan; the streams found so far are still returned.
        if (object < 0 || end < 0)
            break;
        PdfStream stream{pdf.mid(object, start - object), pdf.mid(begin, end - begin)};
        if (stream.dictionary.contains("/FlateDecode")) {
            // qUncompress reads a big-endian size first; it grows its buffer past a short guess.
            const quint32 guess = quint32(stream.data.size()) * 4 + 1024;
            QByteArray sized;
            // Writes the guess highest byte first: 1000 compressed bytes give 5024, written as 00
            // 00 13 a0.
            for (int shift = 24; shift >= 0; shift -= 8)
                sized.append(char((guess >> shift) & 0xff));
            // If the data cannot be inflated, the result is empty and the stream stays in the list
            // without content.
            stream.data = qUncompress(sized + stream.data);
        }
        streams << stream;
        // Skips the nine letters of "endstream".
        from = end + 9;
    }
    return streams;
}

// Reads the whole number behind a key, so "/Width 640" at the end of its line gives 640. A missing
// key gives -1, and a value followed by other text on the same line gives 0.
int dictionaryNumber(const QByteArray &dictionary, const QByteArray &key)
{
    // The added space keeps a key from matching a longer one that begins with it, such as /Widths
    // for /Width.
    const int at = dictionary.indexOf(key + ' ');
    return at < 0 ? -1 : dictionary.mid(at + key.size() + 1, 12).split('\n').first().trimmed().toInt();
}

} // namespace

TEST_F(GridWithSurface, PdfAndSvgHoldThePlotAsTextAndPathsWithoutAPagePicture)
{
    const QString path = directory.filePath("vectors.pdf");
    ASSERT_TRUE(grid->exportView(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<PdfStream> streams = pdfStreams(file.readAll());
    ASSERT_FALSE(streams.isEmpty());

    // Gathers the page drawing commands of all streams, so that the checks below do not depend on
    // how the writer splits them.
    QByteArray content;
    int largeImages = 0;
    for (const PdfStream &stream : streams) {
        if (stream.dictionary.contains("/Subtype /Image")) {
            // Icons aside, only the 3-D view is a picture, far smaller than the page.
            const int width = dictionaryNumber(stream.dictionary, "/Width");
            // The two views share the width, so a picture of the whole page would be about as wide
            // as the cells and exceed six tenths of it.
            EXPECT_LT(width, cells()->width() * 6 / 10);
            // Half the plot's width separates icons from the surface. Transparency is stored in a
            // PDF as a second image, hence up to two large ones.
            if (width > plot.widget()->width() / 2)
                ++largeImages;
        } else if (!stream.dictionary.contains("/Subtype")) {
            // Streams that declare a subtype are passed over; the rest is searched for drawing
            // commands.
            content += stream.data;
        }
    }
    EXPECT_LE(largeImages, 2) << "the surface and, at most, its mask";
    // Text objects showing glyphs, and stroked lines: the plot's axes, ticks and curve.
    EXPECT_TRUE(content.contains("BT")) << "no text";
    // BT opens a text object; Tj shows one string and TJ an array of strings with spacing between
    // them.
    EXPECT_TRUE(content.contains("Tj") || content.contains("TJ")) << "no glyphs shown";
    // A lower case l draws a line to a point. The curve alone has 60 segments, so more than 60
    // needs axes or ticks as well.
    EXPECT_GT(content.count(" l\n"), 60) << "too few line segments for a curve of 61 points";
    // S strokes the current path; without it the segments would be invisible or only filled.
    EXPECT_TRUE(content.contains("\nS\n") || content.contains(" S\n")) << "no stroked path";

    const QString svgPath = directory.filePath("vectors.svg");
    ASSERT_TRUE(grid->exportView(svgPath));
    QFile svgFile(svgPath);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(svgFile.readAll());
    EXPECT_TRUE(svg.contains("<text")) << "no text";
    EXPECT_TRUE(svg.contains("Sine"));
    EXPECT_TRUE(svg.contains("<polyline") || svg.contains("<path")) << "no paths";
    // Captures the width of each image element, so that the same limit of six tenths holds for the
    // SVG.
    QRegularExpression imageWidth("<image[^>]*width=\"([0-9.]+)\"");
    for (auto match = imageWidth.globalMatch(svg); match.hasNext();)
        EXPECT_LT(match.next().captured(1).toDouble(), cells()->width() * 0.6);
}

// The plot's legend, shown beside its canvas, is in every export where the
// screen shows it: its entry's blue symbol in the legend's area, and in the
// SVG document its title as text.
TEST_F(GridWithSurface, EveryExportHoldsThePlotsLegend)
{
    // The legend changes the plot's layout, so its place is measured only after the wait.
    plot.insertLegend(velorinPlotView::LegendRight);
    QTest::qWait(100);
    auto *legend = plot.widget()->findChild<QwtAbstractLegend *>();
    ASSERT_TRUE(legend && legend->isVisible());
    // Undoes the inset of area and adds 2 pixels on each side: a left edge at 100 becomes 102 and
    // then 98. A symbol drawn slightly off still counts.
    const QRect place = area(legend).adjusted(-4, -4, 4, 4);
    const auto blueIn = [&place](const QImage &picture) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        int blue = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                if (rgb.rect().contains(x, y)) {
                    // The widened area may reach beyond the picture, so only points inside it are
                    // read.
                    const QRgb p = rgb.pixel(x, y);
                    // Adds 1 for a pixel whose blue exceeds both other channels by more than 60.
                    // Pure blue exceeds them by 255, while white, grey and black give 0 and so the
                    // legend's text and background do not count.
                    blue += qBlue(p) - std::max(qRed(p), qGreen(p)) > 60;
                }
        return blue;
    };

    const QString png = directory.filePath("legend.png");
    ASSERT_TRUE(grid->exportView(png));
    EXPECT_GT(blueIn(QImage(png)), 3);

    const QString svg = directory.filePath("legend.svg");
    ASSERT_TRUE(grid->exportView(svg));
    QFile text(svg);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // This is the curve's name as the whole text of an element; the plot's title has a capital S
    // and does not match.
    EXPECT_TRUE(text.readAll().contains(">sine<"));
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage picture(cells()->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    EXPECT_GT(blueIn(picture), 3);

    // Comes after the PNG and SVG checks, so these have run even where the test is reported as
    // skipped.
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "ghostscript is not installed: the PDF and PostScript legends are unchecked";
    for (const char *suffix : {"pdf", "ps"}) {
        SCOPED_TRACE(suffix);
        const QString path = directory.filePath(QString("legend.") + suffix);
        ASSERT_TRUE(grid->exportView(path));
        const QImage page = ghostscriptPage(path);
        ASSERT_FALSE(page.isNull());
        EXPECT_GT(blueIn(page), 3);
    }
}

TEST_F(GridWithSurface, FullScreenSurfaceAloneIsExported)
{
    // The full-screen button belongs to the surface's own layout, so the plot has to give way to
    // it.
    clickSidePaneAction(surfaceLayout, "Show fullscreen");
    QTest::qWait(100);
    const QString path = directory.filePath("surface.png");
    ASSERT_TRUE(grid->exportView(path));
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    // Measured after the switch, since the surface's widget has been resized.
    const QRect surfaceArea = area(surface.widget());
    // Beside the plot the surface could not fill nine tenths of the width, so this proves that it
    // stands alone.
    EXPECT_GT(surfaceArea.width(), cells()->width() * 9 / 10);
    const InkCount ink = countInk(picture, surfaceArea);
    EXPECT_GT(ink.inked, surfaceArea.width() * surfaceArea.height() / 10);
    EXPECT_GT(ink.shades, 50);
    saveScreenshot(picture, "gridExportFullScreenSurface");
}

// With frames textured as the program's style sheet textures them, the SVG
// holds the plot as vectors and the surface as its one large picture: no
// tile of the window's background, and a small file.
TEST_F(GridWithSurface, SvgCarriesNoWindowTexture)
{
    const QString texture = ":velorinGui/pixmaps/backgroundGray.png";
    // A missing texture would leave the frames plain, and the test would pass without having tried
    // anything.
    ASSERT_TRUE(QFile::exists(texture));
    qApp->setStyleSheet("QFrame { background-image: url(" + texture + "); background-repeat: repeat-xy; }");
    QTest::qWait(50);
    const QString path = directory.filePath("textured.svg");
    // The result is kept and checked only after the style sheet is reset. A failed assertion
    // returns at once and would otherwise leave the texture on the application that all tests
    // share.
    const bool written = grid->exportView(path);
    qApp->setStyleSheet(QString());
    ASSERT_TRUE(written);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    QList<QSize> images;
    int texts = 0;
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Sizes are rounded to whole pixels so that they can be compared with those of widgets and
        // of the tile.
        if (svg.name() == QLatin1String("image"))
            images << QSize(qRound(svg.attributes().value("width").toDouble()),
                            qRound(svg.attributes().value("height").toDouble()));
        else if (svg.name() == QLatin1String("text"))
            ++texts;
    }
    // The loop also ends at a parse error, and the counts would then cover only part of the
    // document.
    ASSERT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    // The surface, and the small icons of the settings panes.
    const QSize tile = QImage(texture).size();
    // Exactly one: none would mean a missing surface, two a surface drawn twice.
    EXPECT_EQ(images.count(surface.widget()->size()), 1);
    for (const QSize &image : qAsConst(images)) {
        EXPECT_NE(image, tile) << "a tile of the texture";
        // Whatever is not the surface must be of icon size, at most 32 pixels either way, which
        // also catches a background merged into one large picture.
        if (image != surface.widget()->size())
            EXPECT_LE(std::max(image.width(), image.height()), 32);
    }
    EXPECT_GT(texts, 5) << "the plot's title and numbers";
    // The limit is 307200 bytes; a texture repeated over the window would add to the file with
    // every tile.
    EXPECT_LT(file.size(), 300 * 1024);
}
