#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"
#include "velorinComposer.h"
#include "velorinComposerFactory.h"
#include "velorinFieldAudit.h"
#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinPDFTab.h"
#include "velorinPDFView.h"
#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"
#include "velorinRunTarget.h"
#include "velorinRunProgressDialog.h"
#include "velorinShownPath.h"
#include "velorinShownViews.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinTabForm.h"

#include <jnxAbstractViewFactory.h>
#include <jnxComposerCompass.h>
#include <jnxComposerEvaluator.h>
#include <jnxComposerReader.h>
#include <jnxComposerFactoryView.h>
#include <jnxComposerNodeLeafView.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneEdge.h>
#include <jnxComposerSceneNode.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeEditor.h>
#include <jnxComposerTransmitter.h>
#include <jnxComposerValueCopier.h>
#include <jnxComposerView.h>
#include <jnxDistributor.h>
#include <jnxFile.h>
#include <jnxLogView.h>
#include <jnxLogger.h>
#include <jnxQuote.h>
#include <jnxNotificationDisplay.h>
#include <jnxPluginManager.h>
#include <jnxSpacer.h>
#include <velorinMultipleViews.h>
#include <velorinPlot3DView.h>
#include <velorinPlotView.h>
#include <velorinValueFunctionFile.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMap>
#include <QMessageBox>
#include <QMutex>
#include <QMultiHash>
#include <QMutexLocker>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

// What nodes log while a run lasts and its end is handled. The logger calls
// the subscriber in the logging thread, possibly after unsubscribe()
// returned, so the record is shared with the subscription. With a stop set,
// the first message that is no warning (a node failed) calls it, unless the
// run has ended.
class runMessages
{
public:
    struct message
    {
        int level;
        QString text;
        bool warning;
    };

    explicit runMessages(std::function<void()> stop) : stop(std::move(stop)) {}

    void record(int level, const QString &text, bool warning)
    {
        QMutexLocker locker(&mutex);
        messages.append({level, text, warning});
        if (!warning && stop) {
            stop();
            stop = nullptr;
        }
    }
    QList<message> all() const
    {
        QMutexLocker locker(&mutex);
        return messages;
    }
    void end()
    {
        QMutexLocker locker(&mutex);
        stop = nullptr;
    }

private:
    mutable QMutex mutex;
    QList<message> messages;
    std::function<void()> stop;
};

// Listens to the logger from construction to close() or destruction. Nodes
// report failures and notices at level 1 too, which the logger writes only
// at level 1, so the level is lowered for that time and restored afterwards.
// stop, when set, is called at the first failure.
class runMessageListener
{
public:
    explicit runMessageListener(std::function<void()> stop)
        : messages(std::make_shared<runMessages>(std::move(stop))), level(jnxLogger::instance()->level())
    {
        std::shared_ptr<runMessages> shared = messages;
        key = jnxLogger::instance()->subscribe([shared](int level, const QString &message) {
            shared->record(level, message, jnxLogger::publishingWarning());
        });
        if (level > 1)
            jnxLogger::instance()->setLevel(1);
    }
    ~runMessageListener() { close(); }
    runMessageListener(const runMessageListener &) = delete;
    runMessageListener &operator=(const runMessageListener &) = delete;

    QList<runMessages::message> all() const { return messages->all(); }

    // The run has ended: a failure heard from now on stops nothing.
    void runEnded() const { messages->end(); }

    // Stops listening; gives all that was heard.
    QList<runMessages::message> close()
    {
        if (key != 0) {
            messages->end();
            jnxLogger::instance()->unsubscribe(key);
            jnxLogger::instance()->setLevel(level);
            key = 0;
        }
        return messages->all();
    }

private:
    std::shared_ptr<runMessages> messages;
    int level;
    int key;
};

// The first failure among what a run logged: a message written as no warning,
// the first that says something when the first says nothing; null when none
// failed.
QString firstFailure(const QList<runMessages::message> &messages)
{
    QString failure;
    for (const runMessages::message &message : messages) {
        if (message.warning)
            continue;
        if (!message.text.trimmed().isEmpty())
            return message.text;
        failure = QStringLiteral("A node failed without saying why; the log of the Composer page holds what the "
                                 "run wrote.");
    }
    return failure;
}

// The messages a user should read at the end of a run that kept its result:
// the warnings (level 17 and above), each once, the first few of them.
QStringList warningsWorthShowing(const QList<runMessages::message> &messages)
{
    QStringList warnings;
    int more = 0;
    for (const runMessages::message &message : messages) {
        if (!message.warning || message.level < 17 || warnings.contains(message.text))
            continue;
        if (warnings.size() < jnxShownItems)
            warnings << message.text;
        else
            ++more;
    }
    if (more > 0)
        warnings << jnxMoreItems(more, QStringLiteral("warnings in the log"));
    return warnings;
}

// Empties the views that a stopped or failed run of that kind feeds: what it
// drew before the stop or the failure is no result, and no view is left half
// drawn beside others left empty.
void clearUnfinishedRunViews(const velorinComposerTabPrivate &d, velorinComposerTab::CompositionType type)
{
    switch (type) {
    case velorinComposerTab::SimulateSpotComposition:
    case velorinComposerTab::SpotDayNightComposition: d.spotTab->spotView()->clearSpot(); break;
    case velorinComposerTab::CalibrationComposition:
    case velorinComposerTab::CalibrationDayNightComposition:
        d.spotTab->spotView()->clearCalibration();
        d.spotTab->markSpotParametersFromEarlierCalibration();
        break;
    case velorinComposerTab::SpotGraphsDataComposition: d.spotTab->spotView()->clear(); break;
    case velorinComposerTab::ControlPathComposition:
    case velorinComposerTab::ControlPathGraphsDataComposition: d.portfolioTab->portfolioView()->clear(); break;
    case velorinComposerTab::PDFComposition:
    case velorinComposerTab::PDFGraphsDataComposition: d.pdfTab->pdfView()->clear(); break;
    case velorinComposerTab::HJBComposition:
    case velorinComposerTab::HJBGraphsDataComposition: d.hjbTab->hjbView()->clearAll(); break;
    case velorinComposerTab::HJBIndifferencePriceComposition: d.hjbTab->hjbView()->clearIndifferencePrice(); break;
    case velorinComposerTab::HJBIsolinesComposition: d.hjbTab->hjbView()->clearIsolines(); break;
    case velorinComposerTab::GraphsComposition:
        d.spotTab->spotView()->clear();
        d.portfolioTab->portfolioView()->clear();
        d.pdfTab->pdfView()->clear();
        d.hjbTab->hjbView()->clearAll();
        break;
    case velorinComposerTab::DataOnlyComposition: break;
    }
}

// The views of the tabs whose runs may draw beside earlier results ("Reset
// graphs before" No): a stopped or failed run of that kind shows them again.
QList<jnxAbstractView *> viewsShownAgainOnStop(const velorinComposerTabPrivate &d,
                                               velorinComposerTab::CompositionType type)
{
    switch (type) {
    case velorinComposerTab::ControlPathComposition:
    case velorinComposerTab::ControlPathGraphsDataComposition: return d.portfolioTab->portfolioView()->views().values();
    case velorinComposerTab::PDFComposition:
    case velorinComposerTab::PDFGraphsDataComposition: return d.pdfTab->pdfView()->views().values();
    default: return {};
    }
}

