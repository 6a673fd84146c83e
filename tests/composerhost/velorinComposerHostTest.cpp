// The composer host: reading, opening, inserting and saving compositions with
// the real results, and evaluations on the thread pool that can be stopped,
// refuse a second start and end before the host goes.
#include "velorinComposer.h"
#include "velorinComposerFactory.h"

#include "MessageCapture.h"
#include "jnxComposerTestDocuments.h"
#include "velorinFileBytes.h"

#include <jnxAbstractView.h>
#include <jnxAbstractViewFactory.h>
#include <jnxComposerEvaluator.h>
#include <jnxComposerGraph.h>
#include <jnxComposerNodeFile.h>
#include <jnxComposerNodeRemote.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeControl.h>
#include <jnxComposerWriter.h>
#include <velorinPlotCurve.h>
#include <velorinPlotView.h>

#include <QApplication>
#include <QBuffer>
#include <QDomDocument>
#include <QMap>
#include <QDeadlineTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Two framework values and a program kind, linked.
QString smallComposition()
{
    return docWrap(docLeaf(1, "count", "integer", {"3"}) + docLeaf(2, "rate", "real", {"0.25"}, "120", "40") +
                   docLeaf(3, "tax", "velorinTax", {}, "240", "0"));
}

QString otherComposition()
{
    return docWrap(docLeaf(1, "name", "string", {"other"}));
}

// A loop whose condition always holds: runs until stopped.
QString endlessLoop()
{
    const QString condition = docLeaf(8, "always", "integer", {"1"}) + docEdge(8, 0, 4, 0, "output", "output");
    return docWrap(docWhile(5, "forever", {}, {}, {}, condition, docLeaf(9, "work", "integer", {"1"})));
}

QString text(velorinComposer &host)
{
    jnxComposerWriter writer;
    writer.setScene(host.scene());
    return writer.toString();
}

int rootNodes(velorinComposer &host)
{
    return host.scene()->root()->nodes().size();
}

// Waits, processing events, until the future has finished or a generous
// bound has passed (guards against a hang only).
bool finishes(const QFuture<void> &future)
{
    QDeadlineTimer deadline(120000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.isFinished();
}

// Waits until the host's evaluation runs or its future has finished, at most
// two minutes; true when it runs.
bool starts(velorinComposer &host, const QFuture<void> &future)
{
    QDeadlineTimer deadline(120000);
    while (!host.evaluator()->isRunning() && !future.isFinished() && !deadline.hasExpired())
        QThread::msleep(1);
    return host.evaluator()->isRunning();
}

// A view that shows the text given to it.
class CanvasView : public jnxAbstractView
{
public:
    QString content() const override { return text; }
    // Shows the text as a draw into the view does.
    void draw(const QString &drawn)
    {
        text = drawn;
        noteDrawn();
    }
    QString text;

    static jnxAbstractView *create() { return new CanvasView; }
};

// Whether the view type of CanvasView is registered, as it is at the first
// call.
bool canvasRegistered()
{
    static const bool registered =
        jnxAbstractViewFactory::instance()->registerViewType("HostCanvas", &CanvasView::create, "HostCanvas");
    return registered;
}

// Waits, processing events, until the host's evaluation has ended and the
// end was handled, at most two minutes.
bool handledEnd(velorinComposer &host, const QFuture<void> &future)
{
    bool ended = false;
    const QMetaObject::Connection connection =
        QObject::connect(&host, &velorinComposer::evaluationStopped, [&ended] { ended = true; });
    QDeadlineTimer deadline(120000);
    while ((!future.isFinished() || !ended) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QObject::disconnect(connection);
    return ended;
}

class Host : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return directory.filePath(name); }

    QTemporaryDir directory;
    velorinComposer host;
};

