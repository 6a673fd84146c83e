// The 3-D view shown with OpenGL (run under Xvfb): loading, drawing, export.
#include "Plot3DPlotOf.h"
#include "Plot3DPdfPicture.h"
#include "Plot3DScreenWatch.h"
#include "Plot3DTestApplication.h"
#include "Plot3DTextChecks.h"
#include "velorinLinkExport.h"
#include "velorinParaboloidGrid.h"
#include "velorinWaitUntil.h"

#include "jnxContainerVector.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qwt3D;

static ::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new Plot3DTestApplication);

namespace
{
// A shown view inside a window of 400 x 300 pixels, with the paraboloid
// z = x^2 + y^2 over [-1, 2] x [-1, 1].
class ShownSurface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillParaboloidGrid(x, y, z, 30, 20);

        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = std::make_unique<velorinPlot3DView>(&window);
        layout->addWidget(view->widget());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
        ASSERT_TRUE(surface()->hasValidContext());
        view->setData(&x, &y, &z);
        view->setTitle("Paraboloid");
        view->update();
    }

    velorinPlot3DViewPrivate *surface() { return plotOf(*view); }

    jnxContainerVector<double> x, y, z;
    QWidget window;
    std::unique_ptr<velorinPlot3DView> view;
    QTemporaryDir directory;
};

// Answers the file dialogs with a name and a filter (or cancels them when the
// name is empty); counts the dialogs it saw.
class FileDialogAnswer
{
public:
    FileDialogAnswer(const QString &name, const QString &filter)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, name, filter]() {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (dialog != m_dialog) {
                m_dialog = dialog;
                ++m_seen;
                m_filters = dialog->nameFilters();
            }
            if (name.isEmpty()) {
                static_cast<QDialog *>(dialog)->done(QDialog::Rejected);
                return;
            }
            dialog->selectNameFilter(filter);
            // The dialog does not type over a name field that has the focus.
            if (dialog->selectedFiles().value(0) != name) {
                if (QWidget *focus = dialog->focusWidget())
                    focus->clearFocus();
                dialog->selectFile(name);
                return;
            }
            static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
        });
        m_timer.start(50);
    }

    int seen() const { return m_seen; }
    QStringList filters() const { return m_filters; }

private:
    QTimer m_timer;
    QPointer<QFileDialog> m_dialog;
    int m_seen = 0;
    QStringList m_filters;
};
} // namespace

TEST_F(ShownSurface, LoadingSetsTheBoxFromTheData)
{
    double start = 0.0;
    double stop = 0.0;
    surface()->coordinates()->axes[X1].limits(start, stop);
    EXPECT_NEAR(start, -1.0, 1e-12);
    EXPECT_NEAR(stop, 2.0, 1e-12);
    surface()->coordinates()->axes[Z1].limits(start, stop);
    EXPECT_NEAR(start, 0.0, 1e-12);
    EXPECT_NEAR(stop, 5.0, 1e-12);
    EXPECT_DOUBLE_EQ(surface()->xScale(), 5.0 / 3.0);
    EXPECT_DOUBLE_EQ(surface()->yScale(), 5.0 / 2.0);
    EXPECT_DOUBLE_EQ(surface()->zScale(), 1.0);
    EXPECT_EQ(view->axisTitleSize(), 15);
    EXPECT_TRUE(surface()->hasData());

    // A z shorter than the grid is kept but draws nothing.
    jnxContainerVector<double> shortZ;
    shortZ << 1.0 << 2.0;
    view->setData(&x, &y, &shortZ);
    view->update();
    EXPECT_FALSE(surface()->hasData());
    EXPECT_EQ(view->numberOfPointsZ(), 2);
}

TEST_F(ShownSurface, ExportsTheShadedSurfaceAsPng)
{
    FileDialogAnswer answer(directory.filePath("surface"), "PNG (*.png)");
    view->onExport();
    EXPECT_EQ(answer.seen(), 1);
    EXPECT_EQ(answer.filters().mid(0, 3),
              (QStringList{"PDF Documents (*.pdf)", "SVG Documents (*.svg)", "Postscript Documents (*.ps)"}));
    EXPECT_TRUE(answer.filters().contains("PNG (*.png)"));

    QImage image(directory.filePath("surface.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), view->widget()->size());

    // Not blank: much of the picture differs from the white background, in many shades.
    const QRgb background = image.pixel(0, 0);
    int drawn = 0;
    QSet<QRgb> shades;
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            const QRgb pixel = image.pixel(column, row);
            if (pixel != background) {
                ++drawn;
                shades.insert(pixel);
            }
        }
    }
    EXPECT_EQ(background, qRgb(255, 255, 255));
    EXPECT_GT(drawn, image.width() * image.height() / 10);
    EXPECT_GT(shades.size(), 50);
}