// The views of the tab whose run of that kind it is.
QList<jnxAbstractView *> tabRunViews(const velorinComposerTabPrivate &d, velorinComposerTab::CompositionType type)
{
    switch (type) {
    case velorinComposerTab::SimulateSpotComposition:
    case velorinComposerTab::SpotDayNightComposition:
    case velorinComposerTab::CalibrationComposition:
    case velorinComposerTab::CalibrationDayNightComposition: return d.spotTab->spotView()->views().values();
    case velorinComposerTab::ControlPathComposition: return d.portfolioTab->portfolioView()->views().values();
    case velorinComposerTab::PDFComposition: return d.pdfTab->pdfView()->views().values();
    case velorinComposerTab::HJBComposition:
    case velorinComposerTab::HJBIndifferencePriceComposition:
    case velorinComposerTab::HJBIsolinesComposition: return d.hjbTab->hjbView()->views().values();
    default: return {};
    }
}

// True for the calibration runs of the market tab.
bool isCalibration(velorinComposerTab::CompositionType type)
{
    return type == velorinComposerTab::CalibrationComposition
        || type == velorinComposerTab::CalibrationDayNightComposition;
}

// True for the runs that restore stored graphs: a project's, a graphs-data file's.
bool restoresGraphs(velorinComposerTab::CompositionType type)
{
    switch (type) {
    case velorinComposerTab::SpotGraphsDataComposition:
    case velorinComposerTab::ControlPathGraphsDataComposition:
    case velorinComposerTab::PDFGraphsDataComposition:
    case velorinComposerTab::HJBGraphsDataComposition:
    case velorinComposerTab::GraphsComposition: return true;
    default: return false;
    }
}

// The title a user reads over the view filed under that name; the name for
// a view without title.
QString shownTitle(const QString &name)
{
    jnxAbstractView *view = jnxAbstractViewFactory::instance()->view(name);
    QString title;
    if (auto *plot = qobject_cast<velorinPlotView *>(view))
        title = plot->title();
    else if (auto *multiple = qobject_cast<velorinMultipleViews *>(view))
        title = multiple->title();
    else if (auto *surface = qobject_cast<velorinPlot3DView *>(view))
        title = surface->title();
    return title.isEmpty() ? name : title;
}

// The titles shown over the views of the top-level view nodes fed, directly
// or through other nodes, by an output that holds no value: a node of their
// graph failed.
QStringList viewsNotRestored(const velorinComposer *composer)
{
    const jnxComposerSceneNodeComposite *root = composer->scene()->root();
    QMultiHash<const jnxComposerSceneNode *, const jnxComposerSceneEdge *> into;
    for (const jnxComposerSceneEdge *edge : root->edges())
        into.insert(edge->destination().node, edge);
    QStringList titles;
    for (const jnxComposerSceneNode *view : root->nodes()) {
        if (!dynamic_cast<const jnxComposerNodeLeafView *>(view->wrapee()))
            continue;
        QList<const jnxComposerSceneNode *> pending{view};
        QSet<const jnxComposerSceneNode *> seen{view};
        bool restored = true;
        while (restored && !pending.isEmpty()) {
            for (const jnxComposerSceneEdge *edge : into.values(pending.takeLast())) {
                const jnxComposerSceneEdge::End source = edge->source();
                restored = restored && source.transmitter &&
                           jnxComposerValueCopier::hasValue(source.transmitter->variant());
                if (!seen.contains(source.node)) {
                    seen.insert(source.node);
                    pending.append(source.node);
                }
            }
        }
        if (!restored)
            titles << shownTitle(view->title());
    }
    return titles;
}

// Runs work on a later turn of the event loop, unless context is gone by
// then: once the events pending now have been handled and the timers fallen
// due have run. A zero timer alone may run ahead of a timer that fell due
// before it; one started from another lets it pass.
void onNextTurn(QObject *context, const std::function<void()> &work)
{
    QTimer::singleShot(0, context, [context, work] { QTimer::singleShot(0, context, work); });
}

// Runs the loaded composition under dialog, shown modal with that label,
// until it ends or the user stops it (or listener stops it, at the first
// failure). With showsProgress the dialog's bar shows the share of the
// composition's nodes gone through. Once the dialog showed, the window
// blocked, the steps of beforeRun do what must precede the run, each on a
// turn of the event loop of its own, and the run starts on the next. When a
// step fails, no run starts and the dialog is left up for the caller to take
// down; a Cancel before the start starts none either, as a run cancelled at
// once. A run that was not cancelled is followed by the steps of atEnd, each
// on a turn of the event loop of its own, the dialog still up. Gives what
// the run logged; the watcher tells whether it was cancelled. The window
// thread keeps to its events until the run has ended, never blocked on it.
// The dialog is left up for the caller to take down once the end is
// handled: a cancelled run's once the message about it shows, so that the
// window goes from the dialog to the message without being unblocked and
// blocked again on the way, each of which Qt tells every widget of the
// window.
QList<runMessages::message> runUnderDialog(velorinComposer *composer, const runMessageListener &listener,
                                           velorinRunProgressDialog &dialog, QFutureWatcher<void> &watcher,
                                           const QString &label, bool showsProgress = false,
                                           const QList<std::function<bool()>> &beforeRun = {},
                                           const QList<std::function<void()>> &atEnd = {})
{
    dialog.setLabelText(label);
    QTimer progress;
    if (showsProgress) {
        // In thousandths, in place of the range of the run's future, which
        // tells nothing; never the maximum, at which the dialog would reset.
        dialog.setRange(0, 1000);
        QObject::connect(&progress, &QTimer::timeout, &dialog, [&dialog, composer] {
            dialog.setValue(qMin(999, composer->evaluator()->progress()));
        });
        progress.start(100);
    } else {
        QObject::connect(&watcher, &QFutureWatcher<void>::progressRangeChanged, &dialog, &QProgressDialog::setRange);
        QObject::connect(&watcher, &QFutureWatcher<void>::progressValueChanged, &dialog, &QProgressDialog::setValue);
    }
    QObject::connect(&dialog, &QProgressDialog::canceled, &watcher, &QFutureWatcher<void>::cancel);
    bool cancelledEarly = false;
    QObject::connect(&dialog, &QProgressDialog::canceled, &watcher, [&cancelledEarly] { cancelledEarly = true; });
    // The run's end is handled over the next turns of the event loop: each
    // view refreshed at the run's end and the composition then freed are
    // slices of work of their own, with the window's events between them.
    // The run has ended: its Cancel meanwhile does nothing.
    QEventLoop running;
    int done = 0;
    std::function<void()> nextAtEnd = [&] {
        if (!watcher.isCanceled() && done < atEnd.size()) {
            atEnd.at(done++)();
            onNextTurn(&running, nextAtEnd);
            return;
        }
        running.quit();
    };
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &running, [&dialog, &running, &nextAtEnd] {
        QObject::disconnect(&dialog, &QProgressDialog::canceled, nullptr, nullptr);
        onNextTurn(&running, nextAtEnd);
    });
    int prepared = 0;
    std::function<void()> nextBeforeRun = [&] {
        if (prepared < beforeRun.size()) {
            if (!beforeRun.at(prepared++)()) {
                running.quit();
                return;
            }
            onNextTurn(&running, nextBeforeRun);
            return;
        }
        if (!cancelledEarly) {
            watcher.setFuture(composer->run());
            return;
        }
        QFutureInterface<void> stopped;
        stopped.reportStarted();
        stopped.reportCanceled();
        stopped.reportFinished();
        watcher.setFuture(stopped.future());
    };
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    onNextTurn(&running, nextBeforeRun);
    running.exec();
    // Left early (the application quitting), the loop still lets nothing
    // touch the run's nodes and files before the run has ended: stopped
    // first, since a plot node may wait for this thread.
    if (!watcher.isFinished())
        composer->stop();
    watcher.waitForFinished();
    listener.runEnded();
    return listener.all();
}