TEST_F(Host, WiresTheFrameworkObjects)
{
    EXPECT_STREQ(host.metaObject()->className(), "velorinComposer");
    ASSERT_NE(host.evaluator(), nullptr);
    ASSERT_NE(host.machine(), nullptr);
    ASSERT_NE(host.factory(), nullptr);
    ASSERT_NE(host.graph(), nullptr);
    ASSERT_NE(host.stack(), nullptr);
    ASSERT_NE(host.scene(), nullptr);
    EXPECT_EQ(host.scene()->factory(), host.factory());
    EXPECT_EQ(host.scene()->graph(), host.graph());
    EXPECT_EQ(host.scene()->stack(), host.stack());
    EXPECT_EQ(host.scene()->machine(), host.machine());
    EXPECT_EQ(host.evaluator()->graph(), host.graph());
}

// Every remote node, in the root or in a loop's block, is named its own
// composite before a run and builds that composite's document when asked.
TEST_F(Host, RemotesAreGivenTheirOwnCompositesAtAnyDepth)
{
    const auto remote = [](unsigned id, const QString &title) {
        return QStringLiteral("<node type=\"remote\" title=\"r%1\" id=\"%1\">").arg(id)
            + docLeaf(id + 1, title, "string", {title}) + QStringLiteral("</node>");
    };
    const QString condition = docLeaf(8, "never", "integer", {"0"}) + docEdge(8, 0, 4, 0, "output", "output");
    ASSERT_TRUE(host.read(
        docWrap(remote(20, "outer") + docWhile(5, "loop", {}, {}, {}, condition, remote(30, "body")))));
    host.updateRemotes(host.scene()->root());
    // Remote title -> the title of the first node its document holds.
    QMap<QString, QString> firsts;
    std::function<void(const jnxComposerSceneNodeComposite *)> walk = [&](const jnxComposerSceneNodeComposite *scope) {
        for (const jnxComposerSceneNode *node : scope->nodes()) {
            if (auto *r = dynamic_cast<const jnxComposerNodeRemote *>(node->wrapee())) {
                const std::shared_ptr<const QDomDocument> document = r->composition();
                firsts.insert(node->title(), document ? document->documentElement().firstChildElement("node").attribute("title")
                                                      : QString());
            }
            if (auto *composite = dynamic_cast<const jnxComposerSceneNodeComposite *>(node))
                walk(composite);
            if (auto *loop = dynamic_cast<const jnxComposerSceneNodeControl *>(node))
                for (const jnxComposerSceneNodeComposite *block : loop->blocks())
                    walk(block);
        }
    };
    walk(host.scene()->root());
    EXPECT_EQ(firsts, (QMap<QString, QString>{{"r20", "outer"}, {"r30", "body"}}));
}

TEST_F(Host, EmptyArgumentsChangeNothing)
{
    ASSERT_TRUE(host.read(smallComposition()));
    const QString before = text(host);
    ASSERT_TRUE(host.save(path("first.jnx")));
    EXPECT_TRUE(host.read(""));
    EXPECT_TRUE(host.open(""));
    EXPECT_TRUE(host.insert(""));
    EXPECT_EQ(text(host), before);
    // The remembered file is still the saved one.
    QFile::remove(path("first.jnx"));
    EXPECT_TRUE(host.save());
    EXPECT_TRUE(QFile::exists(path("first.jnx")));
}

TEST_F(Host, FailuresAreReported)
{
    MessageCapture capture(1000);
    const struct
    {
        const char *name;
        std::function<bool(velorinComposer &, const QString &)> call;
    } cases[] = {
        {"open of a missing file", [](velorinComposer &h, const QString &dir) { return h.open(dir + "/missing.jnx"); }},
        {"insert of a missing file",
         [](velorinComposer &h, const QString &dir) { return h.insert(dir + "/missing.jnx"); }},
        {"read of a text that is no composition", [](velorinComposer &h, const QString &) { return h.read("<html/>"); }},
        {"read of an unknown kind",
         [](velorinComposer &h, const QString &) { return h.read(docWrap(docLeaf(1, "x", "velorinNoSuchKind"))); }},
        {"save into a missing folder",
         [](velorinComposer &h, const QString &dir) { return bool(h.save(dir + "/no/such/folder/a.jnx")); }},
        {"save with no file name", [](velorinComposer &h, const QString &) { return bool(h.save()); }},
    };
    for (const auto &c : cases) {
        velorinComposer fresh;
        EXPECT_FALSE(c.call(fresh, directory.path())) << c.name;
    }
}

