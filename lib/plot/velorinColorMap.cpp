/*
 * Turns a palette name or a list of colours into the stops of a Qwt linear colour map. The palette
 * methods only refill the colour list in the private object; update() then carries that list into
 * the base class, so a changed list has no effect on the map until update() runs. The
 * constructors, setName(), setColorMap() and chooseColor() do both steps themselves. The panel
 * functions at the end are static and touch no map.
 */
#include "velorinColorMap.h"

#include <cmath>

class velorinColorMapPrivate
{
public:
    // Kept apart from the colours: setColorMap() and chooseColor() replace the colours but not the
    // name, so a later init() brings the named palette back.
    QString name;
    QVector<QColor> colors;
};

namespace {

// Appends the colours given as 0..255 triples divided by 256.
void appendBy256(QVector<QColor> &colors, const int (*triples)[3], int count)
{
    // With 256 as divisor 128 becomes exactly 0.5, while 255 stays just below full intensity at
    // about 0.996.
    for (int i = 0; i < count; ++i)
        colors << QColor::fromRgbF(triples[i][0] / 256.0, triples[i][1] / 256.0, triples[i][2] / 256.0, 1.0);
}

} // namespace

velorinColorMap::velorinColorMap()
    : velorinColorMap(QString())
{
}

velorinColorMap::velorinColorMap(const QString &name)
    : QwtLinearColorMap(QwtColorMap::RGB), d(new velorinColorMapPrivate)
{
    d->name = name;
    init();
}

velorinColorMap::~velorinColorMap()
{
    delete d;
}

void velorinColorMap::setName(const QString &name)
{
    d->name = name;
    init();
}

void velorinColorMap::init()
{
    const QString &name = d->name;
    // The match is exact and case-sensitive: "gray" would end in the Jet branch.
    if (name == QLatin1String("Spectral"))
        setColorSpectral();
    else if (name == QLatin1String("Tango"))
        setColorTango();
    else if (name == QLatin1String("ColdHot"))
        setColorColdHot();
    else if (name == QLatin1String("CandleLight"))
        setColorCandleLight();
    else if (name == QLatin1String("SandyShades"))
        setColorSandyShades();
    else if (name == QLatin1String("Lines"))
        setColorLines();
    else if (name == QLatin1String("Gray"))
        setColorGray();
    else
        setColorJet();
    update();
}

// An empty colour list leaves the map as it was.
void velorinColorMap::update()
{
    const QVector<QColor> &c = d->colors;
    if (c.isEmpty())
        return;
    // The number of intervals, not of colours: three colours give n = 2 and one inner stop at 0.5.
    // A single colour gives n = 0; the loop is then skipped, so 1.0 / n is not evaluated, and both
    // ends get that colour.
    const int n = c.size() - 1;
    // Must come before the inner stops are added, since it drops the stops of the previous
    // palette.
    setColorInterval(c.first(), c.last());
    double position = 0.0;
    for (int i = 1; i < n; ++i) {
        position += 1.0 / n;
        addColorStop(position, c.at(i));
    }
}

QVector<QColor> velorinColorMap::colorMap() const
{
    return d->colors;
}

void velorinColorMap::setColorMap(const QVector<QColor> &colors)
{
    // An empty list is stored as well, so colorMap() then returns nothing while the map keeps its
    // former stops.
    d->colors = colors;
    update();
}

void velorinColorMap::setColorGray()
{
    d->colors.clear();
    for (int i = 0; i < 64; ++i) {
        // Runs from white at i = 0 to black at i = 63, rounded to four decimals: i = 1 gives
        // 0.9841.
        const double g = std::round((1.0 - i / 63.0) * 10000.0) / 10000.0;
        d->colors << QColor::fromRgbF(g, g, g, 1.0);
    }
}

void velorinColorMap::setColorJet()
{
    d->colors.clear();
    for (int i = 0; i < 64; ++i) {
        // One channel ramp follows another in steps of 1/16: blue climbs from 9/16 to 1 (i = 7),
        // green climbs to 1 (i = 23), red climbs while blue falls to 0 (i = 39), green falls to 0
        // (i = 55), and red falls to 1/2 (i = 63).
        if (i < 8)
            d->colors << QColor::fromRgbF(0, 0, (9 + i) / 16.0, 1.0);
        else if (i < 24)
            d->colors << QColor::fromRgbF(0, (i - 7) / 16.0, 1, 1.0);
        else if (i < 40)
            d->colors << QColor::fromRgbF((i - 23) / 16.0, 1, 1 - (i - 23) / 16.0, 1.0);
        else if (i < 56)
            d->colors << QColor::fromRgbF(1, 1 - (i - 39) / 16.0, 0, 1.0);
        else
            d->colors << QColor::fromRgbF(1 - (i - 55) / 16.0, 0, 0, 1.0);
    }
}

