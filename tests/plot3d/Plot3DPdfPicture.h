#pragma once

#include "velorinPlot3DTickPlanner.h"

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

// The check of an exported PDF page against the screen's picture of the same
// view, rendered by Ghostscript at one pixel per point: the page shows every
// text dark on the light page where the screen shows it, and no line amid
// the surface where the screen shows none (a box edge behind the surface
// stays hidden).
namespace plot3DPdfPicture
{
// The first page of a PDF document rendered at one pixel per point, saved as
// a PNG image; a null image when it could not be rendered.
inline QImage rendered(const QString &gs, const QString &pdf, const QString &png)
{
    QProcess process;
    process.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dFirstPage=1", "-dLastPage=1", "-sDEVICE=png16m",
                       "-r72", "-sOutputFile=" + png, pdf});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QImage();
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

inline int spread(QRgb pixel)
{
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

// A pixel of the shaded surface: far from grey.
inline bool coloured(QRgb pixel)
{
    return spread(pixel) > 80;
}

// A pixel of a text or a line: dark grey to black.
inline bool dark(QRgb pixel)
{
    return spread(pixel) < 40 && qGray(pixel) < 110;
}

// The dark and the light (near white) pixels of the image inside the box.
inline void countShades(const QImage &image, const QRectF &box, int &darkPixels, int &lightPixels)
{
    darkPixels = 0;
    lightPixels = 0;
    const QRect inside = box.toAlignedRect() & image.rect();
    for (int row = inside.top(); row <= inside.bottom(); ++row)
        for (int column = inside.left(); column <= inside.right(); ++column) {
            const QRgb pixel = image.pixel(column, row);
            darkPixels += dark(pixel) ? 1 : 0;
            lightPixels += qGray(pixel) > 200 ? 1 : 0;
        }
}

// Whether the text stands dark on light on the page, within two pixels of its box.
inline bool darkOnLight(const QImage &page, const velorinPlot3DTickPlanner::Text &text)
{
    int darkPixels = 0, lightPixels = 0;
    countShades(page, text.box.adjusted(-2, -2, 2, 2), darkPixels, lightPixels);
    return darkPixels >= 3 && lightPixels > darkPixels;
}

// Dark pixels of the page amid the surface on the screen: at least two
// pixels from any line there (the page's lines are thicker).
inline int linesOverSurface(const QImage &page, const QImage &screen)
{
    int count = 0;
    for (int row = 2; row < page.height() - 2; ++row)
        for (int column = 2; column < page.width() - 2; ++column) {
            if (!dark(page.pixel(column, row)))
                continue;
            bool amidSurface = true;
            for (int dy = -2; dy <= 2 && amidSurface; ++dy)
                for (int dx = -2; dx <= 2 && amidSurface; ++dx)
                    amidSurface = coloured(screen.pixel(column + dx, row + dy));
            count += amidSurface ? 1 : 0;
        }
    return count;
}
// The share of the surface's pixels on the screen (amid the surface, two
// pixels from its edges) whose colour on the page lies on the other part of
// the colour map: red against blue differing by more than a third of the
// scale. A cell drawn over a nearer one shows the farther one's colour.
inline double surfaceMismatch(const QImage &page, const QImage &screen)
{
    long long surface = 0;
    long long differing = 0;
    for (int row = 2; row < page.height() - 2; ++row)
        for (int column = 2; column < page.width() - 2; ++column) {
            bool amidSurface = true;
            for (int dy = -2; dy <= 2 && amidSurface; ++dy)
                for (int dx = -2; dx <= 2 && amidSurface; ++dx)
                    amidSurface = coloured(screen.pixel(column + dx, row + dy));
            if (!amidSurface)
                continue;
            ++surface;
            const QRgb shown = screen.pixel(column, row);
            const QRgb written = page.pixel(column, row);
            const int balance = qRed(shown) - qBlue(shown);
            differing += std::abs(balance - (qRed(written) - qBlue(written))) > 170 ? 1 : 0;
        }
    return surface > 0 ? double(differing) / double(surface) : 1.0;
}
} // namespace plot3DPdfPicture