TEST_F(Host, SaveThenOpenGivesTheSameComposition)
{
    for (jnxComposerWriter::Type type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        ASSERT_TRUE(host.read(smallComposition()));
        const QString written = text(host);
        ASSERT_TRUE(host.save(path("round.jnx"), type));
        host.clear();
        EXPECT_EQ(rootNodes(host), 0);
        ASSERT_TRUE(host.open(path("round.jnx")));
        EXPECT_EQ(text(host), written);
        EXPECT_EQ(rootNodes(host), 3);
    }
}

// A checked open replaces the composition only by a file that reads and that
// the check accepts, by the composition stored, with its graph, file name
// and form: a file node stored without content carries none, whatever its
// view shows at the open or after it.
TEST_F(Host, ACheckedOpenReplacesTheCompositionAsOpenDoesOnlyWhenAccepted)
{
    ASSERT_TRUE(canvasRegistered());
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("HostCanvas", "openedView"));
    auto *canvas = static_cast<CanvasView *>(view.get());
    const QString condition = docLeaf(8, "never", "integer", {"0"}) + docEdge(8, 0, 4, 0, "output", "output");
    const QString opened = docWrap(docLeaf(1, "graphs", "file", {"openedView"}) + docLeaf(2, "n", "integer", {"1"})
                                   + docWhile(5, "loop", {}, {}, {}, condition, docLeaf(9, "work", "integer", {"1"})));
    ASSERT_TRUE(writeFile(path("damaged.jnx"), opened.left(opened.size() / 2).toUtf8()));
    const auto accept = [](const jnxComposerSceneNodeComposite *) { return true; };
    const auto refuse = [](const jnxComposerSceneNodeComposite *) { return false; };
    const struct
    {
        const char *name;
        const char *file;
        std::function<bool(const jnxComposerSceneNodeComposite *)> check;
        bool asked;
        bool replaced;
    } cases[] = {
        {"a file that does not read", "damaged.jnx", accept, false, false},
        {"a file the check refuses", "opened.jnx", refuse, true, false},
        {"a file the check accepts", "opened.jnx", accept, true, true},
        {"a file without a check", "opened.jnx", nullptr, false, true},
    };
    for (jnxComposerWriter::Type type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        SCOPED_TRACE(type);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            // Written while the view shows nothing: the file node has no content.
            canvas->text.clear();
            QString stored;
            {
                velorinComposer writer;
                ASSERT_TRUE(writer.read(opened));
                ASSERT_TRUE(writer.save(path("opened.jnx"), type));
                stored = text(writer);
            }
            ASSERT_FALSE(stored.contains("<content>")) << stored.toStdString();
            canvas->text = "shown at the open";
            velorinComposer checked;
            ASSERT_TRUE(checked.read(otherComposition()));
            ASSERT_TRUE(checked.save(path("own.jnx")));
            const QString own = text(checked);
            int asked = 0;
            const auto check = [&](const jnxComposerSceneNodeComposite *root) {
                ++asked;
                EXPECT_EQ(root->nodes().size(), 3);
                // The check reads the file's own content, not what the view shows.
                QBuffer checkedText;
                QString reason;
                EXPECT_TRUE(checkedText.open(QIODevice::WriteOnly)
                            && jnxComposerWriter::toText(root, &checkedText, reason));
                EXPECT_FALSE(checkedText.data().contains("shown at the open")) << checkedText.data().toStdString();
                return c.check(root);
            };
            MessageCapture capture(256);
            EXPECT_EQ(bool(checked.openChecked(path(c.file), c.check ? check : decltype(c.check)())), c.replaced);
            EXPECT_EQ(asked, c.asked ? 1 : 0);
            canvas->text = "shown later";
            EXPECT_EQ(text(checked), c.replaced ? stored : own);
            EXPECT_EQ(checked.graph()->root(), checked.scene()->root());
            EXPECT_EQ(checked.graph()->order(checked.scene()->root()).size(), c.replaced ? 3 : 1);
            EXPECT_EQ(checked.fileType(), c.replaced ? type : jnxComposerWriter::Ascii);
            // A save without a name writes the file opened last.
            ASSERT_TRUE(checked.save());
            velorinComposer reopened;
            ASSERT_TRUE(reopened.openChecked(path(c.replaced ? "opened.jnx" : "own.jnx")));
            EXPECT_EQ(text(reopened), text(checked));
        }
    }
}