// Ends a cancelled run's dialog, left up, on the next turn of the event
// loop: once the message about the run shows, the window blocked from the one
// to the other. Without a message, the dialog goes with the call that made
// it.
void endAfterMessage(velorinRunProgressDialog &dialog)
{
    QTimer::singleShot(0, &dialog, &velorinRunProgressDialog::end);
}

// Ends the files a run was given: a completed run puts them in place. Gives
// a line for each file left as it was, empty when there is none.
QString endRunFiles(velorinComposer *composer, bool completed)
{
    QStringList given, replaced;
    QMap<QString, QString> refused;
    composer->endWrites(completed, &given, &replaced, &refused);
    QStringList kept;
    for (const QString &file : qAsConst(given)) {
        if (replaced.contains(file))
            continue;
        const QString shown = velorinShownPath::quoted(file);
        const QString reason = refused.contains(file) ? QStringLiteral(": ") + refused.value(file) : QString();
        kept << (QFileInfo::exists(file) || QFileInfo(file).isSymLink()
                     ? QStringLiteral("The earlier file %1 was kept%2.").arg(shown, reason)
                     : QStringLiteral("No file %1 was written%2.").arg(shown, reason));
    }
    return jnxFirstItems(kept, QStringLiteral("files")).join(QLatin1Char('\n'));
}

// The number of names (hard links) of the file; 0 when there is none.
qint64 linkCount(const QString &file)
{
    struct stat status;
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? qint64(status.st_nlink) : 0;
}

// Whether the run may write file, a value-function file an opened project
// named: its links agreed to (taken into *file), then a new file, wherever
// it lies, only when the user agrees (the HJB page asks about an existing
// one that is no value-function file).
bool acceptProjectFile(velorinRunTarget *file)
{
    if (!velorinTabForm::acceptLinks(QStringLiteral("value function file the project names"), *file))
        return false;
    *file = file->withLinksAccepted();
    if (file->exists())
        return true;
    const QString name = velorinShownPath::quoted(file->name());
    return velorinTabForm::ask(
        file->links().isEmpty()
            ? QStringLiteral("The project names the value function file %1, which does not exist: the run would "
                             "create it. Create it?")
                  .arg(name)
            : QStringLiteral("The project names the value function file %1, a link to %2, which does not exist: "
                             "the run would create %2. Create it?")
                  .arg(name, velorinShownPath::quoted(file->landing())));
}

// Whether a save may write path, the file as the user opened or chose it
// (jnxWriteTarget::held()), named what: its links asked about, and the
// user's agreement held for the save (velorinTabForm::acceptLinks()).
bool acceptSaveLinks(const QString &what, const QString &path)
{
    const jnxWriteTarget target = jnxWriteTarget::held(path);
    if (!velorinTabForm::acceptLinks(what, target))
        return false;
    if (!target.links().isEmpty())
        jnxWriteTarget::remember(target.withLinksAccepted());
    return true;
}

// Projects written by earlier versions hold the set nodes of the HJB
// isolines values without the edges that feed them, and those nodes fail
// the run. The edges the builder writes now that the composition under root
// lacks, each where its input port has none, as edge elements of its text.
QList<velorinCompositionEdge> isolinesEdgesLacking(const jnxComposerSceneNodeComposite *root,
                                                   QHash<QString, jnxComposerSceneNode *> *nodes)
{
    const QRegularExpression setTitle(QStringLiteral("^hjbIsoValuesSet\\d+$"));
    int sets = 0;
    for (jnxComposerSceneNode *node : root->nodes()) {
        if (!nodes->contains(node->title()))
            nodes->insert(node->title(), node);
        if (setTitle.match(node->title()).hasMatch() && node->wrapee()->type() == QLatin1String("array_scalar_set"))
            ++sets;
    }
    if (sets == 0)
        return {};
    QSet<QPair<unsigned int, int>> fed;
    for (const jnxComposerSceneEdge *edge : root->edges())
        fed.insert({edge->destination().node->id(), edge->destination().port});
    QList<velorinCompositionEdge> lacking;
    for (const velorinCompositionEdge &edge : hjbIsoValuesEdges(sets))
        if (nodes->contains(edge.source) && nodes->contains(edge.destination)
            && !fed.contains({nodes->value(edge.destination)->id(), edge.destinationPort}))
            lacking << edge;
    return lacking;
}

QString edgesText(const QList<velorinCompositionEdge> &edges, const QHash<QString, jnxComposerSceneNode *> &nodes)
{
    QString text;
    for (const velorinCompositionEdge &edge : edges)
        text += QStringLiteral("<edge> <source node=\"%1\" type=\"output\" id=\"%2\"/> "
                               "<destination node=\"%3\" type=\"input\" id=\"%4\"/> </edge>")
                    .arg(nodes.value(edge.source)->id())
                    .arg(edge.sourcePort)
                    .arg(nodes.value(edge.destination)->id())
                    .arg(edge.destinationPort);
    return text;
}

// Counts what the ascii text of a document written to it holds, as the
// reader bounds it: its bytes and its elements (each "<" of that form opens
// a tag), keeping none of it.
class TextCounter : public QIODevice
{
public:
    TextCounter() { open(QIODevice::WriteOnly); }

    qint64 bytes = 0;
    qint64 elements = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        for (qint64 i = 0; i < size; ++i) {
            if (tagOpen && data[i] != '/' && data[i] != '!' && data[i] != '?')
                ++elements;
            tagOpen = data[i] == '<';
        }
        bytes += size;
        return size;
    }

private:
    bool tagOpen = false;
};

// Why the tabs may not take the composition under root, read aside: its
// isolines values cannot be fed, the edges of
// isolinesEdgesLacking() added, as the text of the loaded composition read
// again with them would not read. Empty when they may.
QString isolinesRefusal(const jnxComposerSceneNodeComposite *root)
{
    QHash<QString, jnxComposerSceneNode *> nodes;
    const QList<velorinCompositionEdge> edges = isolinesEdgesLacking(root, &nodes);
    if (edges.isEmpty())
        return QString();
    const auto refusal = [](const QString &reason) {
        return QStringLiteral("The isolines values of the project cannot be fed: %1.").arg(reason);
    };
    for (const velorinCompositionEdge &edge : edges) {
        jnxComposerTransmitter *source = nodes.value(edge.source)->wrapee()->emitters().value(edge.sourcePort);
        jnxComposerTransmitter *destination =
            nodes.value(edge.destination)->wrapee()->receivers().value(edge.destinationPort);
        if (!source || !destination || !destination->connect(source))
            return refusal(QStringLiteral("the node %1 cannot feed the node %2")
                               .arg(jnxQuoted(edge.source), jnxQuoted(edge.destination)));
        // The reading checked becomes the page's: it keeps only its own links.
        destination->disconnect(source);
    }
    TextCounter counter;
    QString reason;
    if (!jnxComposerWriter::toText(root, &counter, reason))
        return refusal(reason);
    // Each edge is three elements.
    if (counter.elements + 3 * edges.size() > jnxComposerReader::maximumElements)
        return refusal(QStringLiteral("with the edges that feed them it would hold more than %1 elements, more than "
                                      "a composition document may hold")
                           .arg(jnxComposerReader::maximumElements));
    if (counter.bytes + edgesText(edges, nodes).size() > jnxComposerReader::maximumDocumentSize)
        return refusal(QStringLiteral("with the edges that feed them its text would be more than the %1 bytes a "
                                      "composition document may hold")
                           .arg(jnxComposerReader::maximumDocumentSize));
    return QString();
}

