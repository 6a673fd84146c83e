#include "velorinChartView.h"
#include "velorinChartViewPrivate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

#include <cmath>

namespace {
velorinChartViewPrivate *privateOf(velorinChartView &view)
{
    return static_cast<velorinChartViewPrivate *>(view.widget());
}

QImage paint(velorinChartView &view, int width, int height)
{
    view.widget()->resize(width, height);
    return view.widget()->grab().toImage();
}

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
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

void fillProduction(velorinChartView &view)
{
    view.setTitle("Production by plant");
    view.setData(QVector<double>{120, 45.5, 30, 0.005});
    view.setNames({"Coal", "Gas", "Hydro", "Wind"});
    view.update();
}
} // namespace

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

TEST(ChartLayout, ChartSitsBelowTheTitleInTheSmallerSide)
{
    velorinChartView view;
    view.setTitle("Production");
    paint(view, 400, 300);
    const auto *d = privateOf(view);
    const int t = titleHeight("Production", 24, 400);
    EXPECT_DOUBLE_EQ(d->titleHeight, t);
    EXPECT_DOUBLE_EQ(d->y0, t + 40);
    EXPECT_DOUBLE_EQ(d->w, 220 - t);
    EXPECT_DOUBLE_EQ(d->h, d->w);
    EXPECT_DOUBLE_EQ(d->x0, 10);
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

TEST(ChartLayout, LongLegendShrinksTheChartInStepsOfFive)
{
    velorinChartView shortNames;
    shortNames.setData(QVector<double>{1, 2});
    shortNames.update();
    paint(shortNames, 500, 400);
    const auto *d = privateOf(shortNames);
    const double fullSide = 400 - d->y0 - 40;
    EXPECT_DOUBLE_EQ(d->w, fullSide);

    velorinChartView longNames;
    longNames.setData(QVector<double>{1, 2});
    longNames.setNames({"Combined cycle gas turbine of the northern region", "Coal"});
    longNames.update();
    paint(longNames, 500, 400);
    const auto *e = privateOf(longNames);
    EXPECT_LT(e->w, fullSide);
    EXPECT_DOUBLE_EQ(std::fmod(fullSide - e->w, 5), 0);
    EXPECT_GE(e->x0, 0);

    // A name too long for any chart beside it: the chart keeps a quarter of
    // the side (the name is shortened), the legend stays in the picture.
    velorinChartView longer;
    longer.setData(QVector<double>{1, 2});
    longer.setNames({QString(300, 'x'), "Coal"});
    longer.update();
    paint(longer, 300, 400);
    const auto *f = privateOf(longer);
    EXPECT_GE(f->w, 300.0 / 4 - 5);
    EXPECT_GE(f->lx, 0);
}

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
    const QImage image = paint(view, 600, int(y0 + 40 + 200));
    const auto *d = privateOf(view);
    ASSERT_DOUBLE_EQ(d->w, 200);
    EXPECT_DOUBLE_EQ(d->depth, 35);

    // The 0 % bar still rises 5 pixels above the base line.
    const int x = int(d->x0 + 15 + 35 / 2);
    const int base = int(d->y0 + d->h);
    EXPECT_NE(image.pixel(x, base - 3), image.pixel(0, 0));
    EXPECT_EQ(image.pixel(x, base - 12), image.pixel(0, 0));
}

TEST(ChartPainting, EachPaintTurnsThePieByTheRoundingGap)
{
    velorinChartView view;
    view.setData(QVector<double>{1, 1, 1}); // 33.3 % each: the pie spans 359.64 degrees
    view.update();
    const double gap = 3 * 3.6 * 33.3 - 360;
    for (int paints = 1; paints <= 3; ++paints) {
        paint(view, 300, 300);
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
    EXPECT_GT(foregroundPixels(image), 0);
}

TEST(ChartPainting, ScreenshotsOfEachKindDiffer)
{
    QString directory = qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath());
    directory += "/tests/chart-screenshots";
    ASSERT_TRUE(QDir().mkpath(directory));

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