// An open or a save is cancelled only when it ended on its Cancel, which
// the aside gives the work as the progress dialog does: before the work
// looks at it, or only once the work has returned. One that failed otherwise
// is a failure, Cancel meanwhile or not; one Cancel came too late for ends
// as if it had not come. Neither changes the host unless it is done.
TEST_F(Host, AnOpenOrSaveIsCancelledOnlyWhenItEndedOnItsCancel)
{
    ASSERT_TRUE(host.read(smallComposition()));
    ASSERT_TRUE(host.save(path("good.jnx")));
    ASSERT_TRUE(host.read(otherComposition()));
    ASSERT_TRUE(host.save(path("own.jnx")));
    const QString own = text(host);
    const QByteArray ownBytes = velorinBytesOf(path("own.jnx"));
    ASSERT_TRUE(velorinWriteBytes(path("damaged.jnx"), "<!DOCTYPE jnx><jnx><node"));
    enum Cancel { BeforeTheWork, AfterTheWork };
    bool cancelAfter = false;
    host.setAside([&cancelAfter](const QString &, const std::function<bool(const std::atomic<bool> &)> &work,
                                 const std::atomic<int> *) {
        std::atomic<bool> stop{!cancelAfter};
        const bool done = work(stop);
        stop = true;
        return done;
    });
    struct Case
    {
        const char *name;
        const char *file;
        Cancel cancel;
        velorinComposer::FileOutcome outcome;
    };
    const Case opens[] = {
        {"a file that reads, Cancel before its parse", "good.jnx", BeforeTheWork, velorinComposer::FileCancelled},
        {"a file that reads, Cancel after its parse", "good.jnx", AfterTheWork, velorinComposer::FileDone},
        {"a damaged file, Cancel before its parse", "damaged.jnx", BeforeTheWork, velorinComposer::FileCancelled},
        {"a damaged file, Cancel after its parse failed", "damaged.jnx", AfterTheWork, velorinComposer::FileFailed},
    };
    for (const auto &c : opens) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host.read(otherComposition()));
        cancelAfter = c.cancel == AfterTheWork;
        MessageCapture capture(256);
        EXPECT_EQ(host.openChecked(path(c.file)).outcome, c.outcome);
        EXPECT_EQ(rootNodes(host), c.outcome == velorinComposer::FileDone ? 3 : 1);
    }
    const Case saves[] = {
        {"a save, Cancel before its write", "own.jnx", BeforeTheWork, velorinComposer::FileCancelled},
        {"a save into a missing folder, Cancel after its write failed", "no/such/folder/own.jnx", AfterTheWork,
         velorinComposer::FileFailed},
        {"a save, Cancel after its write", "own.jnx", AfterTheWork, velorinComposer::FileDone},
    };
    for (const auto &c : saves) {
        SCOPED_TRACE(c.name);
        cancelAfter = c.cancel == AfterTheWork;
        MessageCapture capture(256);
        EXPECT_EQ(host.saveDocument(smallComposition(), path(c.file), jnxComposerWriter::Ascii).outcome, c.outcome);
        EXPECT_EQ(host.save(path(c.file)).outcome, c.outcome);
        if (c.outcome == velorinComposer::FileCancelled)
            EXPECT_EQ(velorinBytesOf(path(c.file)), ownBytes);
    }
}