// Feeds the isolines values of the loaded composition: it is read again
// from its text with the edges of isolinesEdgesLacking(). Its reading aside
// was checked with isolinesRefusal().
bool feedIsolinesValues(velorinComposer *composer)
{
    QHash<QString, jnxComposerSceneNode *> nodes;
    const QList<velorinCompositionEdge> edges = isolinesEdgesLacking(composer->scene()->root(), &nodes);
    if (edges.isEmpty())
        return true;
    jnxComposerWriter writer;
    writer.setScene(composer->scene());
    QString reason;
    QString text = writer.toString(nullptr, &reason);
    if (text.isNull()) {
        jnxLog(256, QStringLiteral("Unable to feed the isolines values: %1").arg(reason));
        return false;
    }
    text.insert(text.lastIndexOf(QLatin1String("</jnx>")), edgesText(edges, nodes));
    // The text holds all the composition keeps: the composition goes before
    // it is read again, not after.
    composer->clear();
    return composer->read(text);
}

// The page's outcome of an open or a save of its host.
velorinComposerTab::FileOutcome pageOutcome(velorinComposer::FileResult result)
{
    switch (result.outcome) {
    case velorinComposer::FileDone:
        return velorinComposerTab::FileDone;
    case velorinComposer::FileCancelled:
        return velorinComposerTab::FileCancelled;
    default:
        return velorinComposerTab::FileFailed;
    }
}

// The label of a run of the tabs, which its progress dialog shows.
QString tabRunName(velorinComposerTab::CompositionType type)
{
    switch (type) {
    case velorinComposerTab::SimulateSpotComposition:
        return QStringLiteral("Spot");
    case velorinComposerTab::SpotDayNightComposition:
        return QStringLiteral("Spot day/night");
    case velorinComposerTab::CalibrationComposition:
        return QStringLiteral("Calibration");
    case velorinComposerTab::CalibrationDayNightComposition:
        return QStringLiteral("Calibration day/night");
    case velorinComposerTab::ControlPathComposition:
        return QStringLiteral("Control path");
    case velorinComposerTab::PDFComposition:
        return QStringLiteral("PDF");
    case velorinComposerTab::HJBComposition:
        return QStringLiteral("HJB");
    case velorinComposerTab::HJBIndifferencePriceComposition:
        return QStringLiteral("HJBIndifferencePrice");
    case velorinComposerTab::HJBIsolinesComposition:
        return QStringLiteral("HJBIsolines");
    default:
        return QString();
    }
}

// The name of a run of the tabs in its messages: that of the box whose button starts it.
QString tabRunShownName(velorinComposerTab::CompositionType type)
{
    switch (type) {
    case velorinComposerTab::HJBIndifferencePriceComposition:
        return QStringLiteral("Indifference price");
    case velorinComposerTab::HJBIsolinesComposition:
        return QStringLiteral("Isolines");
    default:
        return tabRunName(type);
    }
}

} // namespace

