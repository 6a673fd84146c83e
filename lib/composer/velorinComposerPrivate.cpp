/*
 * Runs the host's composition on a pooled thread, moves compositions between scenes, graphs and
 * files, and fetches documents over HTTP. The evaluation future ties starting and stopping
 * together: startPooled() sets it, isRunning() asks it and stopAndWait() blocks on it. Reading has
 * two paths: setUp() points a reader straight at the host's scene and graph, while setUpAside()
 * points it at a pair of the caller's, whose nodes takeComposition() can then move into the
 * host's.
 */
#include "velorinComposerPrivate.h"
#include "velorinComposer.h"
#include "velorinComposerFactory.h"
#include "velorinComposerNodePlotCurves.h"
#include "velorinCompositionVisitor.h"
#include "velorinFileWriterNode.h"

#include <jnxAbstractView.h>
#include <jnxBackgroundRun.h>
#include <jnxComposerNodeFile.h>
#include <jnxComposerEvaluator.h>
#include <jnxComposerGraph.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxLogger.h>

#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

#include <utility>

namespace {

// Gives every file-writing node the files a run may write.
class runFilesHanding : public velorinCompositionVisitor
{
public:
    explicit runFilesHanding(const std::shared_ptr<const velorinRunFiles> &files) : files(files) {}

protected:
    void visitNode(jnxComposerSceneNode *node) override
    {
        // Nodes that write no file give null here and are passed over.
        if (auto *writer = dynamic_cast<velorinFileWriterNode *>(node->wrapee()))
            writer->setRunFiles(files);
    }

private:
    // A reference, not a copy, so the visitor must not outlive the pointer it was given; the
    // temporary in handRunFiles() does not.
    const std::shared_ptr<const velorinRunFiles> &files;
};

} // namespace

velorinComposerPrivate::velorinComposerPrivate() = default;

velorinComposerPrivate::~velorinComposerPrivate() = default;

bool velorinComposerPrivate::isRunning() const
{
    // Asks the evaluator too, which covers an evaluation that did not come through startPooled();
    // the evaluator may still be null.
    return evaluation.isRunning() || (evaluator && evaluator->isRunning());
}

bool velorinComposerPrivate::refuseWhileRunning(const char *operation) const
{
    if (!isRunning())
        return false;
    // The level decides only whether the message is logged; the caller is refused either way.
    if (jnxLogger::instance()->level() <= 256)
        jnxLogEngine(256).stream().noquote() << QString("Unable to %1: an evaluation is running").arg(operation);
    return true;
}

void velorinComposerPrivate::startPooled(bool (jnxComposerEvaluator::*call)(bool))
{
    // The pooled call uses this copy and not the field, so it never touches this object from the
    // other thread. The evaluator itself must live until the evaluation ends.
    jnxComposerEvaluator *target = evaluator;
    target->schedule();
    evaluation = jnxBackgroundRun::start([target, call] { (target->*call)(false); });
}

void velorinComposerPrivate::releaseHiddenCurves()
{
    // Backwards, because takeAt(i) moves the later entries down: when entry 1 of three goes, the
    // old entry 2 takes its place and has already been looked at.
    for (int i = keptCurves.size() - 1; i >= 0; --i) {
        auto *curves = static_cast<velorinComposerNodePlotCurves *>(keptCurves.at(i));
        if (!curves->isShown())
            delete keptCurves.takeAt(i);
    }
}

void velorinComposerPrivate::handRunFiles(const std::shared_ptr<const velorinRunFiles> &files)
{
    if (scene && scene->root())
        runFilesHanding(files).walk(scene->root());
}

void velorinComposerPrivate::stopAndWait()
{
    // Stop comes before the wait, which blocks the calling thread until the evaluation has
    // returned. If none was ever started, the wait ends at once.
    if (evaluator)
        evaluator->stop();
    evaluation.waitForFinished();
}