// A document written without being loaded: the host keeps its composition
// and its file name; a document that does not read writes nothing.
TEST_F(Host, SaveDocumentWritesTheTextAndLeavesTheComposition)
{
    ASSERT_TRUE(host.read(otherComposition()));
    ASSERT_TRUE(host.save(path("own.jnx")));
    const QString own = text(host);
    for (jnxComposerWriter::Type type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        ASSERT_TRUE(host.saveDocument(smallComposition(), path("document.jnx"), type));
        EXPECT_EQ(text(host), own);
        velorinComposer reopened;
        ASSERT_TRUE(reopened.open(path("document.jnx")));
        EXPECT_EQ(rootNodes(reopened), 3);
    }
    {
        MessageCapture capture(256);
        EXPECT_FALSE(host.saveDocument("<!DOCTYPE jnx><jnx><node", path("damaged.jnx"), jnxComposerWriter::Ascii));
    }
    EXPECT_FALSE(QFile::exists(path("damaged.jnx")));
    // Save without a name still writes the host's own file.
    ASSERT_TRUE(host.save());
    velorinComposer reopened;
    ASSERT_TRUE(reopened.open(path("own.jnx")));
    EXPECT_EQ(text(reopened), own);
}

// A file node takes what a run of the host's own composition drew into the
// view it names (views noted before the run); what another document drew
// there, before the run or with no note, leaves it the content it holds.
TEST_F(Host, AFileNodeTakesWhatItsCompositionsOwnRunDrew)
{
    ASSERT_TRUE(canvasRegistered());
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("HostCanvas", "drawnView"));
    auto *canvas = static_cast<CanvasView *>(view.get());
    QString graphs = docLeaf(1, "graphs", "file", {"drawnView"});
    graphs.replace("</node>", "<content>its own</content></node>");
    ASSERT_TRUE(host.read(docWrap(graphs + docLeaf(2, "n", "integer", {"1"}))));
    auto *file = dynamic_cast<jnxComposerNodeFile *>(host.scene()->root()->nodes().first()->wrapee());
    ASSERT_TRUE(file);

    // Each draw comes before the views are noted (another document's), after
    // them (the run's: what it draws, the view shows by its end), or with
    // no note at all (a run that is no run of the composition's own).
    enum Drawn { BeforeNote, AfterNote, NoNote };
    const struct
    {
        const char *drawn;
        Drawn when;
        const char *held;
    } runs[] = {
        {"drawn by another document", BeforeNote, "its own"},
        {"drawn by its run", AfterNote, "drawn by its run"},
        {"drawn by another document again", NoNote, "drawn by its run"},
        {"drawn by another document before the run", BeforeNote, "drawn by its run"},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.drawn);
        if (run.when != AfterNote)
            canvas->draw(run.drawn);
        if (run.when != NoNote)
            host.noteViews();
        if (run.when == AfterNote)
            canvas->draw(run.drawn);
        ASSERT_TRUE(handledEnd(host, host.run()));
        EXPECT_EQ(file->content(), run.held);
        EXPECT_TRUE(text(host).contains(QStringLiteral("<content>%1</content>").arg(run.held)));
    }
}

// A plot view that shows another document's curve before the run and its
// own beside it after: the file node takes the run's curve alone, as its
// samples were drawn, and keeps it once the view drops it.
TEST_F(Host, AFileNodeTakesOnlyTheCurvesItsRunDrewBesideAnotherDocuments)
{
    // Registered by the first call, here or by the host's factory.
    velorinPlotView::registered();
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("velorinPlotView", "sharedPlot"));
    auto *plot = qobject_cast<velorinPlotView *>(view.get());
    ASSERT_TRUE(plot);
    velorinPlotCurve others("another document");
    others.setData(QVector<QPointF>{{0, 60}, {1, 61}, {2, 62}});
    velorinPlotCurve own("its run");
    own.setData(QVector<QPointF>{{0, 50}, {1, 48.5}});
    QString graphs = docLeaf(1, "graphs", "file", {"sharedPlot"});
    graphs.replace("</node>", "<content>1\n0 40\n</content></node>");
    ASSERT_TRUE(host.read(docWrap(graphs + docLeaf(2, "n", "integer", {"1"}))));
    auto *file = dynamic_cast<jnxComposerNodeFile *>(host.scene()->root()->nodes().first()->wrapee());
    ASSERT_TRUE(file);

    *plot << &others;
    host.noteViews();
    *plot << &own;
    ASSERT_EQ(plot->content(), "3\n0 60\n1 61\n2 62\n2\n0 50\n1 48.5\n");
    ASSERT_TRUE(handledEnd(host, host.run()));
    EXPECT_EQ(file->content(), "2\n0 50\n1 48.5\n");
    plot->clear();
    EXPECT_EQ(file->content(), "2\n0 50\n1 48.5\n");
    EXPECT_TRUE(text(host).contains("<content>2\n0 50\n1 48.5\n</content>")) << text(host).toStdString();
}

