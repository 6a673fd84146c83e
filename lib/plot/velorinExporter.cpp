#include "velorinExporter.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QSvgGenerator>
#include <QWidget>

void velorinExporter::exportWidgetAsImage(const QString &path, QWidget *widget, const char *format)
{
    if (!widget)
        return;
    const QByteArray kind(format);
    if (kind == "PDF") {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFileName(path);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setCreator(QStringLiteral("Velorin"));
        QPainter painter(&printer);
        widget->render(&painter);
    } else if (kind == "SVG") {
        const QPixmap pixmap = widget->grab();
        QSvgGenerator generator;
        generator.setFileName(path);
        generator.setSize(QSize(800, 600));
        QPainter painter(&generator);
        painter.drawPixmap(0, 0, pixmap);
    } else {
        const QPixmap pixmap = widget->grab();
        if (pixmap.isNull()) {
            qDebug().noquote() << "Failed to capture the widget for saving";
            return;
        }
        pixmap.save(path, format);
    }
}

void velorinExporter::exportWidgetAsImagWithDialog(QWidget *widget)
{
    static const char *const suffixes[] = {".jpeg", ".png", ".bmp", ".svg", ".pdf"};
    static const char *const formats[] = {"JPEG", "PNG", "BMP", "SVG", "PDF"};

    QString filter;
    const QString chosen = QFileDialog::getSaveFileName(
        widget, QStringLiteral("Save Image"), QDir::homePath(),
        QStringLiteral("JPEG file (*.jpeg);;Portable Network Graphics file (*.png);;Bitmap file (*.bmp);;"
                       "Scalable Vector Graphics file (*.svg);;Portable Document Format (*.pdf)"),
        &filter);
    if (chosen.isEmpty())
        return;

    // Suffixes are removed from the file name only, never from its directories.
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    const QString directory = chosen.left(slash + 1);
    QString name = chosen.mid(slash + 1);
    for (const char *suffix : suffixes) {
        if (name.contains(QLatin1String(suffix))) {
            name.remove(QLatin1String(suffix));
            break;
        }
    }
    for (int i = 0; i < 5; ++i) {
        if (filter.contains(QLatin1String(suffixes[i]))) {
            exportWidgetAsImage(directory + name + QLatin1String(suffixes[i]), widget, formats[i]);
            return;
        }
    }
}