QString velorinComposerPrivate::download(const QUrl &url)
{
    const char *where = "void velorinComposerPrivate::download(const QUrl&)";
    // Encodes what a path may not hold but keeps its separators: "/a b/c" becomes "/a%20b/c".
    const QByteArray path = QUrl::toPercentEncoding(url.path(), "!$&'()*+,;=:@/");
    if (path.isEmpty()) {
        qDebug() << where << "Invalid path" << url.path();
        return QString();
    }
    const bool secure = url.scheme().toLower() == "https";
    if (!url.userName().isEmpty() && !secure) {
        qDebug() << where << "Credentials are only sent over https";
        return QString();
    }
    // Rebuilt from its parts so that user name and password stay out of the request's address and
    // travel in the header. StrictMode takes the path as already encoded, so "%20" does not become
    // "%2520".
    QUrl target;
    target.setScheme(secure ? "https" : "http");
    target.setHost(url.host());
    target.setPort(url.port());
    target.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    QNetworkRequest request(target);
    if (!url.userName().isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (url.userName() + ':' + url.password()).toUtf8().toBase64());

    // Waits on a local loop that takes no user input, so the window cannot be
    // closed under the download, and for a bounded time.
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(downloadTimeLimit);
    // A reply that has already finished will not signal again, and the loop would then run until
    // the time limit.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        qDebug() << where << "Time limit reached";
        return QString();
    }
    // Without an HTTP status this is 0, which fails the range check below just as 404 does.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const QString error = reply->errorString();
    const bool failed = reply->error() != QNetworkReply::NoError || status < 200 || status > 299;
    reply->deleteLater();
    if (failed) {
        qDebug() << where << "Download failed" << error;
        return QString();
    }
    if (body.isEmpty()) {
        qDebug() << where << "Empty document";
        return QString();
    }

    QTemporaryFile file;
    // The file must outlive this function, so the caller has to delete it; on a failed or short
    // write it is removed by hand below.
    file.setAutoRemove(false);
    if (!file.open() || file.write(body) != body.size()) {
        qDebug() << where << "Unable to file for saving";
        file.remove();
        return QString();
    }
    file.close();
    return QFileInfo(file).absoluteFilePath();
}

velorinComposer::FileResult velorinComposerPrivate::write(jnxComposerScene *scene, const QString &file, jnxComposerWriter::Type type)
{
    jnxComposerWriter writer;
    writer.setScene(scene);
    std::atomic<int> progress{0};
    writer.setProgress(&progress);
    // The work refers to the writer and progress on this stack frame, so aside must not return
    // before the work has ended.
    const auto work = [&](const std::atomic<bool> &stop) {
        writer.setStopFlag(&stop);
        return writer.write(file, type);
    };
    // Without aside nothing can set the stop flag, and the write runs to its end.
    const std::atomic<bool> never{false};
    const bool written = aside
        ? aside(velorinComposer::tr("Saving %1").arg(QFileInfo(file).fileName()), work, &progress)
        : work(never);
    if (written)
        return {velorinComposer::FileDone};
    return {writer.stopped() ? velorinComposer::FileCancelled : velorinComposer::FileFailed};
}

void velorinComposerPrivate::takeRedrawnViews()
{
    // Emptied before the loop, so notedViews holds no old notes while setContent() runs. A view
    // deleted since it was noted reads as null and is skipped.
    const QHash<jnxComposerNodeFile *, NotedView> noted = std::exchange(notedViews, {});
    for (auto note = noted.begin(); note != noted.end(); ++note)
        if (const jnxAbstractView *view = note.value().view)
            note.key()->setContent(view->drawnSince(note.value().drawCount));
}

void velorinComposerPrivate::setUp(jnxComposerReader &reader) const
{
    reader.setFactory(factory);
    reader.setScene(scene);
    reader.setGraph(graph);
    reader.setAside(aside);
}

void velorinComposerPrivate::takeComposition(jnxComposerScene &scene, jnxComposerGraph &graph)
{
    // The parameters are the caller's, this-> marks the host's. The caller's graph is cleared
    // before the nodes it was built from move away, and the host's is built once they have
    // arrived. The modified flag is reset last, after every step that changes the scene.
    graph.clear();
    this->scene->clear();
    this->scene->root()->takeChildren(*scene.root());
    this->graph->build(this->scene->root());
    this->scene->setModified(false);
}

void velorinComposerPrivate::setUpAside(jnxComposerReader &reader, jnxComposerScene &scene,
                                        jnxComposerGraph &graph) const
{
    scene.setFactory(factory);
    scene.setGraph(&graph);
    reader.setFactory(factory);
    reader.setScene(&scene);
    reader.setGraph(&graph);
    reader.setAside(aside);
    reader.setCapturesFiles(false);
}
