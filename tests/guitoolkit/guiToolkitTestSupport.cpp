/*
 * Helpers shared by the widget tests: they bring a widget up as the active window, read the style
 * sheet, save and check pictures of widgets, and catch URLs on their way to the desktop.
 */
#include "guiToolkitTestSupport.h"
#include "velorinWaitUntil.h"

#include "jnxFile.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTest>
#include <QWidget>

bool showActive(QWidget *widget)
{
    widget->show();
    QApplication::setActiveWindow(widget);
    // Activation is awaited only after exposure, each with its own deadline.
    return QTest::qWaitForWindowExposed(widget, velorinWaitDeadlineMs) && QTest::qWaitForWindowActive(widget, velorinWaitDeadlineMs);
}

QString applicationStyleSheet()
{
    return jnxReadFile(qEnvironmentVariable("VELORIN_SOURCE_DIR") + "/app/resources/velorin.qss");
}

QImage saveScreenshot(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    // Without VELORIN_BUILD_DIR the pictures go below the temporary folder.
    const QDir dir(qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/guitoolkit");
    dir.mkpath(".");
    image.save(dir.filePath(name + ".png"));
    return image;
}

bool isBlank(const QImage &image)
{
    // RGB32 leaves alpha out of the comparison. An image without pixels counts as blank.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != rgb.pixel(0, 0))
                return false;
    return true;
}

UrlRecorder::UrlRecorder(const QString &scheme) : scheme(scheme)
{
    // The handler is called by its name, so open must stay a slot.
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    QDesktopServices::unsetUrlHandler(scheme);
}

void UrlRecorder::open(const QUrl &url)
{
    urls << url;
}
