#include "velorinComposer.h"
#include "velorinComposerFactory.h"
#include "velorinComposerPrivate.h"
#include "velorinComposerNodePlotCurves.h"
#include "velorinCompositionVisitor.h"
#include "velorinFileWriterNode.h"
#include "velorinRunFiles.h"
#include "velorinRunTarget.h"
#include "velorinShownPath.h"

#include <jnxAbstractView.h>
#include <jnxAbstractViewFactory.h>
#include <jnxComposerCompass.h>
#include <jnxComposerEvaluator.h>
#include <jnxComposerGraph.h>
#include <jnxComposerMachine.h>
#include <jnxComposerNodeFile.h>
#include <jnxComposerNodeString.h>
#include <jnxComposerNodeLeafView.h>
#include <jnxComposerNodeRemote.h>
#include <jnxComposerReader.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneEdge.h>
#include <jnxComposerSceneNodeControl.h>
#include <jnxComposerStack.h>
#include <jnxComposerView.h>
#include <jnxLogger.h>
#include <jnxWriteTarget.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressDialog>

namespace {
// Asks every view node to stop: none shows, after a stop, what it held back
// while the run went on.
class viewsStop : public velorinCompositionVisitor
{
protected:
    void visitNode(jnxComposerSceneNode *node) override
    {
        if (auto *view = dynamic_cast<jnxComposerNodeLeafView *>(node->wrapee()))
            view->requestStop();
    }
};

// The text a data node emits on its output: a string node's value, a file
// node's content or, without one, its value. Null for any other node.
QString emittedText(const jnxComposerNode *node)
{
    if (auto *string = dynamic_cast<const jnxComposerNodeString *>(node))
        return string->value();
    if (auto *file = dynamic_cast<const jnxComposerNodeFile *>(node))
        return file->hasContent() ? file->content() : file->value();
    return QString();
}

// Makes the file nodes of a composition read aside carry the content stored
// with them, or none, and write it (see jnxComposerReader::setCapturesFiles()).
// None takes what its view shows: another document may have drawn it.
class contentsCarried : public velorinCompositionVisitor
{
protected:
    void visitNode(jnxComposerSceneNode *node) override
    {
        if (auto *file = dynamic_cast<jnxComposerNodeFile *>(node->wrapee()))
            file->setFollowsView(false);
    }
};

// The file names data nodes feed to the file-writing nodes.
class writtenNames : public velorinCompositionVisitor
{
public:
    QStringList names;

protected:
    void visitComposite(jnxComposerSceneNodeComposite *composite) override
    {
        for (const jnxComposerSceneEdge *edge : composite->edges()) {
            const jnxComposerSceneEdge::End to = edge->destination();
            const jnxComposerSceneEdge::End from = edge->source();
            if (!to.node || !from.node || to.type != QLatin1String("input") || from.type != QLatin1String("output"))
                continue;
            const auto *writer = dynamic_cast<const velorinFileWriterNode *>(to.node->wrapee());
            const QString name = writer && to.port == writer->fileNameInput() ? emittedText(from.node->wrapee())
                                                                               : QString();
            if (!name.isEmpty())
                names << name;
        }
    }
};

// Whether the file just read under the name of opened is the file opened
// resolved: one that took the name meanwhile (another program's save) is
// not taken for it.
bool readWhatIsHeld(const jnxWriteTarget &opened)
{
    const QString changed = opened.changedSince();
    if (changed.isEmpty())
        return true;
    jnxLog(256, QStringLiteral("Unable to read file %1: %2 while it was read; open it again")
                    .arg(velorinShownPath::quoted(opened.name()), changed));
    return false;
}

} // namespace

