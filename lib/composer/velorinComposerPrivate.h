#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "velorinComposer.h"

#include <jnxComposerCompass.h>
#include <jnxComposerReader.h>
#include <jnxComposerWriter.h>

#include <memory>

class jnxAbstractView;
class jnxComposerEvaluator;
class jnxComposerNode;
class jnxComposerNodeFile;
class jnxComposerGraph;
class jnxComposerMachine;
class jnxComposerScene;
class jnxComposerStack;
class jnxComposerView;
class velorinComposerFactory;
class velorinRunFiles;

// State of a composer host: the framework objects it wires together, the
// current file name and the evaluation under way.
class velorinComposerPrivate : public QObject
{
    Q_OBJECT

public:
    velorinComposerPrivate();
    ~velorinComposerPrivate() override;

    // An evaluation started by the host runs.
    bool isRunning() const;
    // True, with a message, while an evaluation started by the host runs.
    bool refuseWhileRunning(const char *operation) const;
    // Starts that evaluator call (run, next or cont) on the thread pool as
    // evaluation; a stop() before the pooled thread starts holds.
    void startPooled(bool (jnxComposerEvaluator::*call)(bool));
    // Stops the evaluation under way, if any, and waits for its end.
    void stopAndWait();
    // Fetches the URL over HTTP or HTTPS into a new temporary file and gives
    // its absolute path; empty, with a message, when nothing usable came.
    QString download(const QUrl &url);
    // Deletes the kept curves nodes whose curves no plot draws any more.
    void releaseHiddenCurves();
    // Gives every writer node of the composition the files it may write
    // (null: none).
    void handRunFiles(const std::shared_ptr<const velorinRunFiles> &files);
    // Each noted file node whose view was drawn into since it was noted
    // takes what was drawn there since; the notes go.
    void takeRedrawnViews();
    // A reader of the host's factory, scene, graph and aside.
    void setUp(jnxComposerReader &reader) const;
    // A reader of the host's factory and aside into scene and graph, a
    // composition of the caller's read aside of the host's: its file nodes
    // take no view's content (nothing of it runs) and, written, write what
    // their views show.
    void setUpAside(jnxComposerReader &reader, jnxComposerScene &scene, jnxComposerGraph &graph) const;
    // The composition read aside into scene and graph moves over, the
    // host's cleared first; it is not modified.
    void takeComposition(jnxComposerScene &scene, jnxComposerGraph &graph);
    // Writes scene to file where long writes run (aside), with the progress
    // of the write; a write stopped there is cancelled, leaving the file as
    // it was.
    velorinComposer::FileResult write(jnxComposerScene *scene, const QString &file, jnxComposerWriter::Type type);

    // Parentless at first; whoever places it in a layout owns it then.
    QPointer<jnxComposerCompass> compass;
    jnxComposerEvaluator *evaluator = nullptr;
    jnxComposerGraph *graph = nullptr;
    jnxComposerMachine *machine = nullptr;
    jnxComposerScene *scene = nullptr;
    jnxComposerStack *stack = nullptr;
    jnxComposerView *view = nullptr;
    velorinComposerFactory *factory = nullptr;
    QString fileName;
    jnxComposerWriter::Type fileType = jnxComposerWriter::Ascii;
    // Where long reads and writes of files run, when set.
    jnxComposerReader::Aside aside;
    // The view each file node names and its draw count when noteViews() was
    // called; emptied when the composition goes.
    struct NotedView
    {
        QPointer<jnxAbstractView> view;
        quint64 drawCount = 0;
    };
    QHash<jnxComposerNodeFile *, NotedView> notedViews;
    // Curves nodes taken over from cleared compositions while their curves are drawn.
    QList<jnxComposerNode *> keptCurves;
    // The last evaluation started on the thread pool (run, next or cont).
    QFuture<void> evaluation;
    // The files the next run() may write, from allowWrites() to endWrites().
    std::shared_ptr<velorinRunFiles> runFiles;
    // Milliseconds a download may take.
    int downloadTimeLimit = 30000;
};
