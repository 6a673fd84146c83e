// Draws the program's images and the images of the GUI library: background
// tiles, the arrows and buttons the style sheets name, the side-pane and
// composer icons and the power-plant picture.
// Usage: velorinImageGenerator <app/resources> <lib/gui/resources>
// The images are committed; run this only to change them.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>

namespace {

// Fills the image at once, because QImage leaves new pixels uninitialised and what a drawing does
// not cover would show garbage. The premultiplied format is the one QPainter blends into; save()
// converts it back before writing.
QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The painter must already be active on its image: render hints belong to the running paint
// session, and QPainter rejects them before it has begun.
void beginPainting(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The product mark: a blue disc with a price curve and a lightning bolt.
QImage productMark(int size)
{
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    beginPainting(painter);
    // All that follows is laid out on a 400 by 400 canvas. The scale shrinks pen widths too: at
    // size 200 the factor is 0.5, and the 6 unit rim comes out 3 pixels wide.
    painter.scale(size / 400.0, size / 400.0);

    // The gradient's centre sits up and left of the disc's centre, which puts the highlight there.
    // The rim's farthest point is about 282 units away, within the radius of 300, so the gradient
    // is still running at the edge and no flat band of the last colour appears.
    QRadialGradient disc(QPointF(150, 120), 300);
    disc.setColorAt(0.0, QColor("#2f8fc4"));
    disc.setColorAt(0.6, QColor("#155a8f"));
    disc.setColorAt(1.0, QColor("#0a2f52"));
    painter.setPen(QPen(QColor("#06223d"), 6));
    painter.setBrush(disc);
    painter.drawEllipse(QPointF(200, 200), 188, 188);

    painter.setPen(QPen(QColor(255, 255, 255, 150), 4));
    // Also needed for the price curve below: QPainter fills an open path as if its ends were
    // joined, so a brush left set would paint the area between the curve and its chord.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(200, 200), 168, 168);

    QPainterPath curve;
    curve.moveTo(52, 262);
    curve.cubicTo(110, 300, 130, 180, 190, 215);
    curve.cubicTo(250, 250, 280, 120, 348, 150);
    painter.setPen(QPen(QColor("#7fe0a8"), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(curve);

    QPainterPath bolt;
    bolt.moveTo(228, 58);
    bolt.lineTo(130, 222);
    bolt.lineTo(192, 222);
    bolt.lineTo(162, 342);
    bolt.lineTo(276, 168);
    bolt.lineTo(210, 168);
    bolt.closeSubpath();
    QLinearGradient boltFill(QPointF(150, 60), QPointF(250, 340));
    boltFill.setColorAt(0.0, QColor("#fff1a8"));
    boltFill.setColorAt(1.0, QColor("#f5b400"));
    painter.setPen(QPen(QColor("#7a4f00"), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(boltFill);
    painter.drawPath(bolt);
    return image;
}

// Four corner brackets with arrows pointing out of (or into) the corners.
QImage fullScreenIcon(bool outward)
{
    QImage image = transparentImage(132, 134);
    QPainter painter(&image);
    beginPainting(painter);
    const QColor grey("#c4c4c4");
    painter.setPen(QPen(grey, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF center(66, 67);
    // Bit 0 of the counter picks the side and bit 1 the height: 0 is top left, 1 top right, 2
    // bottom left, 3 bottom right. For corner 0 the line runs from inner (50, 51) to tip (14, 15).
    for (int corner = 0; corner < 4; ++corner) {
        const double sx = (corner & 1) ? 1 : -1;
        const double sy = (corner & 2) ? 1 : -1;
        const QPointF tip(center.x() + sx * 52, center.y() + sy * 52);
        const QPointF inner(center.x() + sx * 16, center.y() + sy * 16);
        const QPointF head = outward ? tip : inner;
        // The head's offsets point back along the line from wherever the head sits. For corner 0,
        // outward puts the head at the tip and steps right and down by 26; inward puts it at the
        // inner end and steps left and up.
        const double hx = outward ? -sx : sx;
        const double hy = outward ? -sy : sy;
        painter.drawLine(inner, tip);
        QPolygonF arrow;
        arrow << head << QPointF(head.x() + hx * 26, head.y()) << QPointF(head.x(), head.y() + hy * 26);
        painter.drawPolyline(arrow);
    }
    return image;
}

// Painted from back to front, each part covering the one before: the folder's back, the sheet,
// then the front flap. The order is what makes the sheet look inserted.
QImage openIcon()
{
    QImage image = transparentImage(256, 256);
    QPainter painter(&image);
    beginPainting(painter);
    const QPen outline(QColor("#6b4300"), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    QPainterPath back;
    back.moveTo(24, 60);
    back.lineTo(96, 60);
    back.lineTo(116, 82);
    back.lineTo(220, 82);
    back.lineTo(220, 208);
    back.lineTo(24, 208);
    back.closeSubpath();
    painter.setPen(outline);
    painter.setBrush(QColor("#d9901a"));
    painter.drawPath(back);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#fbfbfb"));
    // The sheet reaches down to 186 but the flap starts at 118, so mainly its top 22 units stay
    // visible.
    painter.drawRect(QRectF(46, 96, 160, 90));

    QPolygonF flap;
    flap << QPointF(56, 118) << QPointF(240, 118) << QPointF(212, 208) << QPointF(24, 208);
    QLinearGradient front(QPointF(0, 118), QPointF(0, 208));
    front.setColorAt(0.0, QColor("#ffd66b"));
    front.setColorAt(1.0, QColor("#f0a925"));
    // The sheet was drawn without a pen, so the outline has to be set again for the flap.
    painter.setPen(outline);
    painter.setBrush(front);
    painter.drawPolygon(flap);
    return image;
}

QImage saveIcon()
{
    QImage image = transparentImage(256, 256);
    QPainter painter(&image);
    beginPainting(painter);

    QPainterPath body;
    body.moveTo(40, 28);
    body.lineTo(196, 28);
    body.lineTo(228, 60);
    body.lineTo(228, 212);
    body.quadTo(228, 228, 212, 228);
    body.lineTo(44, 228);
    body.quadTo(28, 228, 28, 212);
    body.lineTo(28, 40);
    // This last corner ends exactly on the starting point (40, 28), so the outline is complete
    // without closing the path.
    body.quadTo(28, 28, 40, 28);
    QLinearGradient blue(QPointF(0, 28), QPointF(0, 228));
    blue.setColorAt(0.0, QColor("#4f8fd6"));
    blue.setColorAt(1.0, QColor("#1d4f8c"));
    painter.setPen(QPen(QColor("#0d2a4d"), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(blue);
    painter.drawPath(body);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#e3e8ee"));
    painter.drawRoundedRect(QRectF(70, 30, 112, 66), 4, 4);
    painter.setBrush(QColor("#1d4f8c"));
    painter.drawRect(QRectF(142, 40, 24, 46));

    painter.setBrush(QColor("#ffffff"));
    painter.drawRoundedRect(QRectF(56, 128, 144, 92), 6, 6);
    painter.setPen(QPen(QColor("#9db4cf"), 6, Qt::SolidLine, Qt::RoundCap));
    // Three text lines, at 152, 176 and 200, inside the label that spans 128 to 220.
    for (int y = 152; y <= 200; y += 24)
        painter.drawLine(QPointF(74, y), QPointF(182, y));
    return image;
}

// The only image that depends on the machine's fonts: where this family is missing, Qt substitutes
// another and the glyph differs. Text drawing is also why main() needs a GUI application object.
QImage whatsThisIcon()
{
    QImage image = transparentImage(32, 32);
    QPainter painter(&image);
    beginPainting(painter);
    painter.setPen(QPen(QColor("#0d2a4d"), 1.5));
    painter.setBrush(QColor("#f4f7fb"));
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    QFont font("DejaVu Sans");
    // A pixel size keeps the glyph the same whatever the screen's resolution; a point size would
    // vary with it.
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor("#1d4f8c"));
    // The text box is one pixel taller than the disc's, which lowers the mark by half a pixel.
    painter.drawText(QRectF(2, 2, 28, 29), Qt::AlignCenter, "?");
    return image;
}

// A seamless grey tile with a fine, fixed grain.
QImage backgroundTile(int base, int grain)
{
    QImage image(64, 64, QImage::Format_RGB32);
    // The constant seed and the fixed row by row order give the same grain on every run, so
    // regenerating leaves an unchanged tile identical. Each pixel is independent of its
    // neighbours, so no edge shows when the tile repeats.
    QRandomGenerator random(20110);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The upper bound of bounded() is exclusive, hence the + 1: base 218 with grain 5
            // gives 213 to 223. The clamp matters only for a base near black or white.
            const int value = qBound(0, base + random.bounded(-grain, grain + 1), 255);
            image.setPixel(x, y, qRgb(value, value, value));
        }
    return image;
}

// A filled triangle pointing up or down, centred in a transparent image.
QImage arrow(int width, int height, bool up, const QColor &color)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    beginPainting(painter);
    // An outline would spread beyond the triangle, which already touches the image's edges.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPolygonF triangle;
    // The apex uses a real division: for a width of 7 it lies at 3.5, the middle of the centre
    // pixel, which keeps the arrow symmetric.
    if (up)
        triangle << QPointF(0, height) << QPointF(width, height) << QPointF(width / 2.0, 0);
    else
        triangle << QPointF(0, 0) << QPointF(width, 0) << QPointF(width / 2.0, height);
    painter.drawPolygon(triangle);
    return image;
}

// The border image of a spin-box button: a 1-pixel frame around a vertical gradient.
QImage spinButton(const QColor &top, const QColor &bottom)
{
    // Needs no transparent fill, since the gradient covers each pixel. Antialiasing stays off so
    // that the frame remains a sharp single pixel.
    QImage image(16, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient fill(QPointF(0, 0), QPointF(0, image.height()));
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    painter.fillRect(image.rect(), fill);
    painter.setPen(QColor("#a0a0a0"));
    // A one pixel pen draws a rectangle one pixel wider and higher than its size, so the right and
    // bottom sides would fall outside the image without the adjustment.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

// A toothed wheel with a hole: the settings of a view.
QImage settingsIcon()
{
    QImage image = transparentImage(48, 48);
    QPainter painter(&image);
    beginPainting(painter);
    painter.translate(24, 24);
    QPainterPath wheel;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees, alternating tooth tops at radius 21 and gaps at radius 16.
    // Step 0 runs from -11.25 to 11.25 degrees; step 1 starts at that same angle on the smaller
    // radius, so the line joining them is the tooth's flank.
    for (int i = 0; i < 2 * teeth; ++i) {
        const double radius = (i % 2) ? 16 : 21;
        const double from = (i - 0.5) * M_PI / teeth;
        const double to = (i + 0.5) * M_PI / teeth;
        const QPointF start(radius * std::cos(from), radius * std::sin(from));
        const QPointF end(radius * std::cos(to), radius * std::sin(to));
        // Without this move the path would begin at the origin and draw a wedge from the wheel's
        // centre.
        if (i == 0)
            wheel.moveTo(start);
        else
            wheel.lineTo(start);
        wheel.lineTo(end);
    }
    // Draws the last flank, from the end of the final gap back to the first tooth.
    wheel.closeSubpath();
    wheel.addEllipse(QPointF(0, 0), 7, 7);
    // With this rule a point inside both outlines counts as outside, which makes the inner circle
    // a hole whatever the direction it was drawn in.
    wheel.setFillRule(Qt::OddEvenFill);
    QLinearGradient metal(QPointF(-20, -20), QPointF(20, 20));
    metal.setColorAt(0.0, QColor("#9aa4ae"));
    metal.setColorAt(1.0, QColor("#3e4a56"));
    painter.setPen(QPen(QColor("#28313a"), 1.5));
    painter.setBrush(metal);
    painter.drawPath(wheel);
    return image;
}

// A small curve plot with an arrow leaving it: export of a graph.
QImage graphExportIcon()
{
    QImage image = transparentImage(48, 48);
    QPainter painter(&image);
    beginPainting(painter);
    painter.setPen(QPen(QColor("#6d7780"), 1.5));
    painter.setBrush(QColor("#ffffff"));
    painter.drawRect(QRectF(3, 9, 32, 32));
    painter.setPen(QPen(QColor("#28313a"), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(7, 13), QPointF(7, 37));
    painter.drawLine(QPointF(7, 37), QPointF(31, 37));
    QPainterPath curve;
    curve.moveTo(8, 33);
    curve.cubicTo(14, 18, 20, 34, 30, 17);
    painter.setPen(QPen(QColor("#2f8fc4"), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The white brush of the frame is still set and would fill the area between the curve and its
    // chord.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
    painter.setPen(QPen(QColor("#2e9a4e"), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Drawn last, so that the arrow passes over the frame's top right corner.
    painter.drawLine(QPointF(27, 21), QPointF(43, 5));
    painter.drawPolyline(QPolygonF() << QPointF(33, 5) << QPointF(43, 5) << QPointF(43, 15));
    return image;
}

// The composer's run controls: play, play to a bar, double play and stop.
enum class RunControl { Run, Step, Continue, Stop };

QImage runControlIcon(RunControl control)
{
    QImage image = transparentImage(64, 64);
    QPainter painter(&image);
    beginPainting(painter);
    const bool stop = control == RunControl::Stop;
    QRadialGradient disc(QPointF(24, 20), 44);
    disc.setColorAt(0.0, stop ? QColor("#f08a7e") : QColor("#8fdc9c"));
    disc.setColorAt(1.0, stop ? QColor("#b3261e") : QColor("#2e8b47"));
    painter.setPen(QPen(stop ? QColor("#6e1510") : QColor("#1b5a2c"), 2));
    painter.setBrush(disc);
    painter.drawEllipse(QPointF(32, 32), 29, 29);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Draws with the painter's current pen and brush, so it may only be called once the white fill
    // is set. The height is fixed, 18 to 46, centred on the disc's middle at 32.
    const auto play = [&painter](double left, double width) {
        painter.drawPolygon(QPolygonF() << QPointF(left, 18) << QPointF(left + width, 32) << QPointF(left, 46));
    };
    switch (control) {
    case RunControl::Run:
        // Spans 24 to 46: a triangle's centre of mass lies a third of the way from its base, here
        // at about 31, so the sign looks centred though its box is not.
        play(24, 22);
        break;
    case RunControl::Step:
        // The triangle ends at 39 and the bar covers 41 to 46, leaving a gap of 2.
        play(19, 20);
        painter.drawRect(QRectF(41, 18, 5, 28));
        break;
    case RunControl::Continue:
        // The first triangle's tip touches the second's base at 32; together they span 15 to 49.
        play(15, 17);
        play(32, 17);
        break;
    case RunControl::Stop:
        painter.drawRect(QRectF(20, 20, 24, 24));
        break;
    }
    return image;
}

// A faint power station (building, chimney, cooling tower) drawn behind a plant's fields.
QImage powerPlantPicture()
{
    QImage image = transparentImage(160, 110);
    QPainter painter(&image);
    beginPainting(painter);
    // An alpha of 38 out of 255 is about 15 percent, so whatever lies beneath the picture shows
    // through. The clouds use a still lower alpha.
    const QColor ink(90, 100, 110, 38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRect(QRectF(10, 62, 70, 44));
    painter.drawRect(QRectF(22, 22, 10, 42));
    QPainterPath tower;
    tower.moveTo(92, 106);
    // Both sides bow inward: the tower is 54 wide at the foot, about 36 near the middle and 44 at
    // the top.
    tower.cubicTo(104, 80, 100, 50, 96, 30);
    tower.lineTo(140, 30);
    tower.cubicTo(136, 50, 132, 80, 146, 106);
    tower.closeSubpath();
    painter.drawPath(tower);
    painter.setBrush(QColor(90, 100, 110, 22));
    painter.drawEllipse(QPointF(118, 18), 18, 10);
    painter.drawEllipse(QPointF(30, 12), 10, 7);
    return image;
}

// Without a format the writer goes by the file name's suffix. The conversion turns premultiplied
// colours back into plain ones with separate alpha. A failure is reported on the error stream and
// returned, so the caller can go on with the next image.
bool save(const QImage &image, const QString &path, const char *format = nullptr)
{
    QImageWriter writer(path, format);
    if (writer.write(image.convertToFormat(QImage::Format_ARGB32)))
        return true;
    QTextStream(stderr) << "Unable to write " << path << ": " << writer.errorString() << '\n';
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the argument count is checked: the constructor removes the options Qt
    // itself understands, such as -platform, from argc and argv.
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "Usage: velorinImageGenerator <app/resources> <lib/gui/resources>\n";
        return 1;
    }
    const QDir app(argv[1]);
    const QDir gui(argv[2]);
    // Creates missing parent folders too and succeeds when the folder exists. The image writer
    // creates no folders; if one cannot be made, the saves into it fail and report that.
    app.mkpath("icons");
    app.mkpath("pixmaps");
    gui.mkpath("pixmaps");
    // The results are gathered with &= rather than &&, which would skip the remaining images after
    // the first failure. Each image is attempted, and one failure is enough for a non-zero exit
    // status.
    bool ok = save(productMark(400), app.filePath("icons/velorin.png"));
    // Drawn anew at 200 instead of reusing the larger mark, because an icon file's entries are
    // limited to 256 pixels a side.
    ok &= save(productMark(200), app.filePath("icons/velorin.ico"), "ico");
    ok &= save(fullScreenIcon(true), app.filePath("pixmaps/fullscreen.png"));
    ok &= save(fullScreenIcon(false), app.filePath("pixmaps/restore.png"));
    ok &= save(openIcon(), app.filePath("pixmaps/open.png"));
    ok &= save(saveIcon(), app.filePath("pixmaps/save.png"));
    ok &= save(whatsThisIcon(), app.filePath("pixmaps/whatsthis.png"));
    ok &= save(backgroundTile(218, 5), gui.filePath("pixmaps/backgroundGray.png"));
    ok &= save(backgroundTile(242, 3), gui.filePath("pixmaps/backgroundLightGray.png"));

    const QColor arrowColor("#303030");
    const QColor disabledColor("#a8a8a8");
    ok &= save(arrow(10, 6, false, arrowColor), gui.filePath("pixmaps/combo_downarrow.png"));
    ok &= save(arrow(7, 4, true, arrowColor), gui.filePath("pixmaps/up_arrow.png"));
    ok &= save(arrow(7, 4, true, disabledColor), gui.filePath("pixmaps/up_arrow_disabled.png"));
    ok &= save(arrow(7, 4, false, arrowColor), gui.filePath("pixmaps/down_arrow.png"));
    ok &= save(arrow(7, 4, false, disabledColor), gui.filePath("pixmaps/down_arrow_disabled.png"));
    ok &= save(arrow(9, 5, true, QColor("#606060")), gui.filePath("pixmaps/headerview_up_arrow.png"));
    ok &= save(arrow(9, 5, false, QColor("#606060")), gui.filePath("pixmaps/headerview_down_arrow.png"));
    // Both buttons get the same three images under their own names. The pressed one runs from dark
    // to light, the reverse of the others, which makes it look sunken.
    for (const char *button : {"spinup", "spindown"}) {
        const QString name = QString("pixmaps/") + button;
        ok &= save(spinButton(QColor("#ffffff"), QColor("#dcdcdc")), gui.filePath(name + ".png"));
        ok &= save(spinButton(QColor("#ffffff"), QColor("#c4dcf0")), gui.filePath(name + "_hover.png"));
        ok &= save(spinButton(QColor("#c8c8c8"), QColor("#f0f0f0")), gui.filePath(name + "_pressed.png"));
    }
    ok &= save(settingsIcon(), gui.filePath("pixmaps/settings_icon.png"));
    ok &= save(graphExportIcon(), gui.filePath("pixmaps/graphexport.png"));
    ok &= save(runControlIcon(RunControl::Run), gui.filePath("pixmaps/run_active.png"));
    ok &= save(runControlIcon(RunControl::Step), gui.filePath("pixmaps/step_active.png"));
    ok &= save(runControlIcon(RunControl::Continue), gui.filePath("pixmaps/continue_active.png"));
    ok &= save(runControlIcon(RunControl::Stop), gui.filePath("pixmaps/stop_active.png"));
    ok &= save(powerPlantPicture(), gui.filePath("pixmaps/powerPlant.png"));
    return ok ? 0 : 1;
}