TEST_F(ShownSurface, ExportsDocumentsAndWritesNothingOnCancelOrUnknownFormat)
{
    const QString pdf = directory.filePath("surface.pdf");
    ASSERT_TRUE(surface()->writePicture(pdf));
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.read(4) == "%PDF");

    {
        FileDialogAnswer answer(directory.filePath("plot"), "Postscript Documents (*.ps)");
        view->onExport();
    }
    QFile psFile(directory.filePath("plot.ps"));
    ASSERT_TRUE(psFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(psFile.read(4) == "%!PS");

    {
        FileDialogAnswer answer{QString(), QString()};
        view->onExport();
        EXPECT_EQ(answer.seen(), 1);
    }
    EXPECT_FALSE(surface()->writePicture(directory.filePath("surface.unknownformat")));
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), (QStringList{"plot.ps", "surface.pdf"}));
}

namespace
{
// Watches an export as the user meets it. When the note of the work shows
// and when it goes (events the application sends at once) it records
// whether a file dialog is still shown, the override cursor and whether the
// file is written; a timer firing whenever the event loop runs records
// whether a file dialog ever stood beside the note.
class ExportWatch : public QObject
{
public:
    struct Moment
    {
        bool seen = false;
        bool fileDialogShown = false;
        int cursor = -1;
        bool written = false;
    };

    explicit ExportWatch(const QString &file) : m_file(file)
    {
        qApp->installEventFilter(this);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            if (progressShown() && fileDialogShown())
                m_bothShown = true;
        });
        m_timer.start(5);
    }
    ~ExportWatch() override { qApp->removeEventFilter(this); }

    Moment shown, hidden;
    // Called on the GUI thread as the note first shows (true) and first goes.
    std::function<void(QProgressDialog *note, bool shown)> onNote;
    bool bothShownOnATimer() const { return m_bothShown; }

    static bool fileDialogShown()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QFileDialog *>(widget) && widget->isVisible())
                return true;
        return false;
    }
    static bool progressShown()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog *>(widget) && widget->isVisible())
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (qobject_cast<QProgressDialog *>(watched) && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            Moment &moment = event->type() == QEvent::Show ? shown : hidden;
            if (!moment.seen) {
                moment.seen = true;
                moment.fileDialogShown = fileDialogShown();
                moment.cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
                moment.written = QFileInfo(m_file).size() > 0;
                if (onNote)
                    onNote(static_cast<QProgressDialog *>(watched), event->type() == QEvent::Show);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_file;
    QTimer m_timer;
    bool m_bothShown = false;
};
} // namespace

// A long export, of a wavy surface of 301 x 301 points, chosen in the file
// dialog: the dialog is gone before the work starts; a busy cursor and a
// note of the work stand from before the file is written until it is, and
// both are gone after the export.
// A wavy surface of 301 x 301 points, long to export.
struct WavySurface
{
    WavySurface()
    {
        for (int i = 0; i <= 300; ++i) {
            e << i / 30.0;
            s << i / 30.0;
        }
        for (int j = 0; j <= 300; ++j)
            for (int i = 0; i <= 300; ++i)
                v << std::sin(e.at(i)) * std::cos(s.at(j));
    }
    jnxContainerVector<double> e, s, v;
};

TEST_F(ShownSurface, LongExportClosesTheFileDialogFirstAndShowsItsWork)
{
    WavySurface wavy;
    view->setData(&wavy.e, &wavy.s, &wavy.v);
    view->update();

    const QString pdf = directory.filePath("long.pdf");
    ExportWatch watch(pdf);
    {
        FileDialogAnswer answer(directory.filePath("long"), "PDF Documents (*.pdf)");
        view->onExport();
        EXPECT_EQ(answer.seen(), 1);
    }
    ASSERT_TRUE(watch.shown.seen) << "no note of the work";
    EXPECT_FALSE(watch.shown.fileDialogShown) << "the file dialog still stood when the work started";
    EXPECT_EQ(watch.shown.cursor, int(Qt::WaitCursor));
    EXPECT_FALSE(watch.shown.written);
    ASSERT_TRUE(watch.hidden.seen);
    EXPECT_TRUE(watch.hidden.written) << "the note went before the file was written";
    EXPECT_EQ(watch.hidden.cursor, int(Qt::WaitCursor));
    EXPECT_FALSE(watch.bothShownOnATimer());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ExportWatch::progressShown());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "%PDF");
}

