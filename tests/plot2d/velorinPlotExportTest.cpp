#include "../hjb/MessageCapture.h"
#include "velorinExporter.h"
#include "velorinPlotCurve.h"
#include "velorinPlotRenderer.h"
#include "velorinPlotView.h"
#include "velorinAsUser.h"
#include "velorinLinkExport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

#include <cerrno>

#include <sys/stat.h>

namespace {

QByteArray head(const QString &path, int size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(size);
}

// Number of pixels that are neither white nor transparent, and of the curve's blue.
struct PixelCount {
    int inked = 0;
    int blue = 0;
};

PixelCount countPixels(const QImage &image)
{
    PixelCount count;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            if (p != qRgb(255, 255, 255))
                ++count.inked;
            if (qBlue(p) > 200 && qRed(p) < 80 && qGreen(p) < 80)
                ++count.blue;
        }
    }
    return count;
}

// Accepts the next modal file dialog with the given file and filter, for as
// long as it lives; seen() tells whether a dialog was seen. The dialog does
// not type over a name field that has the focus, so the focus is cleared
// before the file is selected, and the dialog is accepted on the next tick; a
// dialog still open after two minutes is rejected so that the test fails
// instead of hanging.
class FileDialogAcceptor
{
public:
    FileDialogAcceptor(const QString &path, const QString &filter)
    {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this, path, filter]() {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            bool finished = clock.elapsed() > 120000;
            if (dialog && !finished) {
                dialogSeen = true;
                if (!selected) {
                    dialog->selectNameFilter(filter);
                    if (QWidget *focus = dialog->focusWidget())
                        focus->clearFocus();
                    dialog->selectFile(path);
                    selected = true;
                    return;
                }
                static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
                finished = true;
            } else if (dialog) {
                static_cast<QDialog *>(dialog)->done(QDialog::Rejected);
            }
            if (finished)
                timer.stop();
        });
        timer.start(10);
    }

    bool seen() const { return dialogSeen; }

private:
    QTimer timer;
    QElapsedTimer clock;
    bool dialogSeen = false;
    bool selected = false;
};

// Records the text and informative text of each message box shown while it
// lives, and closes it.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder()
    {
        QObject::connect(&timer, &QTimer::timeout, [this]() {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text() + " | " + box->informativeText();
                box->done(QMessageBox::Ok);
            }
        });
        timer.start(10);
    }

    QStringList texts;

private:
    QTimer timer;
};

ino_t inodeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// A shown plot of one hourly curve over a year (8760 samples).
class PlotExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QVector<QPointF> samples;
        for (int h = 0; h < 8760; ++h)
            samples << QPointF(h, 40.0 + 15.0 * std::sin(h * 2.0 * M_PI / 24.0) + 10.0 * std::sin(h * 2.0 * M_PI / 8760.0));
        curve.setData(samples);
        curve.setInterval(0, 8759, 0, 80);
        view << &curve;
        view.setTitle("Spot price");
        view.setAxisTitleX("hour");
        view.updateAxes();
        view.widget()->resize(800, 500);
        view.widget()->show();
    }

    QString file(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    velorinPlotCurve curve{"spot"};
    velorinPlotView view;
};

} // namespace

TEST_F(PlotExportTest, RendererWritesEveryDocumentFormat)
{
    const struct {
        const char *name;
        QByteArray signature;
    } cases[] = {{"plot.pdf", "%PDF-"}, {"plot.svg", "<?xml"}, {"plot.png", "\x89PNG"},
                 {"plot.ps", "%!PS-Adobe-3.0"}, {"plot.JPG", "\xff\xd8"}};
    for (const auto &c : cases) {
        view.onRenderer(file(c.name));
        EXPECT_EQ(head(file(c.name), c.signature.size()), c.signature) << c.name;
    }
    EXPECT_TRUE(head(file("plot.svg"), 4096).contains("<svg"));

    const QImage png(file("plot.png"));
    EXPECT_EQ(png.size(), QSize(1004, 669));
    const PixelCount pixels = countPixels(png);
    EXPECT_GT(pixels.inked, 5000);
    EXPECT_GT(pixels.blue, 500);

    const QByteArray ps = head(file("plot.ps"), 1024);
    EXPECT_TRUE(ps.contains("%%BoundingBox: 0 0 851 567\n")); // 300 x 200 mm in points

    view.onRenderer(file("plot.txt"));
    EXPECT_FALSE(QFile::exists(file("plot.txt")));
}