velorinComposerTab::velorinComposerTab(QWidget *parent) : QFrame(parent), d(new velorinComposerTabPrivate)
{
    d->distributor = new jnxDistributor(this);
    d->distributor->hide();

    d->composer = new velorinComposer;
    // Whether a parse or write ended on the dialog's Cancel is told by it,
    // not by the dialog: a Cancel after it failed otherwise is no cancel.
    d->composer->setAside([](const QString &label, const std::function<bool(const std::atomic<bool> &)> &work,
                             const std::atomic<int> *progress) {
        return velorinRunProgressDialog::runAside(label, work, nullptr, progress);
    });
    d->composer->view()->setBackgroundBrush(QBrush(Qt::white, Qt::SolidPattern));
    d->composer->view()->setCacheMode(QGraphicsView::CacheBackground);

    d->nodeEditor = new jnxComposerSceneNodeEditor;
    d->nodeEditor->setScene(d->composer->scene());
    d->runEnd = new QTimer(this);
    connect(d->runEnd, &QTimer::timeout, this, [this] {
        if (d->composer->isRunning())
            return;
        d->runEnd->stop();
        d->nodeEditor->setLocked(QString());
    });
    d->factoryView = new jnxComposerFactoryView;
    d->factoryView->setFactory(d->composer->factory());
    d->logView = new jnxLogView;

    QAction *compositionPerspective = new QAction(tr("Switch to composition perspective"), this);
    compositionPerspective->setShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_1));
    addAction(compositionPerspective);
    QAction *distributedPerspective = new QAction(tr("Switch to distributed perspective"), this);
    distributedPerspective->setShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_2));
    addAction(distributedPerspective);

    QToolBar *toolBar = new QToolBar;
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(32, 32));
    struct runAction {
        const char *text;
        const char *icon;
        QKeySequence shortcut;
        void (velorinComposer::*slot)();
    };
    const runAction runActions[] = {
        {"Run", ":velorinGui/pixmaps/run_active.png", QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_R), nullptr},
        {"Step", ":velorinGui/pixmaps/step_active.png", QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_N),
         &velorinComposer::step},
        {"Cont", ":velorinGui/pixmaps/continue_active.png", QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_C),
         &velorinComposer::cont},
        {"Next", ":velorinGui/pixmaps/continue_active.png", QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_T),
         &velorinComposer::next},
        {"Stop", ":velorinGui/pixmaps/stop_active.png", QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Period),
         &velorinComposer::stop},
    };
    for (const runAction &entry : runActions) {
        QAction *action = toolBar->addAction(QIcon(QString::fromLatin1(entry.icon)), tr(entry.text));
        action->setShortcut(entry.shortcut);
        if (entry.slot == &velorinComposer::stop)
            connect(action, &QAction::triggered, d->composer, entry.slot);
        else if (entry.slot)
            // The run reads what the node editor holds, as leaving it writes it.
            connect(action, &QAction::triggered, this, [this, slot = entry.slot] {
                finishEdits();
                (d->composer->*slot)();
                lockEditorWhileRunning();
            });
        else
            connect(action, &QAction::triggered, this, &velorinComposerTab::runComposition);
    }

    QFrame *segmentedButtons = new QFrame(this);
    segmentedButtons->setObjectName("mainWindowSegmentedButtons");
    d->compositionButton = new QPushButton(tr("Composition"));
    d->compositionButton->setObjectName("mainWindowSegmentedButtonLeft");
    d->compositionButton->setFixedSize(75, 25);
    d->compositionButton->setCheckable(true);
    d->compositionButton->setChecked(true);
    d->distributionButton = new QPushButton(tr("Distribution"));
    d->distributionButton->setObjectName("mainWindowSegmentedButtonMiddle");
    d->distributionButton->setFixedSize(75, 25);
    d->distributionButton->setCheckable(true);
    d->distributionButton->setChecked(false);
    QButtonGroup *perspectives = new QButtonGroup(this);
    perspectives->setExclusive(true);
    perspectives->addButton(d->compositionButton);
    perspectives->addButton(d->distributionButton);
    QHBoxLayout *segmentedLayout = new QHBoxLayout(segmentedButtons);
    segmentedLayout->setContentsMargins(0, 0, 0, 0);
    segmentedLayout->setSpacing(11);
    segmentedLayout->addWidget(d->compositionButton);
    segmentedLayout->addWidget(d->distributionButton);

    toolBar->addWidget(new jnxSpacer(this, 0, 0));
    toolBar->addWidget(new jnxNotificationDisplay(this));
    toolBar->addWidget(new jnxSpacer(this, 0, 0));
    toolBar->addWidget(segmentedButtons);

    connect(compositionPerspective, &QAction::triggered, this, &velorinComposerTab::switchToCompo);
    connect(distributedPerspective, &QAction::triggered, this, &velorinComposerTab::switchToDstrb);
    connect(d->compositionButton, &QPushButton::pressed, this, &velorinComposerTab::switchToCompo);
    connect(d->distributionButton, &QPushButton::pressed, this, &velorinComposerTab::switchToDstrb);
    connect(d->composer, &velorinComposer::modified, this, &velorinComposerTab::setModified);
    connect(d->composer, &velorinComposer::evaluationStopped, this, &velorinComposerTab::updatePlotTitles);
    connect(d->composer->view(), &jnxComposerView::nodeSelected, d->nodeEditor, &jnxComposerSceneNodeEditor::setNode);

    QSplitter *sideColumn = new QSplitter(Qt::Vertical, this);
    sideColumn->addWidget(d->factoryView);
    sideColumn->addWidget(d->nodeEditor);
    sideColumn->addWidget(d->distributor);
    sideColumn->addWidget(d->composer->compass());
    const int quarter = height() / 4;
    sideColumn->setSizes(QList<int>() << quarter << quarter << quarter << quarter);

    // The column scrolls rather than hold the window above its smallest size.
    QScrollArea *sideArea = new QScrollArea(this);
    sideArea->setFrameShape(QFrame::NoFrame);
    sideArea->setWidgetResizable(true);
    sideArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideArea->setWidget(sideColumn);
    sideArea->setMinimumWidth(sideColumn->minimumSizeHint().width());

    d->splitter = new QSplitter(Qt::Horizontal, this);
    d->splitter->addWidget(sideArea);
    d->splitter->addWidget(d->composer);
    d->splitter->setStretchFactor(0, 1);
    d->splitter->setStretchFactor(1, 150);

    QHBoxLayout *logLayout = new QHBoxLayout;
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->setSpacing(0);
    logLayout->addWidget(d->logView);
    QWidget *logArea = new QWidget(this);
    logArea->setLayout(logLayout);
    d->logView->show();

    QSplitter *outer = new QSplitter(Qt::Vertical, this);
    outer->addWidget(d->splitter);
    outer->addWidget(logArea);

    jnxNotify(QStringLiteral("Discovered %1 plugins").arg(jnxPluginManager::instance()->plugins().count()), 5000);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(outer);

    setStyleSheet(jnxReadFile(QStringLiteral(":velorinGui/velorinComposerTab.qss")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

velorinComposerTab::~velorinComposerTab()
{
    delete d;
}

void velorinComposerTab::setSpotTab(velorinSpotTab *tab)
{
    d->spotTab = tab;
}

void velorinComposerTab::setPortfolioTab(velorinPortfolioTab *tab)
{
    d->portfolioTab = tab;
}

void velorinComposerTab::setPDFTab(velorinPDFTab *tab)
{
    d->pdfTab = tab;
}

void velorinComposerTab::setHJBTab(velorinHJBTab *tab)
{
    d->hjbTab = tab;
}

bool velorinComposerTab::runProcess(CompositionType type, const QString &name,
                                    const QList<std::function<bool()>> &beforeRun)
{
    emit runStarted();
    velorinComposer *composer = d->composer;
    QFutureWatcher<void> watcher;

    const bool market = type == SimulateSpotComposition || type == SpotDayNightComposition ||
                        type == CalibrationComposition || type == CalibrationDayNightComposition ||
                        type == SpotGraphsDataComposition || type == GraphsComposition;
    const bool portfolio =
        type == ControlPathComposition || type == ControlPathGraphsDataComposition || type == GraphsComposition;
    const bool distribution =
        type == PDFComposition || type == PDFGraphsDataComposition || type == GraphsComposition;
    const bool hjb = type == HJBComposition || type == HJBIsolinesComposition || type == HJBGraphsDataComposition ||
                     type == GraphsComposition;
    // What the run's end refreshes, in this order: the calibration is read
    // back before the market views are refreshed. A run that ended does so
    // as it ends, its composition still loaded; a cancelled one once its
    // composition is gone (nothing is read back), its plots cleared and the
    // message about it answered, which need not wait for the refresh.
    QList<std::function<void()>> refreshes;
    if (isCalibration(type))
        refreshes << [this] { d->spotTab->readComposerSpotParameters(); };
    if (market)
        refreshes << [this] { d->spotTab->spotView()->updateViewLayout(); };
    if (portfolio)
        refreshes << [this] { d->portfolioTab->portfolioView()->updateView(); };
    if (distribution)
        refreshes << [this] { d->pdfTab->pdfView()->updateViewLayout(); };
    if (hjb)
        refreshes << [this] { d->hjbTab->hjbView()->updateViewLayout(); };
    const auto refresh = [&refreshes] {
        for (const std::function<void()> &step : qAsConst(refreshes))
            step();
    };

    // Stored graphs are restored each on its own: one that fails costs no
    // other. Any other run ends at its first failure: what follows would only
    // fail again (a time loop on a refused grid, step after step). Warnings
    // leave the run and its result as they are, and are shown at its end.
    const bool restores = restoresGraphs(type);
    // What the run's views showed before it: as a run of the tabs found
    // them when admitted, before its tab changed them, which a cancel shows
    // again; and those of the views where it draws beside earlier results,
    // which a failure shows again too.
    const std::unique_ptr<velorinShownViews> admittedBefore = std::move(d->keptResults);
    const QList<jnxAbstractView *> shownAgain = viewsShownAgainOnStop(*d, type);
    const velorinShownViews drawnBeside(shownAgain);
    velorinRunProgressDialog dialog([composer] { composer->stop(); }, velorinRunProgressDialog::StaysOnCancel);
    bool prepared = true;
    QList<std::function<bool()>> preparing;
    for (const std::function<bool()> &step : beforeRun)
        preparing << [step, &prepared] {
            prepared = step();
            return prepared;
        };
    // Heard until the message about the run shows: what its nodes, files and
    // plots still say while its end is handled is part of it.
    runMessageListener listener(restores ? std::function<void()>() : [composer] { composer->stop(); });
    const QList<runMessages::message> messages = runUnderDialog(
        composer, listener, dialog, watcher, name.isEmpty() ? QStringLiteral("Update...") : name + QStringLiteral(" simulation in progress..."),
        restores, preparing, refreshes);
    if (!prepared)
        return false;
    const bool cancelled = watcher.isCanceled();
    const QString failure = cancelled ? QString() : firstFailure(messages);
    const bool failed = !failure.isNull();
    const bool restoring = restores && !cancelled;
    const QStringList lost = restoring && failed ? viewsNotRestored(d->composer) : QStringList();
    const QStringList warnings = cancelled ? QStringList() : warningsWorthShowing(messages);
    const QString kept = endRunFiles(d->composer, !cancelled && !failed);
    // No plot of a stopped run is fed any more: the calls it left queued to
    // the GUI thread were dropped when it stopped. The run itself ends
    // normally even when nodes failed: say so, and show nothing it drew, lest
    // an empty, partial or stale plot be taken for a result. Where it drew
    // beside earlier results, these show again, and the message says which;
    // a cancelled run of the tabs leaves what its tab showed before it.
    const bool unfinished = cancelled || (failed && !restoring);
    const bool keptWhole = cancelled && admittedBefore;
    const velorinShownViews &before = keptWhole ? *admittedBefore : drawnBeside;
    const bool showAgain = keptWhole || (unfinished && !shownAgain.isEmpty());
    const QString views = before.showsResults() ? QStringLiteral("The plots show the earlier results again.")
                                                : QStringLiteral("Its plots were cleared.");
    const QString keptFile = kept.isEmpty() ? QString() : QLatin1Char('\n') + kept;
    const auto endComposition = [this] {
        d->composer->clear();
        replaced();
    };
    // Shown again before the composition goes, which frees the curves no
    // view shows.
    const auto endViews = [&] {
        if (showAgain)
            before.restore();
        else if (unfinished)
            clearUnfinishedRunViews(*d, type);
        if (showAgain && isCalibration(type))
            d->spotTab->markSpotParametersFromEarlierCalibration();
    };
    if (cancelled) {
        listener.close();
        // The message comes first: the window thread's share of a core goes
        // to it, and the dialog's end, the composition freed and the plots
        // cleared or shown again follow while it is up, as the message says,
        // each a slice of work of its own.
        const QList<std::function<void()>> afterMessage{[&dialog] { dialog.end(); }, endViews, endComposition};
        if (type != DataOnlyComposition || !kept.isEmpty())
            velorinTabForm::inform(QStringLiteral("The run was cancelled. ") + views + keptFile, afterMessage);
        else
            for (const std::function<void()> &step : afterMessage)
                step();
        refresh();
        return false;
    }
    endViews();
    d->composer->clear();
    // Freeing the composition is a slice of work of its own, the window
    // still blocked; the dialog then goes before any message.
    QEventLoop turn;
    onNextTurn(&turn, [&turn] { turn.quit(); });
    turn.exec();
    dialog.end();
    replaced();
    // The first failure that says why, should it have come after the first.
    const QList<runMessages::message> heard = listener.close();
    const QString cause = failed ? firstFailure(heard) : failure;
    const QString failedViews = showAgain ? QLatin1Char('\n') + views : QString();
    if (!lost.isEmpty())
        velorinTabForm::critical(QStringLiteral("These graphs could not be restored: %1.\n%2")
                                     .arg(lost.join(QStringLiteral(", ")), cause));
    else if (failed && isCalibration(type))
        velorinTabForm::critical(QStringLiteral("The calibration could not be done:\n%1").arg(cause));
    else if (failed)
        velorinTabForm::critical(QStringLiteral("A node failed during the run:\n%1").arg(cause)
                                 + (warnings.isEmpty() ? QString()
                                                       : QStringLiteral("\nBefore it, the run warned:\n")
                                                             + warnings.join(QLatin1Char('\n')))
                                 + failedViews + keptFile);
    else if (!warnings.isEmpty())
        // Restored graphs come of an open, not of a run the user started.
        velorinTabForm::warning((restores ? QStringLiteral("The graphs were restored with these warnings:\n%1")
                                          : QStringLiteral("The run ended with these warnings:\n%1"))
                                    .arg(warnings.join(QLatin1Char('\n')))
                                + keptFile);
    else if (!kept.isEmpty())
        velorinTabForm::warning(QStringLiteral("The run ended.\n%1").arg(kept));
    return !unfinished && !failed;
}

void velorinComposerTab::runComposition()
{
    finishEdits();
    // What the run draws into the views its file nodes name is its own.
    d->composer->noteViews();
    QList<velorinRunTarget> files = d->composer->filesToWrite();
    if (files.isEmpty()) {
        d->composer->run();
        lockEditorWhileRunning();
        return;
    }
    // A name that holds control characters is refused: it cannot be shown
    // as the file it names.
    QStringList refused;
    for (const velorinRunTarget &file : files)
        if (velorinShownPath::hasControlCharacters(file.landing()))
            refused << velorinShownPath::quoted(file.landing());
    refused.removeDuplicates();
    if (!refused.isEmpty()) {
        velorinTabForm::critical(QStringLiteral("These file names hold control characters; the composition is not "
                                                "run:\n%1")
                                     .arg(jnxFirstItems(refused, QStringLiteral("names")).join(QLatin1Char('\n'))));
        return;
    }
    // Nothing is written through a link the program never writes through.
    for (const velorinRunTarget &file : files) {
        const QString refusal = file.refusal(velorinShownPath::quoted);
        if (!refusal.isEmpty()) {
            velorinTabForm::critical(QStringLiteral("The composition is not run: %1.").arg(refusal));
            return;
        }
    }
    // The user sees every file the run would write, the links on its way,
    // where it lands, and which of them hold something else than a value
    // function, before any is touched; agreeing takes their links.
    QStringList lines;
    for (velorinRunTarget &file : files) {
        const QString landing = file.landing();
        const bool other = file.exists() && !velorinValueFunctionFile::isValueFunctionFile(landing);
        lines << velorinShownPath::quoted(landing)
                     + (file.links().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(file.shownLinks()))
                     + (other ? QStringLiteral(" (not a value function file written by a run: it would be replaced)")
                              : QString())
                     + (linkCount(landing) > 1 ? QStringLiteral(" (its other names, hard links, keep the earlier file)")
                                               : QString());
    }
    lines.removeDuplicates();
    if (!velorinTabForm::ask(QStringLiteral("This composition writes these files when it runs:\n%1\nRun it and write "
                                            "them?")
                                 .arg(lines.join(QLatin1Char('\n')))))
        return;
    for (velorinRunTarget &file : files)
        file = file.withLinksAccepted();
    QString error;
    if (!d->composer->allowWrites(files, &error)) {
        velorinTabForm::critical(QStringLiteral("Unable to write %1.").arg(error));
        return;
    }
    QFutureWatcher<void> watcher;
    velorinComposer *composer = d->composer;
    velorinRunProgressDialog dialog([composer] { composer->stop(); }, velorinRunProgressDialog::StaysOnCancel);
    runMessageListener listener([composer] { composer->stop(); });
    const QList<runMessages::message> messages =
        runUnderDialog(composer, listener, dialog, watcher, QStringLiteral("Run in progress..."));
    const bool cancelled = watcher.isCanceled();
    const QString failure = cancelled ? QString() : firstFailure(messages);
    const QString kept = endRunFiles(d->composer, !cancelled && failure.isNull());
    if (cancelled)
        endAfterMessage(dialog);
    else
        dialog.end();
    // The first failure that says why, should it have come after the first.
    const QList<runMessages::message> heard = listener.close();
    const QString cause = failure.isNull() ? failure : firstFailure(heard);
    if (!failure.isNull())
        velorinTabForm::critical(QStringLiteral("A node failed during the run:\n%1%2")
                                     .arg(cause, kept.isEmpty() ? QString() : QLatin1Char('\n') + kept));
    else if (!kept.isEmpty())
        velorinTabForm::warning(QStringLiteral("%1\n%2").arg(cancelled ? QStringLiteral("The run was stopped.")
                                                                       : QStringLiteral("The run ended."),
                                                            kept));
}

velorinComposerTab::FileResult velorinComposerTab::compositionSave(const QString &path, jnxComposerWriter::Type type,
                                                                   CompositionType kind)
{
    {
        // A field whose text is no number would be written as 0.
        velorinFieldAudit audit;
        buildRecord(kind);
        if (!audit.accept(QStringLiteral("Nothing was written to %1.").arg(QDir::toNativeSeparators(path))))
            return {FileRefused, type};
    }
    if (!acceptSaveLinks(kind == DataOnlyComposition ? QStringLiteral("project") : QStringLiteral("graphs data file"),
                         path))
        return {FileCancelled, type};
    return {pageOutcome(d->composer->saveDocument(d->record.document(), path, type)), type};
}

bool velorinComposerTab::refuseSave()
{
    if (holdsComposition())
        return refuseWhileComposing(QStringLiteral("nothing was saved"));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Velorin"),
                    QStringLiteral("The Composer page holds no composition: nothing was saved."), QMessageBox::Ok,
                    window());
    box.setInformativeText(QStringLiteral("The project of the analysis pages is saved from any other page."));
    box.exec();
    return true;
}

velorinComposerTab::FileResult velorinComposerTab::save(const QString &path, jnxComposerWriter::Type type)
{
    if (refuseSave())
        return {FileRefused, type};
    if (!acceptSaveLinks(QStringLiteral("composition"), path))
        return {FileCancelled, type};
    const FileOutcome saved = pageOutcome(d->composer->save(path, type));
    if (saved != FileDone)
        return {saved, type};
    d->composer->scene()->setModified(false);
    return {FileDone, type};
}

velorinComposerTab::FileResult velorinComposerTab::open(const QString &path)
{
    const FileResult result = openChecked(path, nullptr);
    if (result.outcome == FileDone)
        d->composer->setFile(path, result.type);
    return result;
}

velorinComposerTab::FileResult velorinComposerTab::openChecked(
    const QString &path, const std::function<QString(const jnxComposerSceneNodeComposite *)> &refusal)
{
    // Read aside first: a file that does not read, or that the check
    // refuses, leaves the page, the tabs and the views as they were.
    QString refused;
    const FileOutcome opened = pageOutcome(
        d->composer->openChecked(path, [&refusal, &refused](const jnxComposerSceneNodeComposite *root) {
            refused = refusal ? refusal(root) : QString();
            return refused.isEmpty();
        }));
    if (!refused.isEmpty())
        jnxLog(256, refused);
    return {opened, opened == FileDone ? d->composer->fileType() : jnxComposerWriter::Ascii};
}

velorinComposerTab::FileResult velorinComposerTab::compositionOpen(const QString &path, ProjectCheck check)
{
    // The tabs lose nothing unless the file reads and the tabs may hold it.
    // A file node stored without content takes the content of the view it
    // names only once the views are emptied, never the old plot. The tabs
    // are restored once the run's dialog is up, the window blocked: its
    // showing and their restoring are slices of work of their own.
    const FileResult read = openChecked(path, [check](const jnxComposerSceneNodeComposite *root) {
        const QString refused = refusalOf(root, check);
        return refused.isEmpty() ? isolinesRefusal(root) : refused;
    });
    if (!read)
        return read;
    // Until its run has ended, the page holds the file's composition: its
    // relative names (the value-function file's) go by the file's folder.
    d->composer->setFile(path, read.type);
    bool restored = false;
    const QList<std::function<bool()>> restoring{
        [this] {
            d->spotTab->clean();
            return true;
        },
        [this] {
            d->portfolioTab->clean();
            return true;
        },
        [this] {
            d->pdfTab->clean();
            return true;
        },
        [this] {
            d->hjbTab->clean();
            return true;
        },
        [this] {
            d->composer->scene()->recaptureFiles();
            return feedIsolinesValues(d->composer);
        },
        [this] {
            updateSpotTab();
            updatePortfolioTab();
            return true;
        },
        [this, &restored] {
            updatePDFTab();
            updateHJBTab();
            restored = true;
            return true;
        }};
    const bool ran = runProcess(GraphsComposition, QStringLiteral("Graphs"), restoring);
    replaced();
    // The tabs are set one after the other: the HJB form counts its steps once all are.
    d->hjbTab->updateRunTimeSteps();
    return {ran && restored ? FileDone : FileIncomplete, read.type};
}

QString velorinComposerTab::fileName() const
{
    return d->composer->fileName();
}

jnxComposerWriter::Type velorinComposerTab::fileType() const
{
    return d->composer->fileType();
}

QString velorinComposerTab::documentName() const
{
    const QString file = fileName();
    return file.isEmpty() ? QStringLiteral("untitled") : QFileInfo(file).fileName();
}

void velorinComposerTab::replaced()
{
    d->composer->setFile(QString(), jnxComposerWriter::Ascii);
    emit compositionReplaced();
}

bool velorinComposerTab::holdsComposition() const
{
    const jnxComposerSceneNodeComposite *root = d->composer->scene()->root();
    return root && !root->nodes().isEmpty();
}

void velorinComposerTab::compositionAddGraphs(const QString &path, CompositionType kind)
{
    if (refuseWhileComposing(QStringLiteral("the graphs data were not added"))
        || (d->mayReplace && !d->mayReplace()))
        return;
    d->graphTitles = false;
    if (!open(path))
        return;
    replaced();
    d->graphTitles = true;
    runProcess(kind, QString());
}

bool velorinComposerTab::isComposerModified() const
{
    return d->composer->scene()->isModified();
}

void velorinComposerTab::finishEdits()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && d->nodeEditor->isAncestorOf(focus))
        focus->clearFocus();
}