// A window manager frames the windows while it lives, as on a desktop: a
// new window then shows only once the manager has framed and mapped it.
class WindowManager
{
public:
    WindowManager() { m_process.start(QStandardPaths::findExecutable("openbox"), QStringList()); }
    ~WindowManager()
    {
        m_process.terminate();
        m_process.waitForFinished(30000);
    }
    // Whether it manages the screen within half a minute: it then names its
    // check window on the root window.
    bool ready()
    {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        const auto named = [connection] {
            const char name[] = "_NET_SUPPORTING_WM_CHECK";
            xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
            if (!atom)
                return false;
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            xcb_get_property_reply_t *property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            const bool found = property && xcb_get_property_value_length(property) > 0;
            free(property);
            free(atom);
            return found;
        };
        const bool managed = m_process.waitForStarted(30000) && !xcb_connection_has_error(connection)
                             && QTest::qWaitFor(named, 30000);
        xcb_disconnect(connection);
        return managed;
    }

private:
    QProcess m_process;
};

// The export of a document has begun: it is drawn into a folder of its own
// under the temporary folder, then written whole as the file.
static bool exportUnderWay(const QString &file)
{
    if (QFileInfo::exists(file))
        return true;
    const QString drawn = QStringLiteral("picture.") + QFileInfo(file).suffix();
    for (const QFileInfo &folder : QDir(QDir::tempPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(folder.filePath() + QLatin1Char('/') + drawn))
            return true;
    return false;
}

// The note of a long export shows its text on the screen from the start of
// the work, not an empty box: the pictures of it that the display shows,
// taken from another thread once the drawing is under way, while the export holds
// the GUI thread, are the note's own drawing, its text included. (Under a
// window manager, as on a desktop: a new window shows only once mapped.)
TEST_F(ShownSurface, LongExportNoteShowsItsTextFromTheStartOfTheWork)
{
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox (scripts/setup.sh installs it) frames the windows";
    WindowManager manager;
    ASSERT_TRUE(manager.ready()) << "the window manager did not start";
    WavySurface wavy;
    view->setData(&wavy.e, &wavy.s, &wavy.v);
    view->update();

    const QString pdf = directory.filePath("long.pdf");
    Plot3DScreenWatch screen;
    QImage drawn;
    QRect text;
    ExportWatch watch(pdf);
    watch.onNote = [&](QProgressDialog *note, bool shown) {
        if (shown) {
            screen.watch(static_cast<unsigned int>(note->winId()), [pdf] { return exportUnderWay(pdf); });
            return;
        }
        // The note's last picture on the screen was taken before it goes.
        screen.stop();
        drawn = note->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (auto *label = note->findChild<QLabel *>())
            text = label->geometry();
    };
    {
        FileDialogAnswer answer(directory.filePath("long"), "PDF Documents (*.pdf)");
        view->onExport();
    }
    ASSERT_TRUE(watch.hidden.seen);
    ASSERT_GT(screen.pictures(), 0) << "no picture of the note while the file was written";
    const QString folder = qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/screenshots";
    QDir().mkpath(folder);
    drawn.save(folder + "/plot3d-export-note-drawn.png");
    ASSERT_FALSE(text.isEmpty());

    // Pixels alike within a few levels.
    const auto alike = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8
               && std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    // The pixels of the area alike in both, and those of the drawing unlike
    // its corner there (its text).
    const auto compare = [&alike, &drawn](const QImage &seen, const QRect &area, int &same, int &inked) {
        same = inked = 0;
        const QRgb background = drawn.pixel(area.topLeft());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                same += alike(seen.pixel(x, y), drawn.pixel(x, y)) ? 1 : 0;
                inked += alike(drawn.pixel(x, y), background) ? 0 : 1;
            }
    };
    for (const char *which : {"first", "last"}) {
        SCOPED_TRACE(which);
        const QImage seen = QString(which) == "first" ? screen.first() : screen.last();
        seen.save(folder + QString("/plot3d-export-note-seen-%1.png").arg(which));
        ASSERT_EQ(seen.size(), drawn.size());
        const QRect label = text & seen.rect();
        int same = 0, inked = 0;
        compare(seen, seen.rect(), same, inked);
        EXPECT_GE(same, 0.95 * seen.width() * seen.height()) << "the note on the screen is not its drawing";
        compare(seen, label, same, inked);
        EXPECT_GE(inked, 20) << "the note's drawing holds no text";
        EXPECT_GE(same, 0.95 * label.width() * label.height()) << "the note on the screen does not show its text";
    }
}