velorinComposer::velorinComposer(QWidget *parent) : QWidget(parent), d(new velorinComposerPrivate)
{
    d->machine = new jnxComposerMachine;
    d->factory = new velorinComposerFactory;
    d->graph = new jnxComposerGraph;
    d->stack = new jnxComposerStack;
    d->scene = new jnxComposerScene;
    d->evaluator = new jnxComposerEvaluator;
    d->scene->setFactory(d->factory);
    d->scene->setMachine(d->machine);
    d->scene->setStack(d->stack);
    d->scene->setGraph(d->graph);
    // Plots keep showing the curves of a cleared composition.
    d->scene->setRetentionHook([this](jnxComposerNode *node) {
        auto *curves = dynamic_cast<velorinComposerNodePlotCurves *>(node);
        if (!curves || !curves->isShown())
            return false;
        d->keptCurves << node;
        return true;
    });
    d->view = new jnxComposerView(this);
    d->view->setScene(d->scene);
    // The embedding code places the compass in a layout of its own.
    d->compass = new jnxComposerCompass;
    d->compass->setView(d->view);
    d->evaluator->setGraph(d->graph);

    QHBoxLayout *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->view);

    connect(d->scene, &jnxComposerScene::modified, this, &velorinComposer::modified);
    connect(d->scene, &jnxComposerScene::aboutToClear, this, [this] { d->notedViews.clear(); });
    // Queued from the evaluation's thread: the views it fed have drawn.
    connect(d->evaluator, &jnxComposerEvaluator::evaluationStopped, this, [this] { d->takeRedrawnViews(); });
    connect(d->evaluator, &jnxComposerEvaluator::evaluationStopped, this, &velorinComposer::evaluationStopped);
}

velorinComposer::~velorinComposer()
{
    stop();
    d->stopAndWait();
    // A compass never placed by the embedding code is still the host's.
    if (d->compass && !d->compass->parentWidget())
        delete d->compass.data();
    // The scene clears the graph as it goes: it goes before the graph.
    delete d->evaluator;
    delete d->scene;
    delete d->graph;
    delete d->stack;
    delete d->factory;
    delete d->machine;
    qDeleteAll(d->keptCurves);
    delete d;
    d = nullptr;
}

jnxComposerEvaluator *velorinComposer::evaluator() const
{
    return d->evaluator;
}

jnxComposerMachine *velorinComposer::machine() const
{
    return d->machine;
}

velorinComposerFactory *velorinComposer::factory() const
{
    return d->factory;
}

jnxComposerGraph *velorinComposer::graph() const
{
    return d->graph;
}

jnxComposerScene *velorinComposer::scene() const
{
    return d->scene;
}

jnxComposerStack *velorinComposer::stack() const
{
    return d->stack;
}

jnxComposerView *velorinComposer::view() const
{
    return d->view;
}

jnxComposerCompass *velorinComposer::compass() const
{
    return d->compass;
}

bool velorinComposer::read(const QString &xml)
{
    if (xml.isEmpty())
        return true;
    if (d->refuseWhileRunning("read"))
        return false;
    jnxComposerReader reader;
    d->setUp(reader);
    return reader.readString(xml, false, false);
}

void velorinComposer::setAside(const jnxComposerReader::Aside &aside)
{
    d->aside = aside;
}

void velorinComposer::clear()
{
    // A view node waiting for the window thread gives up once asked to stop.
    // The nodes of a run that ended by itself are not asked: a surface node
    // shows, as it goes, the last surface it let pass undrawn.
    if (d->isRunning())
        stop();
    d->stopAndWait();
    QProgressDialog progress;
    progress.setWindowTitle("Update...");
    progress.setWindowModality(Qt::WindowModal);
    progress.setLabelText("Update...");
    progress.show();
    progress.raise();
    progress.setValue(10);
    d->releaseHiddenCurves();
    d->scene->clear();
    d->graph->clear();
    progress.setValue(100);
}

bool velorinComposer::isRunning() const
{
    return d->isRunning();
}

