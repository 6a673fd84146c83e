#pragma once

#include <jnxComposerWriter.h>

#include <QFrame>
#include <QList>
#include <QStringList>

#include <functional>

class jnxAbstractView;
class jnxComposerSceneNode;
class jnxComposerSceneNodeComposite;
class velorinComposerTabPrivate;
class velorinCompositionRecord;
class velorinHJBTab;
class velorinPDFTab;
class velorinPortfolioTab;
class velorinSpotTab;

// The "Composer" page: builds the compositions that the analysis tabs
// request, runs them and saves and opens project and graphs-data files.
// The builders live in lib/gui/builders, one file per composition family.
class velorinComposerTab : public QFrame
{
    Q_OBJECT

public:
    enum CompositionType {
        DataOnlyComposition = 0,
        SimulateSpotComposition = 1,
        SpotDayNightComposition = 2,
        CalibrationComposition = 3,
        CalibrationDayNightComposition = 4,
        SpotGraphsDataComposition = 5,
        ControlPathComposition = 6,
        ControlPathGraphsDataComposition = 7,
        PDFComposition = 8,
        PDFGraphsDataComposition = 9,
        HJBComposition = 10,
        HJBIndifferencePriceComposition = 11,
        HJBIsolinesComposition = 12,
        HJBGraphsDataComposition = 13,
        GraphsComposition = 14
    };

    explicit velorinComposerTab(QWidget *parent = nullptr);
    ~velorinComposerTab() override;

    // The tabs are linked once by the tab container; they are not owned.
    void setSpotTab(velorinSpotTab *tab);
    void setPortfolioTab(velorinPortfolioTab *tab);
    void setPDFTab(velorinPDFTab *tab);
    void setHJBTab(velorinHJBTab *tab);

    // How an open or save of a file through this page ended.
    enum FileOutcome {
        FileDone = 0,
        // Nothing was read or written: the file could not be.
        FileFailed = 1,
        // Nothing was read or written: the user cancelled the parse or the write.
        FileCancelled = 2,
        // The tabs were cleaned for a project but hold it only in part: the
        // user stopped the run of its graphs, or a graph failed.
        FileIncomplete = 3,
        // Nothing was written: a field holds text that is no number, which
        // the user was shown.
        FileRefused = 4
    };
    // What an open or save gives: how it ended and, for an open that read
    // the file, the form it read (ascii or binary).
    struct FileResult
    {
        FileOutcome outcome = FileDone;
        jnxComposerWriter::Type type = jnxComposerWriter::Ascii;
        // The file was written, or read into the page or the tabs (in part
        // for FileIncomplete).
        explicit operator bool() const { return outcome == FileDone || outcome == FileIncomplete; }
    };

    // Runs the loaded composition of that kind; the label names the run.
    // Cancel, Escape and closing the progress dialog stop it. A cancelled or
    // failed run leaves the views it feeds empty, but a cancelled run of the
    // tabs leaves what its tab showed before it; a failed run of stored
    // graphs (project, graphs-data file) keeps the graphs it restored and its
    // message names those it could not. A run whose nodes only warned keeps
    // its result, and its end message names the warnings. True when the run
    // went to its end with no node failed. The steps of beforeRun do what
    // must precede the run once its dialog is up, the window blocked, each on
    // a turn of the event loop of its own; when one fails, nothing runs and
    // the composition stays as it is.
    bool runProcess(CompositionType type, const QString &name,
                    const QList<std::function<bool()>> &beforeRun = {});