void velorinColorMap::setColorLines()
{
    static const double cycle[7][3] = {{0, 0, 1},       {0.25, 0.25, 0.25}, {0.75, 0.75, 0}, {0.75, 0, 0.75},
                                       {0, 0.75, 0.75}, {1, 0, 0},          {0, 0.5, 0}};
    d->colors.clear();
    for (int i = 0; i < 64; ++i) {
        // 64 entries are nine full cycles and one more, so the last colour is the first one again.
        const double *c = cycle[i % 7];
        d->colors << QColor::fromRgbF(c[0], c[1], c[2], 1.0);
    }
}

void velorinColorMap::setColorSandyShades()
{
    static const int shades[12][3] = {{176, 174, 175}, {255, 198, 140}, {128, 128, 0}, {213, 147, 94},
                                      {99, 128, 144},  {64, 91, 69},    {91, 88, 83},  {143, 75, 50},
                                      {134, 57, 1},    {109, 103, 67},  {113, 104, 32}, {126, 96, 70}};
    d->colors.clear();
    // The count must equal the number of rows, as the pointer carries no length; the helper
    // appends, hence the clear() before it.
    appendBy256(d->colors, shades, 12);
}

void velorinColorMap::setColorCandleLight()
{
    static const int candles[13][3] = {{168, 212, 79}, {67, 134, 216}, {255, 154, 46},  {133, 96, 179}, {60, 191, 227},
                                       {175, 216, 248}, {0, 142, 142}, {250, 189, 15},  {250, 110, 70}, {161, 134, 190},
                                       {204, 102, 0},  {255, 126, 0},  {45, 210, 119}};
    d->colors.clear();
    appendBy256(d->colors, candles, 13);
}

void velorinColorMap::setColorTango()
{
    static const double tango[6][3] = {{0.7656, 0.625, 0},     {0.6172, 0.6016, 0.0234}, {0.125, 0.2891, 0.5273},
                                       {0.3594, 0.207, 0.3984}, {0.6406, 0, 0},          {0.5586, 0.3477, 0.0078}};
    d->colors.clear();
    for (const auto &c : tango)
        d->colors << QColor::fromRgbF(c[0], c[1], c[2], 1.0);
}

void velorinColorMap::setColorColdHot()
{
    d->colors = {QColor(Qt::blue), QColor(Qt::yellow), QColor(Qt::red)};
}

void velorinColorMap::setColorSpectral()
{
    d->colors = {QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green), QColor(Qt::blue)};
}

void velorinColorMap::chooseColor(const int &n, const bool &withWhite)
{
    // White takes one of the n places, so each limit moves up by one: n = 5 with white picks the
    // four Spectral colours and puts white in front.
    const int k = withWhite ? 1 : 0;
    if (n < 4 + k)
        setColorColdHot();
    else if (n < 5 + k)
        setColorSpectral();
    else if (n < 7 + k)
        setColorTango();
    else if (n < 9 + k)
        setColorLines();
    else
        setColorJet();
    if (withWhite)
        d->colors.prepend(QColor(Qt::white));
    // Below the limit the chosen palette has at least n entries, so this only cuts: n = 7 without
    // white keeps the first seven of the 64 Lines colours. From the limit on, the whole Jet
    // palette stays whatever n is. An n of 0 or less empties the list, and update() then keeps the
    // old stops.
    if (n < 9 + k)
        d->colors.resize(qMax(n, 0));
    update();
}

QStringList velorinColorMap::colorsPanel()
{
    return {QStringLiteral("#0000ff"), QStringLiteral("#ff0000"), QStringLiteral("#00ff00"),
            QStringLiteral("#ffff00"), QStringLiteral("#00ffff"), QStringLiteral("#ff00ff"),
            QStringLiteral("#80c0a0"), QStringLiteral("#ffc000"), QStringLiteral("#ff80c0"),
            QStringLiteral("#80ffc0"), QStringLiteral("#c000ff"), QStringLiteral("#ffc0ff"),
            QStringLiteral("#0f5a02"), QStringLiteral("#f0f00f"), QStringLiteral("#000000")};
}

QStringList velorinColorMap::randomColors(int n, bool reverse)
{
    const QStringList panel = colorsPanel();
    const int size = panel.size();
    QStringList colors;
    // The order is fixed, nothing is drawn by chance: j = 15 starts over at the first name, or at
    // the last one in reverse. An n of 0 or less gives an empty list.
    for (int j = 0; j < n; ++j)
        colors << panel.at(reverse ? size - 1 - (j % size) : j % size);
    return colors;
}