TEST(velorinPlot3DViewHidden, ExportOfAHiddenViewAsksNothing)
{
    velorinPlot3DView view;
    FileDialogAnswer answer{QString(), QString()};
    view.onExport();
    QTest::qWait(120);
    EXPECT_EQ(answer.seen(), 0);
}

namespace
{
// Pixels of the picture other than its corner's colour, and their shades.
void countDrawn(const QImage &image, int &drawn, int &shades)
{
    const QRgb background = image.pixel(0, 0);
    QSet<QRgb> seen;
    drawn = 0;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column)
            if (image.pixel(column, row) != background) {
                ++drawn;
                seen.insert(image.pixel(column, row));
            }
    shades = seen.size();
}
} // namespace

TEST_F(ShownSurface, HugeFiniteValuesDrawWithALegendSpanningThem)
{
    // An exponential utility of large emissions: values up to about e^100.
    jnxContainerVector<double> e, s, v;
    for (int i = 0; i <= 20; ++i)
        e << 500.0 * i;
    for (int j = 0; j <= 20; ++j)
        s << 10.0 + 4.5 * j;
    for (int j = 0; j <= 20; ++j)
        for (int i = 0; i <= 20; ++i)
            v << -std::exp(0.01 * e.at(i)) * (1.0 + 0.001 * s.at(j));
    view->setData(&e, &s, &v);
    view->update();

    double start = 0.0, stop = 0.0;
    view->legendLimits(start, stop);
    EXPECT_NEAR(start, -std::exp(100.0) * 1.1, 1e-9 * std::exp(100.0));
    EXPECT_NEAR(stop, -1.01, 1e-9);

    const QString file = directory.filePath("huge.png");
    ASSERT_TRUE(surface()->writePicture(file));
    int drawn = 0, shades = 0;
    countDrawn(QImage(file), drawn, shades);
    EXPECT_GT(drawn, 400 * 300 / 10);
    EXPECT_GT(shades, 50);
}

// Emissions up to 100000 against prices up to 150, under values of 22 or
// 44 digits or within a thousandth of 19.8: in a panel of the smallest window
// and in a large view (there with a lying legend too), the axes' numbers and titles and the legend's numbers
// stand whole inside the view, clear of each other and of the box; a large
// view numbers its axes more densely.
TEST_F(ShownSurface, AxisAndLegendTextsFitTheViewApartWhateverItsSize)
{
    jnxContainerVector<double> e, s, huge, larger, narrow;
    for (int i = 0; i <= 20; ++i)
        e << 5000.0 * i;
    for (int j = 0; j <= 20; ++j)
        s << 7.5 * j;
    for (int j = 0; j <= 20; ++j)
        for (int i = 0; i <= 20; ++i) {
            huge << 5e21 * std::pow(i / 20.0, 8) + 1e3 * j;
            larger << 2.5e43 * std::pow(i / 20.0, 20) * (1.0 + j / 200.0);
            narrow << 19.8020 + 0.0012 * (i + j) / 40.0;
        }
    view->setAxisTitleX("Emission");
    view->setAxisTitleY("Spot");
    view->setAxisTitleZ("Price");
    view->setLegendTitle("Value");
    const struct
    {
        const jnxContainerVector<double> *z;
        velorinPlot3DView::LegendOrientation legend;
        const char *name;
    } cases[] = {{&huge, velorinPlot3DView::LegendVertical, "huge"},
                 {&larger, velorinPlot3DView::LegendVertical, "larger"},
                 {&narrow, velorinPlot3DView::LegendVertical, "narrow"},
                 {&narrow, velorinPlot3DView::LegendHorizontal, "lying"}};
    int counts[2] = {0, 0};
    const QSize sizes[2] = {QSize(370, 300), QSize(1400, 1000)};
    for (int n = 0; n < 2; ++n) {
        window.resize(sizes[n]);
        ASSERT_TRUE(velorinWaitUntil([&] { return view->widget()->size() == sizes[n]; }));
        for (const auto &c : cases) {
            // A lying legend takes the height the short spot axis of a small view needs for two numbers.
            if (c.legend == velorinPlot3DView::LegendHorizontal && n == 0)
                continue;
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(sizes[n].width()));
            view->setLegendOrientation(c.legend);
            view->setData(&e, &s, c.z);
            view->update();
            expectTextsReadable(surface(), true);
            for (const QList<velorinPlot3DTickPlanner::Text> &numbers : surface()->tickPlanner.numbers())
                counts[n] += numbers.size();
            const QString folder = qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/screenshots";
            QDir().mkpath(folder);
            surface()->grabFrameBuffer().save(folder + QString("/plot3d-texts-%1-%2.png").arg(c.name).arg(sizes[n].width()));
        }
    }
    EXPECT_GT(counts[1], counts[0]);
}