TEST_F(Host, InsertAddsAndKeepsTheFileName)
{
    ASSERT_TRUE(host.read(otherComposition()));
    ASSERT_TRUE(host.save(path("other.jnx")));
    ASSERT_TRUE(host.read(smallComposition()));
    ASSERT_TRUE(host.save(path("main.jnx")));
    ASSERT_TRUE(host.insert(path("other.jnx")));
    EXPECT_EQ(rootNodes(host), 4);
    ASSERT_TRUE(host.save());
    velorinComposer reopened;
    ASSERT_TRUE(reopened.open(path("main.jnx")));
    EXPECT_EQ(rootNodes(reopened), 4);
}

TEST_F(Host, StopEndsALongEvaluationAndASecondIsRefused)
{
    ASSERT_TRUE(host.read(endlessLoop()));
    std::vector<QThread *> stoppedOn;
    QObject::connect(&host, &velorinComposer::evaluationStopped,
                     [&stoppedOn] { stoppedOn.push_back(QThread::currentThread()); });

    QFuture<void> first = host.run();
    ASSERT_TRUE(starts(host, first));
    {
        MessageCapture capture(256);
        QFuture<void> second = host.run();
        EXPECT_TRUE(second.isFinished());
        EXPECT_FALSE(host.read(smallComposition()));
        EXPECT_FALSE(host.open(path("any.jnx")));
        EXPECT_FALSE(host.insert(path("any.jnx")));
        // The run's plot calls change the views a write reads.
        EXPECT_FALSE(host.save(path("saved.jnx")));
        EXPECT_FALSE(host.saveDocument(smallComposition(), path("document.jnx"), jnxComposerWriter::Ascii));
        EXPECT_TRUE(capture.messages().contains("Unable to run: an evaluation is running"))
            << capture.messages().join('|').toStdString();
        EXPECT_TRUE(capture.messages().contains("Unable to save: an evaluation is running"))
            << capture.messages().join('|').toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("saved.jnx")));
    EXPECT_FALSE(QFile::exists(path("document.jnx")));
    EXPECT_FALSE(first.isFinished());
    EXPECT_EQ(rootNodes(host), 1);

    host.stop();
    ASSERT_TRUE(finishes(first));
    QCoreApplication::processEvents();
    ASSERT_EQ(stoppedOn.size(), 1u);
    EXPECT_EQ(stoppedOn.front(), qApp->thread());

    // Once stopped, a new evaluation starts.
    QFuture<void> third = host.run();
    EXPECT_TRUE(starts(host, third));
    host.stop();
    EXPECT_TRUE(finishes(third));
}

TEST_F(Host, ClearAndDestructionStopTheEvaluationFirst)
{
    ASSERT_TRUE(host.read(endlessLoop()));
    QFuture<void> running = host.run();
    ASSERT_TRUE(starts(host, running));
    host.clear();
    EXPECT_TRUE(running.isFinished());
    EXPECT_EQ(rootNodes(host), 0);

    QFuture<void> orphan;
    {
        velorinComposer other;
        ASSERT_TRUE(other.read(endlessLoop()));
        orphan = other.run();
        ASSERT_TRUE(starts(other, orphan));
    }
    EXPECT_TRUE(orphan.isFinished());
}

TEST_F(Host, AStopBeforeThePooledThreadStartsEndsTheRun)
{
    ASSERT_TRUE(host.read(endlessLoop()));
    // The pool's one thread is taken until the stop has been asked for.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore released;
    QFuture<void> blocker = QtConcurrent::run([&released] { released.acquire(); });
    QFuture<void> run = host.run();
    host.stop();
    released.release();
    EXPECT_TRUE(finishes(run));
    EXPECT_TRUE(finishes(blocker));
    pool->setMaxThreadCount(threads);
    // Had the stop been lost, the endless loop would still run.
    if (!run.isFinished())
        host.stop();
}

} // namespace
