/*
 * Checks the chart's geometry, layout, painting and exports by rendering views off screen and
 * reading both their pixels and their private layout fields. Most tests fill a view through its
 * setters, call update() to build the pieces, then paint it at a chosen size. That paint computes
 * the fields reached through privateOf(), so the layout is read after it. Expected title heights
 * are measured separately with font metrics, and saved pictures go to a folder that must exist
 * before a test uses it.
 */
#include "velorinChartView.h"
#include "velorinChartViewPrivate.h"
#include "velorinExporter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>

namespace {
// The view's widget is itself the private object. A caller that keeps the pointer reads the values
// of the latest paint, not a copy.
velorinChartViewPrivate *privateOf(velorinChartView &view)
{
    return static_cast<velorinChartViewPrivate *>(view.widget());
}

// grab() renders the widget at once, without a window being shown. One call stands for one paint,
// which matters because the start angle can move from paint to paint.
QImage paint(velorinChartView &view, int width, int height)
{
    view.widget()->resize(width, height);
    return view.widget()->grab().toImage();
}

// The rectangle is just pixelSize high, but word wrap lets the result grow past it, so a title
// broken into two lines measures about twice as high as one line.
int titleHeight(const QString &title, int pixelSize, int width)
{
    QFont font;
    font.setFamily("verdana");
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).boundingRect(QRect(0, 5, width, pixelSize), Qt::AlignCenter | Qt::TextWordWrap, title)
        .height();
}

// Pixels that differ from the top-left (background) pixel.
int foregroundPixels(const QImage &image)
{
    // The chart must leave this corner free: drawing there would turn the count around.
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

// An empty result means that the folder could not be made, and callers assert against it. A folder
// that already exists counts as success.
QString screenshotDirectory()
{
    const QString directory = qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/chart-screenshots";
    return QDir().mkpath(directory) ? directory : QString();
}

// The total is 195.505, so the shares round to 61.4, 23.3, 15.3 and 0 percent, the last slice
// being too thin to see. update() comes last because it builds the pieces from the data and names
// set before it.
void fillProduction(velorinChartView &view)
{
    view.setTitle("Production by plant");
    view.setData(QVector<double>{120, 45.5, 30, 0.005});
    view.setNames({"Coal", "Gas", "Hydro", "Wind"});
    view.update();
}
} // namespace

// angleModulo() keeps the sign of the angle: -725.5 loses two full turns and gives -5.5, not
// 354.5. angleQuadrant() does wrap, so -30.5 counts as 329.5 and lies in quadrant 4. A boundary
// belongs to the quadrant it opens: 90 is in 2, and 360 is in 1 again.
TEST(ChartGeometry, AngleHelpers)
{
    const struct
    {
        double angle, modulo;
        int quadrant;
    } cases[] = {
        {0, 0, 1},       {89.9, 89.9, 1},    {90, 90, 2},      {180, 180, 3},    {269.5, 269.5, 3},
        {270, 270, 4},   {360, 0, 1},        {725.5, 5.5, 1},  {-30.5, -30.5, 4}, {-725.5, -5.5, 4},
        {450, 90, 2},    {1000.25, 280.25, 4},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(velorinChartViewPrivate::angleModulo(c.angle, 360), c.modulo) << c.angle;
        EXPECT_EQ(velorinChartViewPrivate::angleQuadrant(c.angle), c.quadrant) << c.angle;
    }
}

// The centre is (10 + 100 / 2, 20 + 80 / 2) = (60, 60). Angles run counter-clockwise from the
// right while y grows downwards, so 90 degrees is the top point (60, 20). A size of 0 stands for
// the chart's own; otherwise it gives the full axes, so 180 degrees at width 300 lands at 60 - 150
// = -90.
TEST(ChartGeometry, PointOnEllipseIsCentredOnTheChart)
{
    velorinChartViewPrivate chart;
    chart.x0 = 10;
    chart.y0 = 20;
    chart.w = 100;
    chart.h = 80;
    const struct
    {
        double angle, width, height, x, y;
    } cases[] = {
        {0, 0, 0, 110, 60},  {90, 0, 0, 60, 20},       {180, 0, 0, 10, 60},
        {270, 0, 0, 60, 100}, {180, 300, 180, -90, 60}, {45, 200, 200, 60 + 100 / std::sqrt(2.0), 60 - 100 / std::sqrt(2.0)},
    };
    for (const auto &c : cases) {
        const QPointF p = chart.pointOnEllipse(c.angle, c.width, c.height);
        EXPECT_NEAR(p.x(), c.x, 1e-9) << c.angle;
        EXPECT_NEAR(p.y(), c.y, 1e-9) << c.angle;
    }
}