bool velorinComposerTab::isCompositionRunning() const
{
    return d->composer->isRunning();
}

bool velorinComposerTab::stopComposition(int timeout)
{
    d->composer->stop();
    // The wait takes no input: the busy cursor says so until it ends.
    struct BusyCursor
    {
        BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
        ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    } busy;
    // A plot node may wait for this thread until it sees the stop.
    const QDeadlineTimer deadline(timeout);
    QEventLoop ending;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &ending, [this, &ending, &deadline] {
        if (!d->composer->isRunning() || deadline.hasExpired())
            ending.quit();
    });
    poll.start(10);
    if (d->composer->isRunning())
        ending.exec(QEventLoop::ExcludeUserInputEvents);
    return !d->composer->isRunning();
}

QString velorinComposerTab::refusedEdit() const
{
    return d->nodeEditor->refusedEdit();
}

void velorinComposerTab::lockEditorWhileRunning()
{
    if (!d->composer->isRunning())
        return;
    // Short enough to be read whole in the narrow pane.
    d->nodeEditor->setLocked(QStringLiteral("Read-only during the run."));
    d->runEnd->start(50);
}

void velorinComposerTab::setReplaceQuestion(const std::function<bool()> &mayReplace)
{
    d->mayReplace = mayReplace;
}

bool velorinComposerTab::refuseWhileComposing(const QString &what)
{
    if (!d->composer->isRunning())
        return false;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Velorin"),
                    QStringLiteral("The composition %1 is running on the Composer page: %2.")
                        .arg(documentName(), what),
                    QMessageBox::Ok, window());
    box.setInformativeText(QStringLiteral("Stop it there, or wait for its end, and try again."));
    box.exec();
    return true;
}