void velorinComposer::updateRemotes(jnxComposerSceneNodeComposite *composite)
{
    for (jnxComposerSceneNode *node : composite->nodes()) {
        if (jnxComposerNodeRemote *remote = dynamic_cast<jnxComposerNodeRemote *>(node->wrapee())) {
            if (jnxComposerSceneNodeComposite *own = dynamic_cast<jnxComposerSceneNodeComposite *>(node))
                remote->setComposition(own);
        } else if (jnxComposerSceneNodeComposite *inner = dynamic_cast<jnxComposerSceneNodeComposite *>(node)) {
            updateRemotes(inner);
        } else if (jnxComposerSceneNodeControl *control = dynamic_cast<jnxComposerSceneNodeControl *>(node)) {
            for (jnxComposerSceneNodeComposite *block : control->blocks())
                updateRemotes(block);
        }
    }
}

bool velorinComposer::open(const QUrl &url)
{
    if (d->refuseWhileRunning("open"))
        return false;
    const QString downloaded = d->download(url);
    if (downloaded.isEmpty())
        return false;
    const bool opened = open(downloaded);
    QFile::remove(downloaded);
    d->fileName.clear();
    return opened;
}

bool velorinComposer::open(const QString &file)
{
    if (file.isEmpty())
        return true;
    if (d->refuseWhileRunning("open"))
        return false;
    // The file as the user opened it, resolved before it is read and read
    // through: a later save goes by it once the read is known to be of that
    // file.
    const jnxWriteTarget opened = jnxWriteTarget::resolve(file);
    // Read aside first: a file refused leaves the host's composition as it was.
    // The scene clears the graph as it goes: it goes before the graph.
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    d->setUpAside(reader, scene, graph);
    // Read to run, as the host's own: its file nodes take their views' content.
    reader.setCapturesFiles(true);
    if (!reader.read(opened, false) || !readWhatIsHeld(opened))
        return false;
    jnxWriteTarget::remember(opened);
    d->takeComposition(scene, graph);
    d->fileName = jnxWriteTarget::absolute(file);
    d->fileType = reader.fileType();
    return true;
}

QString velorinComposer::fileName() const
{
    return d->fileName;
}

jnxComposerWriter::Type velorinComposer::fileType() const
{
    return d->fileType;
}

void velorinComposer::setFile(const QString &file, jnxComposerWriter::Type type)
{
    d->fileName = file.isEmpty() ? file : jnxWriteTarget::absolute(file);
    d->fileType = type;
}

velorinComposer::FileResult velorinComposer::save(const QString &file, jnxComposerWriter::Type type)
{
    // The run's plot calls change the views the writer reads.
    if (d->refuseWhileRunning("save"))
        return {FileFailed};
    const QString target = file.isEmpty() ? d->fileName : file;
    const FileResult written = d->write(d->scene, target, type);
    if (written) {
        d->fileName = jnxWriteTarget::absolute(target);
        d->fileType = type;
    }
    return written;
}

velorinComposer::FileResult velorinComposer::saveDocument(const QString &xml, const QString &file,
                                                           jnxComposerWriter::Type type)
{
    if (d->refuseWhileRunning("save"))
        return {FileFailed};
    // The scene clears the graph as it goes: it goes before the graph.
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    d->setUpAside(reader, scene, graph);
    return reader.readString(xml, false, false) ? d->write(&scene, file, type) : FileResult{FileFailed};
}

bool velorinComposer::insert(const QString &file)
{
    if (file.isEmpty())
        return true;
    if (d->refuseWhileRunning("insert"))
        return false;
    jnxComposerReader reader;
    d->setUp(reader);
    return reader.read(file, true);
}

velorinComposer::FileResult velorinComposer::openChecked(
    const QString &file, const std::function<bool(const jnxComposerSceneNodeComposite *)> &check)
{
    if (d->refuseWhileRunning("open"))
        return {FileFailed};
    // The scene clears the graph as it goes: it goes before the graph.
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    d->setUpAside(reader, scene, graph);
    const jnxWriteTarget opened = jnxWriteTarget::resolve(file);
    if (!reader.read(opened, false))
        return {reader.stopped() ? FileCancelled : FileFailed};
    if (!readWhatIsHeld(opened))
        return {FileFailed};
    // Its file nodes carry the content stored with them from here on: the
    // check and the host see the file's own, not what a view shows.
    contentsCarried().walk(scene.root());
    if (check && !check(scene.root()))
        return {FileFailed};
    // The file as the user opened it: a later save goes by it.
    jnxWriteTarget::remember(opened);
    d->takeComposition(scene, graph);
    d->fileName = jnxWriteTarget::absolute(file);
    d->fileType = reader.fileType();
    return {FileDone};
}