// Title, pie, side wall, shadow and bottom margin must add up to the widget's height. At height
// 600 a one-line title leaves over 500 pixels for pie and wall; a quarter of the pie's width would
// then exceed 50, so the wall stops at 50 and the pie takes the rest.
TEST(ChartLayout, PieFillsTheHeightUnderItsTitle)
{
    const struct
    {
        const char *title;
        velorinChartView::Type type;
        bool shadows;
        int height;
    } cases[] = {
        {"Production", velorinChartView::PieChart, true, 300},
        {"Production", velorinChartView::PieChart, false, 300},
        {"", velorinChartView::PieChart, true, 300},
        {"Production", velorinChartView::DepthPieChart, true, 300},
        {"Production", velorinChartView::DepthPieChart, true, 600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.type) + " " + std::to_string(c.height));
        velorinChartView view;
        view.setTitle(c.title);
        view.setType(c.type);
        view.setShadows(c.shadows);
        paint(view, 900, c.height);
        const auto *d = privateOf(view);
        // A title starts at 5 and is followed by a gap of 10; without one the chart itself starts
        // at 5.
        const double top = *c.title ? 5 + titleHeight(c.title, 24, 900) + 10 : 5;
        EXPECT_DOUBLE_EQ(d->y0, top);
        EXPECT_DOUBLE_EQ(d->h, d->w);
        // The side wall of a depth pie is a quarter of its width, 50 pixels at most.
        EXPECT_DOUBLE_EQ(d->depth, c.type == velorinChartView::DepthPieChart ? std::min(50.0, d->w / 4) : 0);
        EXPECT_DOUBLE_EQ(d->y0 + d->h + d->depth + (c.shadows ? 5 : 0), c.height - 5);
    }
}

TEST(ChartLayout, LabelsPlaceTheChartAtTenWhateverTheWidth)
{
    for (int width : {350, 500, 900}) {
        velorinChartView view;
        fillProduction(view);
        view.setLegendType(velorinChartView::LegendLabels);
        paint(view, width, 400);
        EXPECT_DOUBLE_EQ(privateOf(view)->x0, 10) << width;
    }
}

// The lower limit is half the smaller dimension of the widget: 200 for 700 by 400, and 150 for 300
// by 400.
TEST(ChartLayout, LongLegendShrinksThePieDownToHalfTheSide)
{
    velorinChartView shortNames;
    shortNames.setData(QVector<double>{1, 2});
    shortNames.update();
    paint(shortNames, 700, 400);
    const auto *d = privateOf(shortNames);
    // The height less the bottom margin, the shadow (on by default) and whatever lies above the
    // pie.
    const double fullSide = 400 - 5 - 5 - d->y0;
    EXPECT_DOUBLE_EQ(d->w, fullSide);

    // The second name is the longer one: every entry counts.
    velorinChartView longNames;
    longNames.setData(QVector<double>{1, 2});
    longNames.setNames({"Coal", "Combined cycle gas turbine of the north"});
    longNames.update();
    paint(longNames, 700, 400);
    const auto *e = privateOf(longNames);
    EXPECT_LT(e->w, fullSide);
    EXPECT_GE(e->w, 200);
    EXPECT_GE(e->x0, 0);
    QFont legendFont("verdana");
    legendFont.setPixelSize(int(e->legendFontSize));
    EXPECT_GE(e->legendEntryRect(1).width(),
              e->legendLineHeight + 5 + QFontMetrics(legendFont).horizontalAdvance(longNames.names().at(1)));

    // A name too long for any pie beside it: the pie keeps half the side
    // (the name is shortened), the legend stays in the picture.
    velorinChartView longer;
    longer.setData(QVector<double>{1, 2});
    longer.setNames({QString(300, 'x'), "Coal"});
    longer.update();
    paint(longer, 300, 400);
    const auto *f = privateOf(longer);
    EXPECT_GE(f->w, 150);
    EXPECT_GE(f->lx, f->x0 + f->w);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(QRectF(0, 0, 300, 400).contains(f->legendEntryRect(i))) << i;
}

