/*
 * Checks a colour map that is filled by palette name, by an explicit list of colours or by a
 * number of classes. The tests look at it from two sides: the stored palette entries, and the
 * colours it returns for positions in the interval from 0 to 1. Static helpers that return lists
 * of colour names are tested at the end.
 */
#include "velorinColorMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Positions are given relative to the interval 0 to 1, so 0 asks for the first entry and 1 for the
// last.
QColor colorAt(const velorinColorMap &map, double position)
{
    return QColor::fromRgba(map.rgb(QwtInterval(0.0, 1.0), position));
}

// Palette entries hold 16-bit channels; colours read from the map are 8-bit.
void expectRgbF(const QColor &c, double r, double g, double b, const char *where, double tolerance = 1e-4)
{
    EXPECT_NEAR(c.redF(), r, tolerance) << where;
    EXPECT_NEAR(c.greenF(), g, tolerance) << where;
    EXPECT_NEAR(c.blueF(), b, tolerance) << where;
}

} // namespace

TEST(ColorMap, UnknownNamesGiveJet)
{
    for (const char *name : {"", "jet", "JET", "Jet", "nothing"}) {
        const velorinColorMap map(name);
        const QVector<QColor> colors = map.colorMap();
        ASSERT_EQ(colors.size(), 64) << name;
        // Blue starts at 9/16 and climbs by 1/16 per entry, reaching 1 at entry 7. Green then
        // begins with 1/16 at entry 8, which is why the entries at the bends are tested.
        expectRgbF(colors.first(), 0, 0, 0.5625, name);
        expectRgbF(colors.at(8), 0, 1.0 / 16, 1, name);
        expectRgbF(colors.at(24), 1.0 / 16, 1, 15.0 / 16, name);
        expectRgbF(colors.at(40), 1, 15.0 / 16, 0, name);
        expectRgbF(colors.last(), 0.5, 0, 0, name);
        // The tolerance widens to one 8-bit step, because 0.5625 * 255 = 143.4 has no exact 8-bit
        // value.
        expectRgbF(colorAt(map, 0.0), 0, 0, 0.5625, name, 1.0 / 255);
        expectRgbF(colorAt(map, 1.0), 0.5, 0, 0, name, 1.0 / 255);
    }
    const velorinColorMap unnamed;
    EXPECT_EQ(unnamed.colorMap().size(), 64);
}

TEST(ColorMap, NamedPalettes)
{
    const struct {
        const char *name;
        int size;
        int entry;
        double r, g, b;
    } cases[] = {
        {"Gray", 64, 1, 0.9841, 0.9841, 0.9841},
        {"Gray", 64, 63, 0, 0, 0},
        {"Lines", 64, 63, 0, 0, 1},
        {"Lines", 64, 13, 0, 0.5, 0},
        {"SandyShades", 12, 1, 255 / 256.0, 198 / 256.0, 140 / 256.0},
        {"CandleLight", 13, 12, 45 / 256.0, 210 / 256.0, 119 / 256.0},
        {"Tango", 6, 2, 0.125, 0.2891, 0.5273},
        {"ColdHot", 3, 1, 1, 1, 0},
        {"Spectral", 4, 3, 0, 0, 1},
    };
    for (const auto &c : cases) {
        velorinColorMap map;
        map.setName(c.name);
        ASSERT_EQ(map.colorMap().size(), c.size) << c.name;
        expectRgbF(map.colorMap().at(c.entry), c.r, c.g, c.b, c.name);
    }
}

