/*
 * Draws a widget into a file and runs the dialogs around that. The dialog function asks for a
 * name, settles format and final path, lets acceptChoice() ask about links and then calls
 * exportWidgetAsImage(), whose failure reason goes to showFailure(). The export itself checks
 * format and snapshot before it opens the file, draws into the open jnxWholeFile, and reports
 * success only when the closing commit() succeeds.
 */
#include "velorinExporter.h"

#include <jnxQuote.h>
#include <jnxWholeFile.h>
#include <jnxWriteTarget.h>

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QSvgGenerator>
#include <QWidget>

namespace {

// Always returns false, so that a failing step can store its reason and leave in one return
// statement; a null reason is allowed.
bool failed(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool velorinExporter::exportWidgetAsImage(const QString &path, QWidget *widget, const char *format,
                                          QString *reason)
{
    if (!widget)
        return failed(reason, QStringLiteral("there is nothing to export"));
    const QByteArray kind(format);
    // These two are matched in capitals only; other names are lowered below because Qt lists its
    // image formats in lower case.
    const bool document = kind == "PDF" || kind == "SVG";
    if (!document && !QImageWriter::supportedImageFormats().contains(kind.toLower()))
        return failed(reason, QStringLiteral("no picture of the format %1 can be written").arg(QLatin1String(kind)));
    // The PDF branch calls render() on the widget itself and needs no snapshot, so a null pixmap
    // is an error for the other formats only.
    const QPixmap pixmap = kind == "PDF" ? QPixmap() : widget->grab();
    if (kind != "PDF" && pixmap.isNull()) {
        qDebug().noquote() << "Failed to capture the widget for saving";
        return failed(reason, QStringLiteral("the widget could not be captured"));
    }

    jnxWholeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(reason, file.errorString());
    bool painted = true;
    if (kind == "PDF") {
        QPdfWriter printer(&file);
        // Makes one widget pixel one unit of the page; at the writer's much finer default
        // resolution the widget would come out tiny.
        printer.setResolution(widget->logicalDpiX());
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setCreator(QStringLiteral("Velorin"));
        QPainter painter;
        painted = painter.begin(&printer);
        if (painted)
            widget->render(&painter);
        // end() is called only after a successful begin(), and before the commit below, because it
        // finishes the document in the file.
        painted = painted && painter.end();
    } else if (kind == "SVG") {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(QSize(800, 600));
        QPainter painter;
        painted = painter.begin(&generator);
        if (painted)
            painter.drawPixmap(0, 0, pixmap);
        painted = painted && painter.end();
    } else {
        QImageWriter writer(&file, kind);
        // The writer's message is read before the file is discarded and becomes the reason given
        // to the caller.
        if (!writer.write(pixmap.toImage()))
            return failed(reason, file.discard(writer.errorString()));
    }
    if (!painted)
        return failed(reason, file.discard(QStringLiteral("the picture could not be drawn")));
    // Nothing may be written after this point; a failed commit makes the whole export fail, with
    // the file's own error as reason.
    return file.commit() || failed(reason, file.errorString());
}

void velorinExporter::exportWidgetAsImagWithDialog(QWidget *widget)
{
    // The two arrays run in parallel: an index found in one is used in the other, and the loops
    // below count on five entries.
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

    // The suffix typed names the form; a name without one of these takes the
    // chosen filter's. Only the file name counts, never its directories.
    const QString typed = QLatin1Char('.') + QFileInfo(chosen).suffix().toLower();
    // "plot.PNG" gives index 1 and the path stays as typed; "plot.v2" with the PNG filter matches
    // no suffix here and becomes "plot.v2.png".
    int kind = -1;
    for (int i = 0; i < 5 && kind < 0; ++i) {
        if (typed == QLatin1String(suffixes[i]))
            kind = i;
    }
    // Taken before the second loop, which also sets kind but from the filter; only then must a
    // suffix be appended.
    const bool named = kind >= 0;
    for (int i = 0; i < 5 && kind < 0; ++i) {
        if (filter.contains(QLatin1String(suffixes[i])))
            kind = i;
    }
    if (kind < 0)
        return;
    const QString path = named ? chosen : chosen + QLatin1String(suffixes[kind]);
    // Asks about the final path, suffix included, since that is the file to be written.
    if (!acceptChoice(widget, QStringLiteral("export file"), path))
        return;
    QString reason;
    if (!exportWidgetAsImage(path, widget, formats[kind], &reason))
        showFailure(widget, QStringLiteral("Unable to export the picture to ") + path, reason);
}

void velorinExporter::showFailure(QWidget *parent, const QString &text, const QString &reason)
{
    // The fallback also guarantees a first character for the capital letter set next.
    QString sentence = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
    sentence[0] = sentence.at(0).toUpper();
    if (!sentence.endsWith(QLatin1Char('.')))
        sentence += QLatin1Char('.');
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Velorin"), jnxMessage(text), QMessageBox::Ok, parent);
    box.setInformativeText(jnxMessage(sentence));
    box.exec();
}

bool velorinExporter::acceptChoice(QWidget *parent, const QString &what, const QString &path)
{
    const jnxWriteTarget target = jnxWriteTarget::choose(path);
    if (target.links().isEmpty() || !target.refusal().isEmpty())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Velorin"), jnxMessage(target.linkQuestion(what)),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    // Closing the box without an answer counts as No.
    if (box.exec() != QMessageBox::Yes)
        return false;
    // The caller gets only a bool and the export only a path, so the consent has to be held where
    // the later write can find it.
    jnxWriteTarget::remember(target.withLinksAccepted());
    return true;
}