// A panel of the portfolio page at the smallest window: a two-line title (or
// none, under the title of a grid) and two to five plants.
TEST(ChartLayout, SmallPanelPieTakesItsHeightAndShowsEveryLegendEntry)
{
    const QString longTitle = "Mean time power plants production capacity used";
    const QStringList shortNames{"coal", "gas", "nuclear", "hydro", "wind"};
    const QStringList longNames{"coal", "Combined cycle gas turbine of the northern region", "nuclear",
                                "hydro", "wind"};
    const QVector<double> values{99.41, 31.4, 20, 10, 5};
    const QString directory = screenshotDirectory();
    ASSERT_FALSE(directory.isEmpty());
    const struct
    {
        QString title;
        int width, height;
    } panels[] = {{longTitle, 360, 210}, {QString(), 380, 110}};

    for (const auto &panel : panels) {
        for (velorinChartView::Type type : {velorinChartView::PieChart, velorinChartView::DepthPieChart}) {
            for (const QStringList &names : {shortNames, longNames}) {
                for (int plants = 2; plants <= 5; ++plants) {
                    SCOPED_TRACE(QString("%1x%2 type %3, %4 plants, %5")
                                     .arg(panel.width)
                                     .arg(panel.height)
                                     .arg(type)
                                     .arg(plants)
                                     .arg(names.at(1))
                                     .toStdString());
                    velorinChartView view;
                    view.setTitle(panel.title);
                    view.setType(type);
                    view.setData(values.mid(0, plants));
                    view.setNames(names.mid(0, plants));
                    view.update();
                    const QImage image = paint(view, panel.width, panel.height);
                    const auto *d = privateOf(view);
                    if (!panel.title.isEmpty()) {
                        // More than one and a half lines high means that the title really wrapped;
                        // otherwise the panel would not test the cramped case.
                        ASSERT_GT(d->titleHeight, 1.5 * titleHeight("M", 24, panel.width));
                    }

                    // The pie takes a fair share of the panel's height, below the
                    // title, its side wall and shadow within the panel.
                    const QRectF widget(0, 0, panel.width, panel.height);
                    const double below = panel.title.isEmpty() ? 0 : d->titleY + d->titleHeight;
                    EXPECT_GE(d->w, 0.4 * panel.height);
                    // The side wall, 0 for a plain pie, and the 5 pixels of shadow are included,
                    // so the checks below cover them too.
                    const QRectF pie(d->x0, d->y0, d->w, d->h + d->depth + 5);
                    EXPECT_TRUE(widget.contains(pie));
                    EXPECT_GE(pie.top(), below);
                    // Wall and shadow move this centre down a little, but it still falls on the
                    // pie, so a background pixel here means that no pie was drawn.
                    EXPECT_NE(image.pixel(pie.center().toPoint()), image.pixel(0, 0));
                    if (plants == 5) {
                        const QString file = QString("smallPanel%1x%2-%3-%4.png")
                                                 .arg(panel.width)
                                                 .arg(panel.height)
                                                 .arg(type)
                                                 .arg(names == longNames ? "long" : "short");
                        EXPECT_TRUE(image.save(directory + "/" + file)) << file.toStdString();
                    }

                    // Every legend entry whole within the panel, beside the pie and apart from the others.
                    EXPECT_GE(d->legendFontSize, 8);
                    for (int i = 0; i < plants; ++i) {
                        const QRectF entry = d->legendEntryRect(i);
                        EXPECT_TRUE(widget.contains(entry)) << i;
                        EXPECT_GE(entry.top(), below) << i;
                        // Edges that merely touch do not intersect, so an entry may begin exactly
                        // where this rectangle ends.
                        EXPECT_FALSE(entry.intersects(pie)) << i;
                        for (int j = 0; j < i; ++j)
                            EXPECT_FALSE(entry.intersects(d->legendEntryRect(j))) << i << " " << j;
                    }
                }
            }
        }
    }
}