// A value function constant over the grid draws as a shaded plane in a cube,
// with numbers on its three axes and a colour legend that spans the plane's
// value; a tiny surface draws too.
TEST_F(ShownSurface, FlatAndTinySurfacesDrawAsPlanesWithNumberedAxes)
{
    jnxContainerVector<double> e, s, flat, tiny;
    for (int i = 0; i <= 10; ++i)
        e << 10000.0 * i;
    for (int j = 0; j <= 10; ++j)
        s << 15.0 * j;
    for (int k = 0; k < 11 * 11; ++k) {
        flat << 500.0;
        tiny << 1e-320 * (k % 11);
    }
    const struct
    {
        const jnxContainerVector<double> *z;
        const char *name;
    } cases[] = {{&flat, "flat"}, {&tiny, "tiny"}};
    for (const auto &c : cases) {
        view->setData(&e, &s, c.z);
        view->update();
        double start = 0.0, stop = 0.0;
        view->legendLimits(start, stop);
        EXPECT_LT(start, stop) << c.name;
        const QList<QList<velorinPlot3DTickPlanner::Text>> axes = surface()->tickPlanner.numbers();
        EXPECT_EQ(axes.size(), 3) << c.name;
        for (const QList<velorinPlot3DTickPlanner::Text> &numbers : axes)
            EXPECT_GE(numbers.size(), 2) << c.name;

        const QString file = directory.filePath(QString(c.name) + ".png");
        ASSERT_TRUE(surface()->writePicture(file));
        const QImage picture(file);
        int drawn = 0, shades = 0;
        countDrawn(picture, drawn, shades);
        EXPECT_GT(drawn, 400 * 300 / 20) << c.name;
        const QString folder = qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/screenshots";
        QDir().mkpath(folder);
        picture.save(folder + "/plot3d-" + c.name + ".png");
    }
    double start = 0.0, stop = 0.0;
    view->setData(&e, &s, &flat);
    view->legendLimits(start, stop);
    EXPECT_DOUBLE_EQ(start, 250.0);
    EXPECT_DOUBLE_EQ(stop, 750.0);
}

// A wide view exports an upright PDF page, as wide as the view; a name
// ending in .svg writes an SVG document.
TEST_F(ShownSurface, ExportsAnUprightPdfAndAnSvgDocument)
{
    const QString pdf = directory.filePath("wide.pdf");
    ASSERT_TRUE(surface()->writePicture(pdf));
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    const QByteArray document = pdfFile.readAll();
    const int at = document.indexOf("/MediaBox [");
    ASSERT_GE(at, 0);
    const QList<QByteArray> box =
        document.mid(at + 11, document.indexOf(']', at) - at - 11).simplified().split(' ');
    ASSERT_EQ(box.size(), 4);
    EXPECT_GT(box.at(2).toDouble(), box.at(3).toDouble());
    EXPECT_FALSE(document.contains("/Rotate 90"));

    const QString svg = directory.filePath("surface.svg");
    ASSERT_TRUE(surface()->writePicture(svg));
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray text = svgFile.readAll();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("<image"));
}

// Emptied, a surface view draws what a new one draws: no box, no numbers.
TEST_F(ShownSurface, EmptiedSurfaceDrawsAsANewView)
{
    QWidget other;
    other.resize(400, 300);
    auto *layout = new QVBoxLayout(&other);
    velorinPlot3DView fresh(&other);
    layout->addWidget(fresh.widget());
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, velorinWaitDeadlineMs));
    auto *freshSurface = plotOf(fresh);
    freshSurface->updateGL();

    ASSERT_FALSE(surface()->tickPlanner.numbers().isEmpty());
    const jnxContainerVector<double> none;
    view->setData(&none, &none, &none);
    view->update();
    EXPECT_TRUE(surface()->tickPlanner.numbers().isEmpty());
    EXPECT_EQ(surface()->tickPlanner.numbers().size(), freshSurface->tickPlanner.numbers().size());
    int drawn = 0, shades = 0;
    countDrawn(surface()->grabFrameBuffer(false), drawn, shades);
    // The title only: few pixels.
    EXPECT_LT(drawn, 400 * 300 / 20);
}

