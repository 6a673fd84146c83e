#pragma once

#include <jnxComposerReader.h>
#include <jnxComposerWriter.h>

#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class jnxComposerCompass;
class jnxComposerEvaluator;
class jnxComposerGraph;
class jnxComposerMachine;
class jnxComposerScene;
class jnxComposerSceneNodeComposite;
class jnxComposerStack;
class jnxComposerView;
class velorinComposerFactory;
class velorinComposerPrivate;
class velorinRunTarget;

// The composer host: creates and wires the framework's composer objects with
// the program's node factory, reads, opens, inserts and saves compositions,
// and evaluates them on a pooled worker thread. While an evaluation runs,
// reading, opening, inserting, saving and starting another evaluation are
// refused; clear() and the destructor stop it and wait for its end.
//
// No evaluation writes a file unless it was given that file: allowWrites()
// gives the next run() the files it may write, endWrites() puts them in
// place or keeps the earlier ones. Without it (an opened document, step,
// next, cont) the writer nodes write nothing.
class velorinComposer : public QWidget
{
    Q_OBJECT

public:
    explicit velorinComposer(QWidget *parent = nullptr);
    ~velorinComposer() override;

    jnxComposerEvaluator *evaluator() const;
    jnxComposerMachine *machine() const;
    velorinComposerFactory *factory() const;
    jnxComposerGraph *graph() const;
    jnxComposerScene *scene() const;
    jnxComposerStack *stack() const;
    jnxComposerView *view() const;
    jnxComposerCompass *compass() const;

    // Replaces the composition by the document text; true on success and
    // for an empty text, which changes nothing. File nodes take the content
    // of their views.
    bool read(const QString &xml);
    // Where opening, inserting and saving a file do their long part (see
    // jnxComposerReader::Aside): the parse of the file, the whole write.
    // A save stopped there fails, leaving the file as it was.
    void setAside(const jnxComposerReader::Aside &aside);
    // How openChecked(), save() or saveDocument() ended. FileCancelled only
    // when it ended on the aside's stop flag, nothing changed; any other
    // failure is FileFailed, also when the flag was set too late to be heeded.
    enum FileOutcome { FileDone, FileCancelled, FileFailed };
    struct FileResult
    {
        FileOutcome outcome = FileDone;
        explicit operator bool() const { return outcome == FileDone; }
    };
    // Empties the composition, stopping an evaluation under way first.
    void clear();
    // An evaluation started by the host (run, next or cont) is under way.
    bool isRunning() const;
    // Names to every remote node under composite its own composite, whose
    // document it builds when asked for it (see jnxComposerNodeRemote).
    void updateRemotes(jnxComposerSceneNodeComposite *composite);

    // The folder relative file names of the composition are taken against:
    // the opened document's, else the working folder.
    QString documentFolder() const;
    // The files the file-writing nodes of the composition name through a
    // data node, each name resolved now (velorinRunTarget): the question
    // about them and the grant go by this one resolution. A name a run would
    // compute is not known here, and no file of that name is written.
    QList<velorinRunTarget> filesToWrite() const;
    // Gives the next run() these files to write, each into a temporary file
    // beside it; false, with the file and the reason in error, when one is
    // refused (see velorinRunFiles::grant; then nothing is given).
    bool allowWrites(const QList<velorinRunTarget> &files, QString *error = nullptr);
    // Ends what allowWrites() gave: a completed run's files are put in place
    // whole, otherwise every earlier file stays as it was. Gives where the
    // files given land, those put in place, and the reason for each whole
    // file refused at the end (velorinRunFiles::commit).
    void endWrites(bool completed, QStringList *given = nullptr, QStringList *replaced = nullptr,
                   QMap<QString, QString> *refused = nullptr);

    // Opens the file as open() does, reading it first into a composition of
    // its own, through the aside, and asking check about it (null: that it
    // reads): only a file that reads and that check accepts replaces the
    // host's composition, by the one read, the file read once. False, the
    // host's composition, file name and views as they were, when the file
    // does not read (check not asked), when check refuses it and while an
    // evaluation runs. Unlike open(), a file node stored without content
    // takes none from the view it names.
    FileResult openChecked(const QString &file,
                           const std::function<bool(const jnxComposerSceneNodeComposite *root)> &check = nullptr);
    // Notes the draw counts of the views that the composition's file nodes
    // name, before a run of the composition's own: when that run has ended,
    // each file node whose view was drawn into meanwhile takes what the run
    // drew there in place of its own content (no formatting: the text is
    // made when asked for). What another document drew into a view of that
    // name, before or after, is never taken.
    void noteViews();

signals:
    void modified(bool modified);
    void evaluationStopped();

public slots:
    // Downloads the composition and opens it; the composition then has no
    // file name, and the downloaded file is removed.
    bool open(const QUrl &url);
    // Each returns the reader's or writer's result; an empty name changes
    // nothing and succeeds (save falls back to the current file name). A
    // file open() refuses (it does not read, or another took its name while
    // it was read) leaves the composition and its file name as they were.
    bool open(const QString &file);
    // The file the composition is, and the form a save without a new one
    // writes: as the last successful open() read it or save() wrote it, or as
    // setFile() made it, always absolute (jnxWriteTarget::absolute()); none
    // (an empty name) for a composition of no file.
    QString fileName() const;
    jnxComposerWriter::Type fileType() const;
    // The composition is the file's (none: an empty name), of that form, as
    // open() and save() make it: a save without a name writes it, and
    // relative names are taken against its folder (documentFolder()).
    void setFile(const QString &file, jnxComposerWriter::Type type);
    FileResult save(const QString &file = QString(), jnxComposerWriter::Type type = jnxComposerWriter::Ascii);
    // Writes the composition of the document text to the file as save()
    // does, without loading it: the host's composition and file name stay as
    // they are. File nodes take no content from their views: the writer
    // writes the views' content. FileFailed, writing nothing, when the text
    // does not read.
    FileResult saveDocument(const QString &xml, const QString &file, jnxComposerWriter::Type type);
    bool insert(const QString &file);
    // Starts a whole evaluation on the thread pool; the future of a refused
    // start is already finished.
    QFuture<void> run();
    // The toolbar's evaluations of the composition; each notes the views
    // first (noteViews()).
    void step();
    void cont();
    void next();
    // Stops the evaluation and asks every view node to stop (see
    // jnxComposerNode::requestStop).
    void stop();

private:
    velorinComposerPrivate *d;
};