    // Builds the composition of that kind from the tabs and writes it, under
    // a progress dialog whose Cancel stops the write while the window keeps
    // answering (see velorinRunProgressDialog::runAside); opening parses the
    // file so too. The page's composition stays as it is: the built one is
    // written without being loaded. Nothing is written when the built
    // composition does not read, while the page's composition runs, or when
    // the writer fails or is stopped.
    FileResult compositionSave(const QString &path, jnxComposerWriter::Type type, CompositionType kind);
    // Writes the loaded composition, which is then unchanged and the file's.
    // Refused, the user told why (FileRefused), when the page holds no
    // composition (an empty document would be written) or it runs.
    FileResult save(const QString &path, jnxComposerWriter::Type type);
    // Loads the file as the composition, then the file's. When the file does
    // not read, the page keeps its composition: the file is read aside first.
    FileResult open(const QString &path);
    // True, after telling the user, when the page's composition may not be
    // saved: the page holds none, or it runs. save() asks it first; a caller
    // asks it before asking for a file name.
    bool refuseSave();
    // What compositionOpen() takes for a project.
    enum ProjectCheck {
        // Any composition of no more plants than the portfolio tab holds.
        AnyComposition = 0,
        // Besides, a composition with the nodes of the reference period,
        // which every project holds, and no node a project never holds (a
        // process, a loop, a composite, a file writer): any other would
        // leave the tabs the earlier project's values beside none of its
        // own, and a save would write the project over it.
        ProjectsOnly = 1
    };
    // Loads a project, restores the tabs from it and redraws their plots.
    // FileFailed or FileCancelled when the file does not read, or the check
    // refuses it (or the isolines values it stores without the edges that
    // feed them cannot be fed), which is logged with the reason: all are
    // decided on a reading of the file aside, and leave the page, the tabs
    // and their plots as they were. Once the tabs are restored,
    // FileIncomplete tells that they hold the project in part (its graphs
    // stopped or failed).
    FileResult compositionOpen(const QString &path, ProjectCheck check = AnyComposition);
    // The file the page's composition was opened from or last saved to, and
    // the form a save without a new one writes, as the host keeps them; none
    // (an empty name, the composition "untitled") once the page holds
    // another composition. The composition's relative file names are taken
    // against its folder.
    QString fileName() const;
    jnxComposerWriter::Type fileType() const;
    // The file name without its folder, "untitled" without one: the page's
    // messages name the composition so.
    QString documentName() const;
    // The page holds a composition of at least one node.
    bool holdsComposition() const;
    // Loads a graphs-data file and runs it into the views of that kind.
    void compositionAddGraphs(const QString &path, CompositionType kind);

    // The host's composition changed since it was opened or saved: its
    // scene's flag, which setModified() sets too.
    bool isComposerModified() const;
    // Ends the typing in the node editor's field as leaving it does: what it
    // holds is written to its node (and the composition then changed).
    void finishEdits();
    // The page's composition runs (the Run button: no dialog, the window
    // answers meanwhile).
    bool isCompositionRunning() const;
    // Stops the page's composition and waits for its end, at most timeout
    // milliseconds (the window answers no input meanwhile, under the busy
    // cursor); true once it has ended.
    bool stopComposition(int timeout);
    // Why the text typed in the node editor, refused (shown red), is not the
    // composition's; empty when there is none.
    QString refusedEdit() const;
    // True, after telling the user, while the page's composition runs: its
    // run changes the views a save reads, and an open, a run of the tabs or
    // an import would replace what runs. what tells what was not done.
    bool refuseWhileComposing(const QString &what);
    // Asked before a run of the tabs or an import of graphs data replaces
    // the page's composition; false leaves it, and nothing runs.
    void setReplaceQuestion(const std::function<bool()> &mayReplace);
    // Whether a run of the tabs of that kind may start: refused while the
    // page's composition runs (the message names it), when the user keeps
    // it (setReplaceQuestion()), when the user does not let an HJB run write
    // the value-function file an opened project names, or when its
    // composition cannot be built (the reason told; a calibration's is built
    // as it starts, once its tab wrote the prices file it reads). Once admitted, the
    // composition is built and loaded and the run's files granted; what its
    // tab's views show is kept until the run has ended, which a cancel
    // shows again. A tab asks before it changes anything; the run's slot
    // asks no more.
    bool admitTabRun(CompositionType type);

    // The first top-level node of the loaded composition with that title, or null.
    jnxComposerSceneNode *getSceneNode(const QString &title) const;

    // Clears the record, builds the composition of that kind and loads it;
    // false when the host does not read it (its reason logged). Its file
    // nodes take their views' content.
    bool updateComposition(CompositionType type);
    // The document text of one scope of the record.
    QString createXmlData(const QString &scope) const;
    // The record of the last composition built.
    const velorinCompositionRecord &record() const;

    // Write the values of the loaded composition's data nodes into the tabs.
    void updateSpotTab();
    void updatePortfolioTab();
    void updatePDFTab();
    void updateHJBTab();