TEST_F(PlotExportTest, PostScriptPageShowsThePlot)
{
    const QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty())
        GTEST_SKIP() << "ghostscript is not installed";
    view.onRenderer(file("plot.ps"));
    QProcess process;
    process.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r85",
                       "-sOutputFile=" + file("ps.png"), file("plot.ps")});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage page(file("ps.png"));
    EXPECT_NEAR(page.width(), 1004, 2);
    EXPECT_NEAR(page.height(), 669, 2);
    const PixelCount pixels = countPixels(page);
    EXPECT_GT(pixels.inked, 5000);
    EXPECT_GT(pixels.blue, 500);
}

namespace {

// Two titled curves, red and blue, over the first tenth of the x
// axis, the legend beside the canvas: right of the page's middle, only the
// legend's entries draw those colours.
class PlotLegendExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        observed.setData({QPointF(0, 20), QPointF(5, 60), QPointF(10, 30)});
        simulated.setData({QPointF(0, 50), QPointF(5, 10), QPointF(10, 70)});
        view << &observed << &simulated;
        observed.setColor(Qt::red);
        simulated.setColor(Qt::blue);
        view.setTitle("Market");
        view.setAxisScaleX(0.0, 100.0);
        view.setAxisScaleY(0.0, 80.0);
        view.insertLegend(velorinPlotView::LegendRight);
        view.widget()->resize(800, 500);
        view.widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.widget()));
    }

    QString file(const QString &name) const { return dir.filePath(name); }

    // Pixels of each curve's colour (its hue clearly over the others, as a
    // smoothed line leaves it) in the right half of the picture.
    static QPair<int, int> legendInk(const QImage &picture)
    {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        int red = 0;
        int blue = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            for (int x = rgb.width() / 2; x < rgb.width(); ++x) {
                const QRgb p = rgb.pixel(x, y);
                red += qRed(p) - std::max(qGreen(p), qBlue(p)) > 60;
                blue += qBlue(p) - std::max(qRed(p), qGreen(p)) > 60;
            }
        }
        return qMakePair(red, blue);
    }

    // The SVG file drawn on white.
    static QImage svgPicture(const QString &path)
    {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return QImage();
        QImage picture(renderer.defaultSize(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        renderer.render(&painter);
        return picture;
    }

    // The page of a PDF or PostScript file drawn by ghostscript; null without it.
    QImage ghostscriptPage(const QString &path) const
    {
        const QString gs = QStandardPaths::findExecutable("gs");
        if (gs.isEmpty())
            return QImage();
        QProcess process;
        process.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r85",
                           "-sOutputFile=" + path + ".png", path});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QImage();
        return QImage(path + ".png");
    }

    QTemporaryDir dir;
    velorinPlotCurve observed{"Observed"};
    velorinPlotCurve simulated{"Simulated"};
    velorinPlotView view;
};

} // namespace

