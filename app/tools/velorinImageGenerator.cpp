// Draws the program's images and the background tiles of the GUI library.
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

namespace {

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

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
    painter.scale(size / 400.0, size / 400.0);

    QRadialGradient disc(QPointF(150, 120), 300);
    disc.setColorAt(0.0, QColor("#2f8fc4"));
    disc.setColorAt(0.6, QColor("#155a8f"));
    disc.setColorAt(1.0, QColor("#0a2f52"));
    painter.setPen(QPen(QColor("#06223d"), 6));
    painter.setBrush(disc);
    painter.drawEllipse(QPointF(200, 200), 188, 188);

    painter.setPen(QPen(QColor(255, 255, 255, 150), 4));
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
    for (int corner = 0; corner < 4; ++corner) {
        const double sx = (corner & 1) ? 1 : -1;
        const double sy = (corner & 2) ? 1 : -1;
        const QPointF tip(center.x() + sx * 52, center.y() + sy * 52);
        const QPointF inner(center.x() + sx * 16, center.y() + sy * 16);
        const QPointF head = outward ? tip : inner;
        const double hx = outward ? -sx : sx;
        const double hy = outward ? -sy : sy;
        painter.drawLine(inner, tip);
        QPolygonF arrow;
        arrow << head << QPointF(head.x() + hx * 26, head.y()) << QPointF(head.x(), head.y() + hy * 26);
        painter.drawPolyline(arrow);
    }
    return image;
}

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
    painter.drawRect(QRectF(46, 96, 160, 90));

    QPolygonF flap;
    flap << QPointF(56, 118) << QPointF(240, 118) << QPointF(212, 208) << QPointF(24, 208);
    QLinearGradient front(QPointF(0, 118), QPointF(0, 208));
    front.setColorAt(0.0, QColor("#ffd66b"));
    front.setColorAt(1.0, QColor("#f0a925"));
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
    for (int y = 152; y <= 200; y += 24)
        painter.drawLine(QPointF(74, y), QPointF(182, y));
    return image;
}

QImage whatsThisIcon()
{
    QImage image = transparentImage(32, 32);
    QPainter painter(&image);
    beginPainting(painter);
    painter.setPen(QPen(QColor("#0d2a4d"), 1.5));
    painter.setBrush(QColor("#f4f7fb"));
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    QFont font("DejaVu Sans");
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor("#1d4f8c"));
    painter.drawText(QRectF(2, 2, 28, 29), Qt::AlignCenter, "?");
    return image;
}

// A seamless grey tile with a fine, fixed grain.
QImage backgroundTile(int base, int grain)
{
    QImage image(64, 64, QImage::Format_RGB32);
    QRandomGenerator random(20110);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int value = qBound(0, base + random.bounded(-grain, grain + 1), 255);
            image.setPixel(x, y, qRgb(value, value, value));
        }
    return image;
}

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
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "Usage: velorinImageGenerator <app/resources> <lib/gui/resources>\n";
        return 1;
    }
    const QDir app(argv[1]);
    const QDir gui(argv[2]);
    app.mkpath("icons");
    app.mkpath("pixmaps");
    gui.mkpath("pixmaps");
    bool ok = save(productMark(400), app.filePath("icons/velorin.png"));
    ok &= save(productMark(200), app.filePath("icons/velorin.ico"), "ico");
    ok &= save(fullScreenIcon(true), app.filePath("pixmaps/fullscreen.png"));
    ok &= save(fullScreenIcon(false), app.filePath("pixmaps/restore.png"));
    ok &= save(openIcon(), app.filePath("pixmaps/open.png"));
    ok &= save(saveIcon(), app.filePath("pixmaps/save.png"));
    ok &= save(whatsThisIcon(), app.filePath("pixmaps/whatsthis.png"));
    ok &= save(backgroundTile(218, 5), gui.filePath("pixmaps/backgroundGray.png"));
    ok &= save(backgroundTile(242, 3), gui.filePath("pixmaps/backgroundLightGray.png"));
    return ok ? 0 : 1;
}