// Each bar has one gap, so four bars in a width of 200 get (200 - 4 * 15) / 4 = 35 pixels each.
// The depth equals that bar width.
TEST(ChartLayout, BarsShareTheWidthWithFifteenPixelGaps)
{
    velorinChartView view;
    view.setType(velorinChartView::BarChart);
    view.setLegendType(velorinChartView::LegendLabels);
    view.setShadows(false);
    view.setData(QVector<double>{0, 1, 2, 3});
    view.update();
    paint(view, 600, 400);
    // Choose the height whose chart area is 200 pixels wide.
    const double y0 = privateOf(view)->y0;
    // Under the chart come the depth of 35 and the margin of 5, hence the 40; the shadow is off
    // and takes nothing. Reusing y0 from the first paint requires that it does not depend on the
    // height.
    const QImage image = paint(view, 600, int(y0 + 40 + 200));
    const auto *d = privateOf(view);
    ASSERT_DOUBLE_EQ(d->w, 200);
    EXPECT_DOUBLE_EQ(d->depth, 35);

    // The 0 % bar still rises 5 pixels above the base line.
    const int x = int(d->x0 + 15 + 35 / 2);
    // x is the middle of the first bar, past its gap. As y grows downwards, base - 3 lies inside
    // the 5 pixels of that bar and base - 12 lies above it.
    const int base = int(d->y0 + d->h);
    EXPECT_NE(image.pixel(x, base - 3), image.pixel(0, 0));
    EXPECT_EQ(image.pixel(x, base - 12), image.pixel(0, 0));
}

// Three pieces of 33.3 percent leave a gap of -0.36 degrees, so the start angle stands at 359.64,
// 359.28 and 358.92 after one, two and three paints. The values 1 and 3 give exactly 25 and 75
// percent, hence no gap and no turn.
TEST(ChartPainting, EachPaintTurnsThePieByTheRoundingGap)
{
    velorinChartView view;
    view.setData(QVector<double>{1, 1, 1}); // 33.3 % each: the pie spans 359.64 degrees
    view.update();
    const double gap = 3 * 3.6 * 33.3 - 360;
    for (int paints = 1; paints <= 3; ++paints) {
        paint(view, 300, 300);
        // 360 is added first because angleModulo() keeps the sign, and -0.36 would not compare
        // equal to 359.64.
        const double expected = velorinChartViewPrivate::angleModulo(paints * gap + 360, 360);
        EXPECT_NEAR(velorinChartViewPrivate::angleModulo(privateOf(view)->startAngle, 360), expected, 1e-9);
    }

    velorinChartView whole;
    whole.setData(QVector<double>{1, 3});
    whole.update();
    for (int paints = 1; paints <= 3; ++paints) {
        paint(whole, 300, 300);
        EXPECT_NEAR(velorinChartViewPrivate::angleModulo(privateOf(whole)->startAngle, 360), 0, 1e-9);
    }
}

// With both settings outside their enumerations, the picture must equal that of a view holding
// nothing but a title. The title below has to match the one in fillProduction() letter for letter.
TEST(ChartPainting, UnknownTypesDrawOnlyTheTitle)
{
    velorinChartView unknown;
    fillProduction(unknown);
    unknown.setType(static_cast<velorinChartView::Type>(7));
    unknown.setLegendType(static_cast<velorinChartView::LegendType>(5));
    const QImage image = paint(unknown, 500, 400);

    velorinChartView empty;
    empty.setTitle("Production by plant");
    EXPECT_EQ(image, paint(empty, 500, 400));
    // Two blank pictures would be equal as well; this shows that the title was drawn.
    EXPECT_GT(foregroundPixels(image), 0);
}

TEST(ChartPainting, ScreenshotsOfEachKindDiffer)
{
    const QString directory = screenshotDirectory();
    ASSERT_FALSE(directory.isEmpty());

    const struct
    {
        const char *file;
        velorinChartView::Type type;
        velorinChartView::LegendType legend;
    } kinds[] = {
        {"pie.png", velorinChartView::PieChart, velorinChartView::LegendList},
        {"depthPie.png", velorinChartView::DepthPieChart, velorinChartView::LegendList},
        {"bars.png", velorinChartView::BarChart, velorinChartView::LegendList},
        {"pieLabels.png", velorinChartView::PieChart, velorinChartView::LegendLabels},
    };
    QVector<QImage> images;
    // A new view for each kind keeps the settings and the start angle of one picture from reaching
    // the next.
    for (const auto &kind : kinds) {
        velorinChartView view;
        fillProduction(view);
        view.setType(kind.type);
        view.setLegendType(kind.legend);
        const QImage image = paint(view, 640, 480);
        EXPECT_TRUE(image.save(directory + "/" + kind.file)) << kind.file;
        // Title, chart and legend cover a good part of the picture.
        EXPECT_GT(foregroundPixels(image), image.width() * image.height() / 10) << kind.file;
        for (const QImage &other : qAsConst(images))
            EXPECT_NE(image, other) << kind.file;
        images << image;
    }
}

