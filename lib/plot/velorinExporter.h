#pragma once

#include <QString>

class QWidget;

// Writes a widget to an image, SVG or PDF file, whole or not at all (see
// jnxWholeFile).
class velorinExporter
{
public:
    // format: "PDF", "SVG" or a Qt image format name such as "JPEG", "PNG",
    // "BMP". False, with why in reason when given, when nothing was written.
    static bool exportWidgetAsImage(const QString &path, QWidget *widget, const char *format,
                                    QString *reason = nullptr);
    // Asks for a file name; the chosen filter decides the format and the
    // suffix. A file that cannot be written is told, with why.
    static void exportWidgetAsImagWithDialog(QWidget *widget);
    // The warning that an export did not write its file: text names it, the
    // reason says why.
    static void showFailure(QWidget *parent, const QString &text, const QString &reason);
    // The file path the user chose in a dialog, for what (an export), held
    // from now on (jnxWriteTarget::choose()): when it leads through links,
    // whether to write through them is asked (jnxWriteTarget::linkQuestion(),
    // No by default) and a Yes is held with it. False when the user said No;
    // a link never written through is left for the write to refuse.
    static bool acceptChoice(QWidget *parent, const QString &what, const QString &path);
};
