#pragma once

#include <QString>

class QWidget;

// Writes a widget to an image, SVG or PDF file.
class velorinExporter
{
public:
    // format: "PDF", "SVG" or a Qt image format name such as "JPEG", "PNG", "BMP".
    static void exportWidgetAsImage(const QString &path, QWidget *widget, const char *format);
    // Asks for a file name; the chosen filter decides the format and the suffix.
    static void exportWidgetAsImagWithDialog(QWidget *widget);
};