TEST(ChartPainting, PdfExportLaysOutAsTheScreen)
{
    velorinChartView view;
    view.setTitle("Mean time power plants production capacity used");
    view.setData(QVector<double>{99.41, 31.4, 20});
    view.setNames({"coal", "Combined cycle gas turbine of the northern region", "nuclear"});
    view.update();
    paint(view, 360, 210);
    const auto *d = privateOf(view);
    // Copied now, because d points at live fields that the export's paint writes again.
    const QVector<double> screen{d->x0, d->y0, d->w, d->legendFontSize, d->legendEntryRect(2).right()};

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString file = directory.filePath("chart.pdf");
    // Should the export not lay the chart out, w would stay -1 and fail the comparison instead of
    // passing with the screen's value.
    privateOf(view)->w = -1; // laid out again by the export's paint
    velorinExporter::exportWidgetAsImage(file, view.widget(), "PDF");
    EXPECT_GT(QFileInfo(file).size(), 0);
    const QVector<double> pdf{d->x0, d->y0, d->w, d->legendFontSize, d->legendEntryRect(2).right()};
    for (int i = 0; i < screen.size(); ++i)
        EXPECT_NEAR(pdf.at(i), screen.at(i), 2) << i;
}

// Every export of the chart holds the legend it shows: in a picture and an
// SVG document (a picture of the chart at its size), each entry's swatch in
// its piece's colour where the screen shows it; in a PDF document, each
// entry's name as text (the list legend alone writes the names).
TEST(ChartPainting, EveryExportHoldsTheLegendEntries)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    velorinChartView view;
    view.setTitle("Production");
    view.setData(QVector<double>{99.41, 31.4, 20});
    view.setNames({"coal", "gas", "nuclear"});
    view.setColors({"#ff0000", "#00c000", "#0000ff"});
    view.update();
    paint(view, 640, 480);
    const auto *d = privateOf(view);
    const QList<QColor> colors{QColor(255, 0, 0), QColor(0, 192, 0), QColor(0, 0, 255)};

    // Samples a point 2 pixels inside the entry's left edge, at half its height, where the swatch
    // lies. The summed channel differences may reach 29, which allows for rendering differences
    // but not for another entry's colour: red and blue differ by 510.
    const auto swatchesShown = [&](const QImage &picture) {
        for (int i = 0; i < colors.size(); ++i) {
            const QRectF entry = d->legendEntryRect(i);
            const QColor drawn = picture.pixelColor(int(entry.left()) + 2, int(entry.center().y()));
            EXPECT_LT(std::abs(drawn.red() - colors.at(i).red()) + std::abs(drawn.green() - colors.at(i).green()) +
                          std::abs(drawn.blue() - colors.at(i).blue()),
                      30)
                << i << " " << drawn.name().toStdString();
        }
    };
    for (const char *format : {"PNG", "SVG"}) {
        SCOPED_TRACE(format);
        const QString file = directory.filePath(QString("chart.") + QString(format).toLower());
        ASSERT_TRUE(velorinExporter::exportWidgetAsImage(file, view.widget(), format));
        QImage picture;
        if (QByteArray(format) == "SVG") {
            QSvgRenderer renderer(file);
            ASSERT_TRUE(renderer.isValid());
            // At its default size the document matches the widget's coordinates, so the entry
            // rectangles apply unchanged. A new QImage holds undefined pixels, so it is filled
            // before the document is drawn over it.
            picture = QImage(renderer.defaultSize(), QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            renderer.render(&painter);
        } else {
            picture = QImage(file);
        }
        ASSERT_FALSE(picture.isNull());
        swatchesShown(picture);
    }

    // This part has to stay last: GTEST_SKIP() leaves the test at once, and by now the picture
    // formats have been checked.
    const QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty())
        GTEST_SKIP() << "ghostscript is not installed";
    const QString pdf = directory.filePath("chart.pdf");
    ASSERT_TRUE(velorinExporter::exportWidgetAsImage(pdf, view.widget(), "PDF"));
    QProcess process;
    // The txtwrite device extracts the text, and the output file "-" sends it to standard output,
    // from which -q keeps the startup messages. waitForFinished() is false after 60 seconds and
    // also when the program could not start.
    process.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-", pdf});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const char *name : {"Production", "coal", "gas", "nuclear"})
        EXPECT_TRUE(text.contains(name)) << name << "\n" << text.toStdString();
}