void velorinComposer::noteViews()
{
    d->notedViews.clear();
    class fileNodes : public velorinCompositionVisitor
    {
    public:
        explicit fileNodes(QHash<jnxComposerNodeFile *, velorinComposerPrivate::NotedView> &noted) : noted(noted) {}

    protected:
        void visitNode(jnxComposerSceneNode *node) override
        {
            auto *file = dynamic_cast<jnxComposerNodeFile *>(node->wrapee());
            jnxAbstractView *view = file && !file->value().isEmpty()
                ? jnxAbstractViewFactory::instance()->view(file->value())
                : nullptr;
            if (view)
                noted.insert(file, {view, view->drawCount()});
        }

    private:
        QHash<jnxComposerNodeFile *, velorinComposerPrivate::NotedView> &noted;
    };
    if (d->scene->root())
        fileNodes(d->notedViews).walk(d->scene->root());
}

QString velorinComposer::documentFolder() const
{
    return d->fileName.isEmpty() ? QDir::currentPath() : QFileInfo(d->fileName).absolutePath();
}

QList<velorinRunTarget> velorinComposer::filesToWrite() const
{
    writtenNames written;
    if (d->scene->root())
        written.walk(d->scene->root());
    written.names.removeDuplicates();
    QList<velorinRunTarget> files;
    for (const QString &name : qAsConst(written.names))
        files << velorinRunTarget::resolve(documentFolder(), name);
    return files;
}

bool velorinComposer::allowWrites(const QList<velorinRunTarget> &files, QString *error)
{
    auto runFiles = std::make_shared<velorinRunFiles>(documentFolder());
    for (const velorinRunTarget &file : files) {
        QString reason;
        if (!runFiles->grant(file, &reason)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(velorinShownPath::quoted(file.landing()), reason);
            return false;
        }
    }
    d->runFiles = runFiles;
    return true;
}

void velorinComposer::endWrites(bool completed, QStringList *given, QStringList *replaced,
                                QMap<QString, QString> *refused)
{
    const std::shared_ptr<velorinRunFiles> runFiles = std::move(d->runFiles);
    d->handRunFiles(nullptr);
    const QStringList targets = runFiles ? runFiles->targets() : QStringList();
    const QStringList done = runFiles && completed ? runFiles->commit(refused) : QStringList();
    if (runFiles)
        runFiles->discard();
    if (given)
        *given = targets;
    if (replaced)
        *replaced = done;
}

QFuture<void> velorinComposer::run()
{
    if (d->refuseWhileRunning("run"))
        return QFuture<void>();
    updateRemotes(d->scene->root());
    d->handRunFiles(d->runFiles);
    d->startPooled(&jnxComposerEvaluator::run);
    return d->evaluation;
}

void velorinComposer::step()
{
    if (d->refuseWhileRunning("step"))
        return;
    noteViews();
    d->handRunFiles(nullptr);
    d->evaluator->step(false);
    d->evaluator->logStack();
}

void velorinComposer::cont()
{
    if (d->refuseWhileRunning("continue"))
        return;
    noteViews();
    d->handRunFiles(nullptr);
    d->startPooled(&jnxComposerEvaluator::cont);
}

void velorinComposer::next()
{
    if (d->refuseWhileRunning("go to next"))
        return;
    noteViews();
    d->handRunFiles(nullptr);
    d->startPooled(&jnxComposerEvaluator::next);
}

void velorinComposer::stop()
{
    d->evaluator->stop();
    viewsStop().walk(d->scene->root());
}