TEST(ColorMap, StopsAreEvenlySpread)
{
    // With 64 entries there are 63 gaps, so the last stop falls on 1.
    const velorinColorMap jet("Jet");
    const QVector<double> stops = jet.colorStops();
    ASSERT_EQ(stops.size(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(stops.at(i), i / 63.0, 1e-12);

    velorinColorMap two("Gray");
    two.setColorMap({QColor(Qt::red), QColor(Qt::blue)});
    EXPECT_EQ(two.colorStops(), QVector<double>({0.0, 1.0}));
    EXPECT_EQ(colorAt(two, 0.0), QColor(Qt::red));
    EXPECT_EQ(colorAt(two, 1.0), QColor(Qt::blue));
    const QColor middle = colorAt(two, 0.5);
    // Halfway between 0 and 255 is 127.5, so either rounding is accepted.
    EXPECT_NEAR(middle.red(), 127.5, 1.0);
    EXPECT_EQ(middle.green(), 0);
    EXPECT_NEAR(middle.blue(), 127.5, 1.0);

    velorinColorMap single;
    // One colour leaves no gap to interpolate over and has to serve any position.
    single.setColorMap({QColor(Qt::green)});
    EXPECT_EQ(colorAt(single, 0.3), QColor(Qt::green));
    single.setColorMap({}); // keeps the last map
    EXPECT_EQ(colorAt(single, 0.3), QColor(Qt::green));
}

TEST(ColorMap, ChooseColorForClasses)
{
    const QColor white(Qt::white), blue(Qt::blue), yellow(Qt::yellow), red(Qt::red), green(Qt::green);
    // White counts towards n and pushes out a colour at the end: three classes with white keep
    // blue and yellow but lose red. size is separate from expected because the nine-class case
    // names just its first colour.
    const struct {
        int n;
        bool withWhite;
        QVector<QColor> expected;
        int size;
    } cases[] = {
        {3, false, {blue, yellow, red}, 3},
        {3, true, {white, blue, yellow}, 3},
        {4, false, {red, yellow, green, blue}, 4},
        {4, true, {white, blue, yellow, red}, 4},
        {1, false, {blue}, 1},
        {9, true, {white}, 9},
    };
    for (const auto &c : cases) {
        velorinColorMap map;
        map.chooseColor(c.n, c.withWhite);
        const QVector<QColor> colors = map.colorMap();
        ASSERT_EQ(colors.size(), c.size) << c.n << " " << c.withWhite;
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(colors.at(i), c.expected.at(i)) << c.n << " " << c.withWhite << " " << i;
    }

    velorinColorMap lines;
    lines.chooseColor(8, false);
    ASSERT_EQ(lines.colorMap().size(), 8);
    // The half green of entry 6 and the blue of entry 7 match entries 13 and 63 of the Lines
    // palette tested above.
    expectRgbF(lines.colorMap().at(6), 0, 0.5, 0, "lines 6");
    expectRgbF(lines.colorMap().at(7), 0, 0, 1, "lines 7");

    // Nine colours besides white bring the full Jet map in place of one entry per class: 9 without
    // white gives 64 entries, 10 with white gives 65. Eight besides white still give one entry per
    // class, as the cases of 8 and 9 above show.
    for (bool withWhite : {false, true}) {
        velorinColorMap jet;
        jet.chooseColor(withWhite ? 10 : 9, withWhite);
        EXPECT_EQ(jet.colorMap().size(), withWhite ? 65 : 64);
        expectRgbF(jet.colorMap().last(), 0.5, 0, 0, "jet");
    }
}

TEST(ColorMap, PanelAndRandomColors)
{
    const QStringList panel = velorinColorMap::colorsPanel();
    ASSERT_EQ(panel.size(), 15);
    EXPECT_EQ(panel.first(), "#0000ff");
    EXPECT_EQ(panel.at(6), "#80c0a0");
    EXPECT_EQ(panel.last(), "#000000");
    // The round trip through QColor succeeds just for valid names in the lower-case #rrggbb form
    // that name() returns.
    for (const QString &name : panel)
        EXPECT_EQ(QColor(name).name(), name);

    // Beyond the 15 panel colours the list goes on with further names. They are compared exactly,
    // so the result has to be the same on each call.
    const QStringList seventeen = velorinColorMap::randomColors(17, false);
    ASSERT_EQ(seventeen.size(), 17);
    EXPECT_EQ(seventeen.mid(0, 15), panel);
    EXPECT_EQ(seventeen.mid(15), QStringList({"#0000ff", "#ff0000"}));
    EXPECT_EQ(velorinColorMap::randomColors(2, true), QStringList({"#000000", "#f0f00f"}));
    EXPECT_EQ(velorinColorMap::randomColors(16, true).last(), "#000000");
    // A count of zero or below gives an empty list.
    EXPECT_TRUE(velorinColorMap::randomColors(0, false).isEmpty());
    EXPECT_TRUE(velorinColorMap::randomColors(-3, true).isEmpty());
}