    // Builders. Top-level builders keep their own positions; the others take
    // the id and position counters by reference and leave them advanced.
    void addDataOnlyToComposition(unsigned int &id);
    void addReferencePeriodDataToComposition(unsigned int &id, int &x, int &y);
    void addReferencePeriodToComposition(unsigned int &id, int &x, int &y);
    void addSpotDataToComposition(unsigned int &id, int &x, int &y, QString suffix);
    void addSpotToComposition(unsigned int &id, int &x, int &y, QString suffix);
    void addSimulateSpotToComposition(unsigned int &id, QString suffix);
    void addSpotDayNightToComposition(unsigned int &id);
    void addSpotDayNightDataToComposition(unsigned int &id, int &x, int &y);
    void addSpotPlotToComposition(unsigned int &id, int &x, int &y);
    void addCalibrationToComposition(unsigned int &id);
    void addCalibrationDayNightToComposition(unsigned int &id);
    // The simple type's calibration with the hours of its prices.
    void addCalibrationSimpleToComposition(unsigned int &id);
    // The reader of the price hours file node "calibrationHourFile" into the calibration.
    void addCalibrationHoursToComposition(unsigned int &id);
    void addCalibrationDataToComposition(unsigned int &id, int &x, int &y);
    void addCalibrationDayNightDataToComposition(unsigned int &id, int &x, int &y);
    void addCalibrationPlotToComposition(unsigned int &id, int &x, int &y);
    void addPortfolioDataToComposition(unsigned int &id, int &x, int &y);
    void addPowerArrayDataToComposition(unsigned int &id, int &x, int &y);
    void addDataClassToComposition(unsigned int &id, int &x, int &y);
    void addControlPathDataToComposition(unsigned int &id, int &x, int &y);
    void addControlPathToComposition(unsigned int &id);
    void addPDFDataToComposition(unsigned int &id, int &x, int &y);
    void addPDFToComposition(unsigned int &id);
    void addGraphsDataToComposition(unsigned int &id, int &x, int &y, QList<const jnxAbstractView *> views);
    void addSpotGraphsDataToComposition(unsigned int &id, int &x, int &y);
    void addControlPathGraphsDataToComposition(unsigned int &id, int &x, int &y);
    void addPDFGraphsDataToComposition(unsigned int &id, int &x, int &y);
    void addHJBGraphsDataToComposition(unsigned int &id, int &x, int &y);
    void addHJBDataToComposition(unsigned int &id, int &x, int &y);
    void addHJBIsolinesDataToComposition(unsigned int &id, int &x, int &y);
    void addHJBToComposition(unsigned int &id);
    void addHJBDiscreteSchemeToComposition(unsigned int &id, int &x, int &y, const QStringList &indexNames,
                                           const QString &suffix, QString scope);
    void addHJBTimeDiscretisationToComposition(unsigned int &id, int &x, int &y, const QStringList &indexNames,
                                               const QString &title);
    void addHJBPolicyIterationToComposition(unsigned int &id, int &x, int &y, const QStringList &indexNames,
                                            const QString &title, QString scope);
    void addHJBIndifferencePriceToComposition(unsigned int &id);
    void addHJBIndifferencePricePlotToComposition(unsigned int &id, int &x, int &y, QString scope, QString loopTitle);
    void addHJBIsolinesToComposition(unsigned int &id);

signals:
    void updatePlotTitles();
    // A run of a composition starts (runProcess); a run its page refused
    // (a field check) never comes here.
    void runStarted();
    // The host's composition was replaced by one the page did not open or
    // save itself: built from the tabs, a project's or graphs-data file's,
    // part of a file that did not open, or emptied after a run of the tabs.
    // It has no file name then.
    void compositionReplaced();
    // The composition changed, or was saved or opened (isComposerModified()).
    void compositionModified();

public slots:
    void setModified(bool modified);
    void onSpotClicked();
    void onSpotDayNightClicked();
    void onCalibrationClicked();
    void onCalibrationDayNightClicked();
    void onControlPathClicked();
    void onPDFClicked();
    void onHJBClicked();
    void onHJBIndifferencePriceClicked();
    void onHJBIsolinesClicked();
    void switchToCompo();
    void switchToDstrb();

private slots:
    // Runs the loaded composition (the Run button). When its writer nodes
    // name files, the user is asked first, each file named by its absolute
    // path, and the run shows its progress; the files are put in place only
    // when it completes.
    void runComposition();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // A run of the tabs: the one admitTabRun() admitted, else admitted first.
    void runFromTabs(CompositionType type);
    // Whether an HJB run may write the value-function file its form names,
    // asked when it is the one an opened project named; the run is given it.
    bool grantValueFunctionFile(CompositionType type);
    // Builds and loads the composition of a run of the tabs; false, the
    // user told why and the files granted dropped, when it does not read.
    bool buildForRun(CompositionType type);
    // Builds the composition of that kind from the tabs into the record.
    void buildRecord(CompositionType type);
    // Loads the file as the composition once a reading of it aside reads
    // and refusal, when set, gives no reason to refuse it.
    FileResult openChecked(const QString &path,
                           const std::function<QString(const jnxComposerSceneNodeComposite *root)> &refusal);
    // Why the tabs may not take the composition under root as check says,
    // as a sentence; empty when they may.
    static QString refusalOf(const jnxComposerSceneNodeComposite *root, ProjectCheck check);
    // While the page's composition runs, the node editor is locked, saying
    // why: the run's thread reads the nodes' values.
    void lockEditorWhileRunning();
    // The page's composition is no file's any more: compositionReplaced().
    void replaced();

    velorinComposerTabPrivate *d;
};