// Every document and picture of the view, through the renderer or the
// widget, holds the legend it shows: each entry's symbol in its curve's
// colour, and in an SVG document the entries' titles as text.
TEST_F(PlotLegendExportTest, EveryExportDrawsTheLegendEntries)
{
    const bool ghostscript = !QStandardPaths::findExecutable("gs").isEmpty();
    const struct
    {
        const char *name;
        const char *widgetFormat; // null: written by the renderer
    } cases[] = {{"plot.svg", nullptr}, {"plot.png", nullptr},  {"plot.pdf", nullptr}, {"plot.ps", nullptr},
                 {"w.svg", "SVG"},      {"w.png", "PNG"},      {"w.pdf", "PDF"}};
    QStringList unchecked;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.name);
        if (c.widgetFormat)
            ASSERT_TRUE(velorinExporter::exportWidgetAsImage(path, view.widget(), c.widgetFormat));
        else
            ASSERT_TRUE(view.onRenderer(path));
        const QString suffix = QFileInfo(path).suffix();
        if (!c.widgetFormat && suffix == "svg") {
            QFile svg(path);
            ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
            const QByteArray text = svg.readAll();
            EXPECT_TRUE(text.contains("Market"));
            EXPECT_TRUE(text.contains("Observed"));
            EXPECT_TRUE(text.contains("Simulated"));
        }
        QImage picture;
        if (suffix == "svg")
            picture = svgPicture(path);
        else if (suffix == "png")
            picture = QImage(path);
        else if (ghostscript)
            picture = ghostscriptPage(path);
        else {
            unchecked << c.name;
            continue;
        }
        ASSERT_FALSE(picture.isNull());
        const QPair<int, int> ink = legendInk(picture);
        EXPECT_GT(ink.first, 3);
        EXPECT_GT(ink.second, 3);
    }
    if (!unchecked.isEmpty())
        GTEST_SKIP() << "ghostscript is not installed: the legends of " << unchecked.join(", ").toStdString()
                     << " are unchecked";
}

TEST_F(PlotExportTest, RendererNeedsAViewAndASize)
{
    velorinPlotRenderer renderer;
    renderer.setPath(file("none.png"));
    renderer.setSize(QSize(300, 200));
    renderer.render();
    EXPECT_FALSE(QFile::exists(file("none.png")));

    for (const char *name : {"unsized.png", "unsized.ps", "unsized.pdf"}) {
        velorinPlotRenderer unsized;
        unsized.setView(&view);
        unsized.setPath(file(name));
        unsized.render();
        EXPECT_FALSE(QFile::exists(file(name))) << name;
    }
}

TEST_F(PlotExportTest, ExporterWritesWidgetsByFormat)
{
    const struct {
        const char *name;
        const char *format;
        QByteArray signature;
    } cases[] = {{"w.pdf", "PDF", "%PDF-"}, {"w.svg", "SVG", "<?xml"}, {"w.png", "PNG", "\x89PNG"},
                 {"w.bmp", "BMP", "BM"},    {"w.jpeg", "JPEG", "\xff\xd8"}};
    for (const auto &c : cases) {
        velorinExporter::exportWidgetAsImage(file(c.name), view.widget(), c.format);
        EXPECT_EQ(head(file(c.name), c.signature.size()), c.signature) << c.name;
    }
    EXPECT_GT(countPixels(QImage(file("w.png"))).blue, 100);
    velorinExporter::exportWidgetAsImage(file("w.xyz"), view.widget(), "XYZ");
    EXPECT_FALSE(QFile::exists(file("w.xyz")));
}

// The suffix typed names the form, whatever the filter; a name without one
// takes the filter's.
TEST_F(PlotExportTest, ExporterDialogWritesTheFormOfTheTypedSuffix)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("shots.png.d"));
    const struct {
        const char *typed;
        const char *filter;
        const char *written;
        QByteArray signature;
    } cases[] = {
        {"graph.png", "Portable Document Format (*.pdf)", "graph.png", "\x89PNG"},
        {"chart.png", "JPEG file (*.jpeg)", "chart.png", "\x89PNG"},
        {"a.png.png", "Portable Network Graphics file (*.png)", "a.png.png", "\x89PNG"},
        {"graph", "Bitmap file (*.bmp)", "graph.bmp", "BM"},
        {"pic.svg", "JPEG file (*.jpeg)", "pic.svg", "<?xml"},
        {"photo.JPEG", "Bitmap file (*.bmp)", "photo.JPEG", "\xff\xd8"},
        {"shots.png.d/graph", "Portable Network Graphics file (*.png)", "shots.png.d/graph.png", "\x89PNG"},
    };
    for (const auto &c : cases) {
        const FileDialogAcceptor acceptor(file(c.typed), c.filter);
        velorinExporter::exportWidgetAsImagWithDialog(view.widget());
        EXPECT_TRUE(acceptor.seen()) << c.typed;
        EXPECT_EQ(head(file(c.written), c.signature.size()), c.signature) << c.typed;
    }
    EXPECT_FALSE(QFile::exists(file("chart.jpeg")));
    EXPECT_FALSE(QFile::exists(file("graph.pdf")));
    EXPECT_FALSE(QFile::exists(file("shots.d/graph.png")));
}