bool velorinComposerTab::admitTabRun(CompositionType type)
{
    // Files granted to a run admitted but never started go.
    if (d->admitted >= 0)
        d->composer->endWrites(false);
    d->admitted = -1;
    d->keptResults.reset();
    if (refuseWhileComposing(QStringLiteral("the %1 run was not started").arg(tabRunShownName(type)))
        || (d->mayReplace && !d->mayReplace()) || !grantValueFunctionFile(type))
        return false;
    // A calibration reads the prices file its tab writes once the run is
    // admitted: it is built as it starts.
    if (!isCalibration(type) && !buildForRun(type))
        return false;
    d->admitted = type;
    d->keptResults.reset(new velorinShownViews(tabRunViews(*d, type)));
    return true;
}

bool velorinComposerTab::buildForRun(CompositionType type)
{
    QString failure;
    {
        const runMessageListener listener(nullptr);
        if (!updateComposition(type)) {
            failure = firstFailure(listener.all());
            if (failure.isEmpty())
                failure = QStringLiteral("The composition does not read.");
        }
    }
    if (failure.isNull())
        return true;
    // What could be read of it is no composition to run.
    d->composer->endWrites(false);
    d->composer->clear();
    replaced();
    velorinTabForm::critical(QStringLiteral("The %1 composition could not be built; nothing was run:\n%2")
                                 .arg(tabRunShownName(type), failure));
    return false;
}