// The dialog's SVG entry writes an SVG document under a name without suffix.
TEST_F(ShownSurface, ExportDialogWritesAnSvgDocument)
{
    {
        FileDialogAnswer answer(directory.filePath("plot"), "SVG Documents (*.svg)");
        view->onExport();
        EXPECT_EQ(answer.seen(), 1);
    }
    QFile svgFile(directory.filePath("plot.svg"));
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svgFile.readAll().contains("<svg"));
}

namespace
{
// The build tree's folder of this program's pictures.
QDir picturesFolder()
{
    const QDir dir(qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/plot3d");
    dir.mkpath(".");
    return dir;
}
} // namespace

// The PDF export, rendered, shows what the screen shows: the plot's title,
// every axis number and title and the legend's numbers and title dark on
// the light page where the screen shows them, no line over the surface
// where the screen shows none (a box edge behind the surface stays hidden)
// and the surface's colours where the screen shows them (no cell over a
// nearer one): for the paraboloid in its box and for a wavy surface hiding
// parts of itself, with and without the box. The rendered pages are kept in
// the build tree beside the screen's pictures.
TEST_F(ShownSurface, ExportedPdfShowsTheTextsDarkOnLightAndHidesWhatTheSurfaceHides)
{
    const QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript (gs) renders the PDF";
    window.resize(600, 450);
    view->setAxisTitleX("Emission");
    view->setAxisTitleY("Price");
    view->setAxisTitleZ("Value");
    view->setLegendTitle("Level");
    ASSERT_TRUE(velorinWaitUntil([&] { return view->widget()->size() == QSize(600, 450); }));

    jnxContainerVector<double> e, s, wavy;
    for (int i = 0; i <= 120; ++i) {
        e << i / 12.0;
        s << i / 24.0;
    }
    for (int j = 0; j <= 120; ++j)
        for (int i = 0; i <= 120; ++i)
            wavy << std::sin(2.0 * e.at(i)) * std::cos(3.0 * s.at(j));
    const struct
    {
        const char *name;
        bool wavySurface;
        bool box;
    } cases[] = {{"paraboloid", false, true}, {"wavy", true, true}, {"wavyNoBox", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wavySurface)
            view->setData(&e, &s, &wavy);
        view->setBoxVisible(c.box);
        view->update();
        surface()->updateGL();
        const QImage screen = surface()->grabFrameBuffer(false).convertToFormat(QImage::Format_RGB32);
        screen.save(picturesFolder().filePath(QString("%1Screen.png").arg(c.name)));

        const QString pdf = directory.filePath(QString("%1.pdf").arg(c.name));
        ASSERT_TRUE(surface()->writePicture(pdf));
        const QImage page =
            plot3DPdfPicture::rendered(gs, pdf, picturesFolder().filePath(QString("%1Pdf.png").arg(c.name)));
        ASSERT_FALSE(page.isNull());
        ASSERT_EQ(page.size(), screen.size());

        using Text = velorinPlot3DTickPlanner::Text;
        QList<Text> texts = surface()->tickPlanner.titles() + surface()->tickPlanner.legendNumbers();
        for (const QList<Text> &numbers : surface()->tickPlanner.numbers())
            texts << numbers;
        ASSERT_GE(texts.size(), 12);
        for (const Text &text : texts)
            EXPECT_TRUE(plot3DPdfPicture::darkOnLight(page, text)) << text.text.toStdString() << " not dark on light";
        EXPECT_LT(plot3DPdfPicture::linesOverSurface(page, screen), 20);
        EXPECT_LT(plot3DPdfPicture::surfaceMismatch(page, screen), 0.01);
    }
}

// A surface exported into a folder behind a link of the user's own: the one
// link question, No by default; No writes nothing, Yes writes where the
// link leads.
TEST_F(ShownSurface, AnExportThroughTheUsersOwnLinkIsAskedAndWrittenOnYes)
{
    velorinExpectLinkExportAskedAndWrittenOnYes(directory.path(),
                                                {{"surface", "surface.png", [this](const QString &typed) {
                                                     FileDialogAnswer dialog(typed, "PNG (*.png)");
                                                     view->onExport();
                                                     EXPECT_EQ(dialog.seen(), 1);
                                                 }}});
}