TEST_F(PlotExportTest, ViewExportAddsTheFilterSuffixToBareNames)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("v1.2"));
    const struct {
        const char *typed;
        const char *filter;
        const char *written;
        QByteArray signature;
    } cases[] = {
        {"plot", "SVG Documents (*.svg)", "plot.svg", "<?xml"},
        {"plot.pdf", "SVG Documents (*.svg)", "plot.pdf", "%PDF-"},
        {"page", "Postscript Documents (*.ps)", "page.ps", "%!PS-Adobe"},
        {"image", "PNG (*.png)", "image.png", "\x89PNG"},
        {"v1.2/plot", "SVG Documents (*.svg)", "v1.2/plot.svg", "<?xml"},
    };
    for (const auto &c : cases) {
        const FileDialogAcceptor acceptor(file(c.typed), c.filter);
        view.onExport();
        EXPECT_TRUE(acceptor.seen()) << c.typed;
        EXPECT_EQ(head(file(c.written), c.signature.size()), c.signature) << c.typed;
    }
}

TEST_F(PlotExportTest, HiddenViewExportsNothing)
{
    view.widget()->hide();
    const FileDialogAcceptor acceptor(file("hidden"), "SVG Documents (*.svg)");
    view.onExport();
    QApplication::processEvents();
    EXPECT_FALSE(acceptor.seen());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PlotExportTest, ExporterReportsAWidgetThatCannotBeGrabbed)
{
    // The debug line is written whatever the logger's level (17 is the default).
    QWidget empty;
    empty.resize(0, 0);
    for (int level : {17, 256}) {
        for (const char *format : {"PNG", "JPEG", "BMP"}) {
            const QString path = file(QStringLiteral("empty%1.%2").arg(level).arg(format));
            MessageCapture capture(level);
            velorinExporter::exportWidgetAsImage(path, &empty, format);
            EXPECT_EQ(capture.messages(), QStringList{"Failed to capture the widget for saving"}) << format;
            EXPECT_FALSE(QFile::exists(path)) << format;
        }
    }
}