bool velorinComposerTab::grantValueFunctionFile(CompositionType type)
{
    // Only an HJB run writes a file: the one its form names.
    if (type != HJBComposition || d->hjbTab->writeValueFunctionHJBFile() != 0)
        return true;
    velorinRunTarget file = d->hjbTab->valueFunctionHJBTarget();
    if (file.name() == d->projectValueFunctionFile && !acceptProjectFile(&file))
        return false;
    QString error;
    if (!d->composer->allowWrites({file}, &error)) {
        velorinTabForm::critical(QStringLiteral("Unable to write the value function file %1.").arg(error));
        return false;
    }
    return true;
}

void velorinComposerTab::runFromTabs(CompositionType type)
{
    if (d->admitted != type && !admitTabRun(type))
        return;
    d->admitted = -1;
    if (isCalibration(type) && !buildForRun(type))
        return;
    runProcess(type, tabRunName(type));
}

jnxComposerSceneNode *velorinComposerTab::getSceneNode(const QString &title) const
{
    for (jnxComposerSceneNode *node : d->composer->scene()->root()->nodes()) {
        if (node->title() == title)
            return node;
    }
    return nullptr;
}

void velorinComposerTab::setModified(bool modified)
{
    // The host's scene holds the flag; its own change comes back here.
    if (d->composer->scene()->isModified() != modified)
        d->composer->scene()->setModified(modified);
    emit compositionModified();
}

void velorinComposerTab::onSpotClicked()
{
    runFromTabs(SimulateSpotComposition);
}

void velorinComposerTab::onSpotDayNightClicked()
{
    runFromTabs(SpotDayNightComposition);
}

void velorinComposerTab::onCalibrationClicked()
{
    runFromTabs(CalibrationComposition);
}

void velorinComposerTab::onCalibrationDayNightClicked()
{
    runFromTabs(CalibrationDayNightComposition);
}

void velorinComposerTab::onControlPathClicked()
{
    runFromTabs(ControlPathComposition);
}

void velorinComposerTab::onPDFClicked()
{
    runFromTabs(PDFComposition);
}

void velorinComposerTab::onHJBClicked()
{
    runFromTabs(HJBComposition);
}

void velorinComposerTab::onHJBIndifferencePriceClicked()
{
    runFromTabs(HJBIndifferencePriceComposition);
}

void velorinComposerTab::onHJBIsolinesClicked()
{
    runFromTabs(HJBIsolinesComposition);
}

void velorinComposerTab::switchToCompo()
{
    jnxNotify(QStringLiteral("Composition workspace"), 2000);
    {
        const QSignalBlocker blocker(d->compositionButton);
        d->compositionButton->setChecked(true);
    }
    d->factoryView->show();
    d->nodeEditor->show();
    d->composer->compass()->show();
    d->distributor->hide();
}

void velorinComposerTab::switchToDstrb()
{
    jnxNotify(QStringLiteral("Distribution workspace"), 2000);
    {
        const QSignalBlocker blocker(d->distributionButton);
        d->distributionButton->setChecked(true);
    }
    d->factoryView->hide();
    d->nodeEditor->hide();
    d->composer->compass()->hide();
    d->distributor->show();
}

void velorinComposerTab::mousePressEvent(QMouseEvent *) {}

void velorinComposerTab::mouseReleaseEvent(QMouseEvent *) {}

void velorinComposerTab::mouseMoveEvent(QMouseEvent *) {}

bool velorinComposerTab::updateComposition(CompositionType type)
{
    replaced();
    buildRecord(type);
    return d->composer && d->composer->read(d->record.document());
}

void velorinComposerTab::buildRecord(CompositionType type)
{
    unsigned int id = 0;
    d->record.clear();
    int x = 0;
    int y = 0;
    switch (type) {
    case SimulateSpotComposition: addSimulateSpotToComposition(id, QString()); break;
    case SpotDayNightComposition: addSpotDayNightToComposition(id); break;
    case CalibrationComposition: addCalibrationSimpleToComposition(id); break;
    case CalibrationDayNightComposition: addCalibrationDayNightToComposition(id); break;
    case SpotGraphsDataComposition: addSpotGraphsDataToComposition(id, x, y); break;
    case ControlPathComposition: addControlPathToComposition(id); break;
    case ControlPathGraphsDataComposition: addControlPathGraphsDataToComposition(id, x, y); break;
    case PDFComposition: addPDFToComposition(id); break;
    case PDFGraphsDataComposition: addPDFGraphsDataToComposition(id, x, y); break;
    case HJBComposition: addHJBToComposition(id); break;
    case HJBIndifferencePriceComposition: addHJBIndifferencePriceToComposition(id); break;
    case HJBIsolinesComposition: addHJBIsolinesToComposition(id); break;
    case HJBGraphsDataComposition: addHJBGraphsDataToComposition(id, x, y); break;
    default: addDataOnlyToComposition(id); break;
    }
}

QString velorinComposerTab::createXmlData(const QString &scope) const
{
    return d->record.createXmlData(scope);
}

const velorinCompositionRecord &velorinComposerTab::record() const
{
    return d->record;
}
