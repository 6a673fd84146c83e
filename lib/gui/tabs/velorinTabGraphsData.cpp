/*
 * Runs the file dialogs for graphs data and hands the chosen path to a composer tab that writes or
 * reads it. The composition kind selects filters and suffix from one table, so that the save and
 * the open dialog agree on the extension. Saving takes two calls: saveFileName blocks until a path
 * is chosen and announces it to jnxWriteTarget, then save writes there and reports a failure.
 * Opening does not block: openFileName returns at once, and the path reaches a slot of the tab
 * later. Nothing is kept here between calls.
 */
#include "velorinTabGraphsData.h"

#include "velorinTabForm.h"
#include "velorinTabView.h"

#include <jnxFirstError.h>
#include <jnxLogger.h>
#include <jnxWriteTarget.h>
#include <velorinChartView.h>
#include <velorinExporter.h>
#include <velorinMultipleViews.h>
#include <velorinPlot3DView.h>
#include <velorinPlotCurve.h>
#include <velorinPlotView.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMetaMethod>

#include <algorithm>

namespace {

struct GraphsDataFiles
{
    QString saveFilter;
    QString suffix;
    QString openFilter;
};

// A kind without a case of its own falls to the electricity market names, so a new kind needs a
// case here or its files get the suffix vmqEMGD.
GraphsDataFiles files(velorinComposerTab::CompositionType kind)
{
    switch (kind) {
    case velorinComposerTab::ControlPathGraphsDataComposition:
        return {QStringLiteral("Control path graphs data (*.vmqOPGD)"), QStringLiteral("vmqOPGD"),
                QStringLiteral("velorin control path graphs data (*.vmqOPGD)")};
    case velorinComposerTab::PDFGraphsDataComposition:
        return {QStringLiteral("PDF graphs data (*.vmqPDFGD)"), QStringLiteral("vmqPDFGD"),
                QStringLiteral("velorin PDF graphs data (*.vmqPDFGD)")};
    case velorinComposerTab::HJBGraphsDataComposition:
        return {QStringLiteral("HJB graphs data (*.vmqHJBGD)"), QStringLiteral("vmqHJBGD"),
                QStringLiteral("velorin HJB graphs data (*.vmqHJBGD)")};
    default:
        return {QStringLiteral("Electricity market graphs data (*.vmqEMGD)"), QStringLiteral("vmqEMGD"),
                QStringLiteral("velorin electricity market graphs data (*.vmqEMGD)")};
    }
}

// A dialog inherits the style sheet of its parent tab; one set on the dialog itself wins over it
// for these two properties.
const char *const dialogStyleSheet = "background-color: none ; color: none;";

// Whether the view shows data: a curve's points, a surface's, a chart's pieces.
bool showsData(const jnxAbstractView *view)
{
    if (const auto *plot = qobject_cast<const velorinPlotView *>(view)) {
        for (const velorinPlotCurve *curve : plot->plotCurveList())
            if (curve->dataSize() > 0)
                return true;
    } else if (const auto *surface = qobject_cast<const velorinPlot3DView *>(view)) {
        return surface->numberOfPointsX() > 0;
    } else if (const auto *chart = qobject_cast<const velorinChartView *>(view)) {
        return !chart->data().isEmpty();
    } else if (const auto *views = qobject_cast<const velorinMultipleViews *>(view)) {
        // One member with data is enough; the call recurses, so groups within groups are searched
        // too.
        for (const jnxAbstractView *member : views->views())
            if (showsData(member))
                return true;
    }
    // A null view ends here as well, since qobject_cast yields null for it, and so does a view of
    // another class.
    return false;
}

} // namespace