// In a folder that takes no new file, as a user who is not root: an export
// over a file is written in place, whole, or leaves the file byte for byte
// and says so when the disk is full (a limit on the size of files).
TEST_F(PlotExportTest, AnExportInPlaceIsWholeOrLeavesTheFileAsItWas)
{
    velorinAsUser user;
    if (!user.isValid())
        GTEST_SKIP() << user.failure().toStdString();
    const QByteArray earlier(45, 'e');
    using Export = std::function<bool(const QString &path, QString *reason)>;
    const Export render = [this](const QString &path, QString *reason) { return view.onRenderer(path, reason); };
    const Export widget = [this](const QString &path, QString *reason) {
        return velorinExporter::exportWidgetAsImage(path, view.widget(), "PDF", reason);
    };
    const struct
    {
        const char *file;
        Export write;
        // The limit on the size of files; negative for none.
        qint64 limit;
        // The signature of what is written; null when nothing is.
        const char *signature;
    } cases[] = {
        {"plot.png", render, -1, "\x89PNG"},
        {"plot.pdf", widget, -1, "%PDF-"},
        {"plot.ps", render, 4096, nullptr},
        {"plot.svg", render, 4096, nullptr},
        {"plot.png", render, 4096, nullptr},
        {"widget.pdf", widget, 4096, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.limit < 0 ? "" : " on a full disk"));
        const QString closed = user.filePath("closed");
        const QString path = closed + '/' + c.file;
        const QString failures = user.run([&] {
            velorinFindings found;
            QFile earlierFile(path);
            found.expect(QDir(user.path()).mkpath("closed") && earlierFile.open(QIODevice::WriteOnly)
                             && earlierFile.write(earlier) == earlier.size() && earlierFile.flush()
                             && ::chmod(QFile::encodeName(closed).constData(), 0555) == 0,
                         "set-up of the closed folder");
            earlierFile.close();
            const ino_t inode = inodeOf(path);
            found.expect(c.limit < 0 || velorinAsUser::limitFileSize(c.limit), "no limit on the size of files");
            QString reason;
            const bool written = c.write(path, &reason);
            if (c.signature) {
                found.expect(written, "not written: " + reason);
                found.expect(head(path, 8).startsWith(c.signature), "not the picture");
                found.expect(inodeOf(path) == inode, "the file was replaced, not written in place");
            } else {
                found.expect(!written, "written");
                found.expect(reason == qt_error_string(EFBIG) + "; the file was left as it was", "told: " + reason);
                found.expect(head(path, 4096) == earlier, "the file changed");
            }
            found.expect(QDir(closed).entryList(QDir::Files | QDir::Hidden) == QStringList(c.file),
                         "files beside the picture");
            return found.lines;
        });
        EXPECT_EQ(failures.toStdString(), "");
        EXPECT_EQ(user.leftAside(), QStringList());
        ::chmod(QFile::encodeName(closed).constData(), 0755);
        ASSERT_TRUE(QDir(closed).removeRecursively());
    }
}

// An export the user asked for that cannot be written says which file and
// why, and leaves nothing. The dialog gives a name in a missing folder
// under its own form of the path.
TEST_F(PlotExportTest, AnExportThatCannotBeWrittenIsToldWithItsReason)
{
    const QString missing = file("missing");
    const QString reason = qt_error_string(ENOENT) + '.';
    const struct
    {
        const char *typed;
        const char *filter;
        const char *written;
        std::function<void()> exportIt;
    } cases[] = {
        {"plot", "PNG (*.png)", "Unable to export the view to /(.+)/missing/plot\\.png", [this] { view.onExport(); }},
        {"graph", "Portable Document Format (*.pdf)", "Unable to export the picture to /(.+)/missing/graph\\.pdf",
         [this] { velorinExporter::exportWidgetAsImagWithDialog(view.widget()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const FileDialogAcceptor acceptor(missing + '/' + c.typed, c.filter);
        const MessageBoxRecorder boxes;
        c.exportIt();
        EXPECT_TRUE(acceptor.seen());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1 \\| %2$").arg(c.written, QRegularExpression::escape(reason)))
                        .match(boxes.texts.first())
                        .hasMatch())
            << boxes.texts.first().toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // Nothing is drawn for a suffix that names no format, and that is said.
    QString why;
    EXPECT_FALSE(view.onRenderer(file("plot.txt"), &why));
    EXPECT_EQ(why, "no document or picture of the suffix \"txt\" can be written");
}

// An export chosen in a folder behind a link of the user's own (a folder
// on another disk) asks, in one question, whether to write through the
// link, No by default: No writes nothing, Yes writes where the link leads.
TEST_F(PlotExportTest, AnExportThroughTheUsersOwnLinkIsAskedAndWrittenOnYes)
{
    velorinExpectLinkExportAskedAndWrittenOnYes(
        dir.path(), {{"view", "view.png",
                      [this](const QString &typed) {
                          const FileDialogAcceptor acceptor(typed, "PNG (*.png)");
                          view.onExport();
                          EXPECT_TRUE(acceptor.seen());
                      }},
                     {"picture", "picture.png", [this](const QString &typed) {
                          const FileDialogAcceptor acceptor(typed, "Portable Network Graphics file (*.png)");
                          velorinExporter::exportWidgetAsImagWithDialog(view.widget());
                          EXPECT_TRUE(acceptor.seen());
                      }}});
}