QString velorinTabGraphsData::saveFileName(QWidget *tab, const velorinTabView *view,
                                          velorinComposerTab::CompositionType kind)
{
    const QMap<QString, jnxAbstractView *> &views = view->views();
    // none_of is also true for an empty map, so a tab without views gets the message and no
    // dialog.
    if (std::none_of(views.cbegin(), views.cend(), showsData)) {
        velorinTabForm::inform(QStringLiteral("There is nothing to export: no plot of this page shows data."));
        return QString();
    }
    const GraphsDataFiles names = files(kind);
    QFileDialog dialog(tab, QStringLiteral("Save graphs data as ..."));
    dialog.setStyleSheet(QLatin1String(dialogStyleSheet));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Keeps the dialog's own question before an existing file is replaced; the choose() call below
    // counts on its answer.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QStringList(names.saveFilter));
    dialog.setDirectory(QDir::currentPath());
    // Completes a name typed without a suffix: "run1" becomes "run1.vmqPDFGD" for the PDF kind.
    dialog.setDefaultSuffix(names.suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // The name as chosen, its "replace?" answered: the save goes by it.
    jnxWriteTarget::choose(dialog.selectedFiles().first());
    return dialog.selectedFiles().first();
}

void velorinTabGraphsData::openFileName(QWidget *tab, velorinComposerTab::CompositionType kind, const char *member)
{
    const QString caption = QCoreApplication::translate(tab->metaObject()->className(), "Add graphs data");
    // On the heap because open() returns before the user has chosen; the finished connection below
    // deletes it.
    auto *dialog = new QFileDialog(tab, caption, QDir::currentPath(), files(kind).openFilter);
    dialog->setStyleSheet(QLatin1String(dialogStyleSheet));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The file is read once the dialog has left the screen: the run's
    // progress and messages do not show over it.
    const QMetaObject *meta = tab->metaObject();
    // SLOT() puts a digit before the signature, which member + 1 skips, and normalizing drops the
    // const reference: "1load(const QString &)" is looked up as "load(QString)". An unknown
    // signature gives index -1 and an invalid method, whose invoke() just returns false.
    const QMetaMethod slot = meta->method(meta->indexOfMethod(QMetaObject::normalizedSignature(member + 1)));
    // With the tab as context the lambda cannot run after the tab is gone. The queued call copies
    // the path, so it does not depend on the dialog's life.
    QObject::connect(dialog, &QDialog::accepted, tab, [tab, dialog, slot] {
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty())
            slot.invoke(tab, Qt::QueuedConnection, Q_ARG(QString, chosen.first()));
    });
    // finished follows accepting and rejecting alike. deleteLater waits for the event loop, so the
    // accepted handler can still read the dialog whichever signal comes first.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

bool velorinTabGraphsData::save(velorinComposerTab *composer, const QString &path,
                                velorinComposerTab::CompositionType kind)
{
    if (!composer) {
        jnxLog(17, QStringLiteral("No composer tab: unable to write file %1").arg(path));
        return false;
    }
    QString logged;
    velorinComposerTab::FileResult saved;
    {
        // Lives only as long as the write: its message is copied out before the block ends, and it
        // is gone when showFailure runs.
        const jnxFirstError error;
        saved = composer->compositionSave(path, jnxComposerWriter::Ascii, kind);
        logged = error.message();
    }
    // A cancelled write returns false like a failed one, but without a message.
    if (saved || saved.outcome == velorinComposerTab::FileCancelled)
        return bool(saved);
    // The reason without the lead that names the file again.
    const QString lead = QStringLiteral("Unable to write file %1: ").arg(path);
    // A logged "Unable to write file /tmp/a.vmqPDFGD: disk full" is shown as "disk full"; a text
    // with another beginning is shown whole.
    velorinExporter::showFailure(nullptr, QStringLiteral("Unable to save the graphs data to ") + path,
                                 logged.startsWith(lead) ? logged.mid(lead.size()) : logged);
    return false;
}

void velorinTabGraphsData::add(velorinComposerTab *composer, const QString &path,
                               velorinComposerTab::CompositionType kind)
{
    // The caller gets no result, so the log is the only trace of a missing composer tab.
    if (!composer) {
        jnxLog(17, QStringLiteral("No composer tab: unable to read file %1").arg(path));
        return;
    }
    composer->compositionAddGraphs(path, kind);
}
