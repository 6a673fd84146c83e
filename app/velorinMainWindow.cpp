#include "velorinMainWindow.h"

#include "jnxComposerWriter.h"
#include "jnxFile.h"
#include "jnxFirstError.h"
#include "jnxQuote.h"
#include "jnxRecentFilesMenu.h"
#include "jnxSettingsWriter.h"
#include "jnxWriteTarget.h"
#include "velorinComposerTab.h"
#include "velorinCompositionDocument.h"
#include "velorinMainWindowBottomBar.h"
#include "velorinMainWindowLeftBar.h"
#include "velorinMainWindowRightBar.h"
#include "velorinMainWindowTitleBar.h"
#include "velorinProjectDocument.h"
#include "velorinTab.h"
#include "velorinWindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {
const char *const projectFilter = "velorin project (*.vmq)";
const char *const asciiProjectFilter = "Ascii project (*.vmq)";
const char *const binaryProjectFilter = "Binary project (*.vmq)";
// Keeps the window's style sheet off the file dialogs.
const char *const plainStyleSheet = "background-color: none ; color: none; background: none;";
// The size of the window on a first start, before any size is stored.
const QSize defaultSize(1200, 750);
// A dragged window's top never goes above this ordinate.
const int dragTopLimit = 22;

// How long Quit waits for a stopped composition to end before telling the
// user, in seconds.
const int stopBound = 5;

// Why the project could not be saved to name, as a sentence without the
// name, which the message names already.
QString saveFailure(const QString &name, const QString &reason)
{
    const QString prefix = QStringLiteral("Unable to write file %1: ").arg(name);
    QString text = reason.startsWith(prefix) ? reason.mid(prefix.size()) : reason;
    if (text.isEmpty())
        return velorinMainWindow::tr("The file could not be written.");
    text[0] = text.at(0).toUpper();
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}
}

class velorinMainWindowPrivate
{
public:
    enum class SaveOutcome {
        Saved,
        // The file could not be written; the user was told why.
        Failed,
        // Nothing was written and nothing more need be said: the user closed
        // the file dialog without a choice, cancelled the write or kept the
        // other document's file, or was told that the page holds nothing to
        // save or a field no number.
        Declined
    };
    // What a page's Open and Save act on: the project of the four analysis
    // tabs (every page but "Composer"), or the composition the "Composer"
    // page holds. Each has its own file; the title names the current page's.
    enum class Document { Project, Composition };

    // The user changed the document since it was opened or saved: a value
    // of the analysis pages' forms, a draw into their views, or the
    // composition in the node editor (what is typed there counts once asked).
    bool isChanged(Document document);
    // The same without asking the node editor for what is typed there: the
    // title's mark.
    bool isKnownChanged(Document document) const;
    // The document's file name without its folder, "untitled" without one.
    QString documentName(Document document) const;
    // True when the document may be dropped: nothing changed since it was
    // opened or saved, or the user saved it or chose to discard it. The
    // question names the document, and its Save writes that document,
    // whatever page is current. A save that fails asks the question again.
    // A discarded document stays changed until another has replaced it.
    bool mayDrop(Document document);
    // Before the window goes: a running composition stopped, then both
    // documents may be dropped, the current page's asked about first. Once
    // agreed, the work is settled and the close that follows a quit asks
    // nothing more.
    bool mayClose();
    // Before an Open on the current page: the documents it replaces may be
    // dropped. A project opened from an analysis page replaces the project
    // and, through the run of its graphs, the Composer page's composition.
    bool mayOpen();
    // What became of the Composer page's composition before a quit.
    enum class StopOutcome {
        Stopped,    // it does not run, or it stopped once asked to
        Declined,   // the user keeps the window
        NotStopped, // it goes on, the user quitting anyway
    };
    // Asks the user to stop the Composer page's running composition, and
    // stops it. A stop that has not come within stopBound is told: the user
    // waits as long again, goes back to the window, or quits anyway, at once
    // (see quitNow()) once the documents' questions are answered.
    StopOutcome mayStopComposition();
    // The choice of the user told that the stopped composition has not
    // ended: Stopped to wait for it again (chosen by itself once it has
    // ended), Declined to go back to the window, NotStopped to quit anyway.
    StopOutcome waitsForStop();
    // Ends the program at once, its settings written: the run's thread holds
    // the composition and runs the plug-ins' code, which the window's end and
    // the program's would free under it, and it may never end.
    [[noreturn]] void quitNow();
    // The document the current page's Open and Save act on.
    Document pageDocument() const;
    // The object that holds the document: its file, form and changed state,
    // its open and save.
    velorinDocument *object(Document document) const;
    // Opens the file as the current page's document without asking. A
    // project becomes the window's (title, recent files) only when the tabs
    // hold it whole; one the tabs hold in part (its graphs stopped or failed)
    // has no file and is changed (velorinProjectDocument). A composition is
    // the "Composer" page's alone, which keeps its file.
    void open(const QString &name);
    // Tells, without blocking, why the document could not be opened.
    void reportOpenFailure(Document document, const QString &name, const QString &reason);
    // The document of the file, opened or saved, is the file's (its object
    // keeps file, form and changed state): named in the title; a project's
    // file is also first of the recent files.
    void becomeCurrent(Document document, const QString &name);
    // Shows the name of the current page's document in the title; while a
    // file is being opened as that document, the name of that file.
    void showTitle();
    // The document's file, as its object keeps it.
    QString documentFile(Document document) const;
    // True, after telling the user, when the document may not be saved now:
    // the Composer page's composition runs, or the page holds none.
    bool refuseSave(Document document);
    // Saves the document under its file name, asking for one when there is none.
    SaveOutcome saveCurrent(Document document);
    // Asks for a file name and form (ascii or binary) and saves the document.
    SaveOutcome saveAs(Document document);
    // Writes the document; on success the file becomes its (see
    // becomeCurrent), otherwise the user is told why, unless the user
    // cancelled the write, and nothing changes.
    SaveOutcome save(Document document, const QString &name, jnxComposerWriter::Type type);
    // True when the other document's file is the file name: the project and
    // the composition are then one file.
    bool isOtherDocumentsFile(Document document, const QString &name) const;
    // True when the document may be written to the file name: it is not the
    // other document's file, or the user agreed to write over the other
    // document there, asked with both named as one file.
    bool mayWriteOver(Document document, const QString &name);

    velorinTab *tab = nullptr;
    velorinMainWindowTitleBar *titleBar = nullptr;
    velorinMainWindowLeftBar *leftBar = nullptr;
    velorinMainWindowBottomBar *bottomBar = nullptr;
    velorinMainWindowRightBar *rightBar = nullptr;
    QMenu *menu = nullptr;
    QAction *openAction = nullptr;
    QAction *saveAction = nullptr;
    QAction *saveAsAction = nullptr;
    QAction *quitAction = nullptr;
    jnxRecentFilesMenu *recentFilesMenu = nullptr;
    velorinComposerTab *composerTab = nullptr;
    // The file being opened and the document it is opened as: what the
    // title names while the open runs (the document is emptied meanwhile).
    QString opening;
    Document openingDocument = Document::Project;
    QPoint dragPosition;
    velorinMainWindow *q = nullptr;
};

bool velorinMainWindowPrivate::isChanged(Document document)
{
    object(document)->finishEdits();
    return isKnownChanged(document);
}

bool velorinMainWindowPrivate::isKnownChanged(Document document) const
{
    return object(document)->isChanged();
}

QString velorinMainWindowPrivate::documentName(Document document) const
{
    return object(document)->name();
}

QString velorinMainWindowPrivate::documentFile(Document document) const
{
    return object(document)->fileName();
}

bool velorinMainWindowPrivate::mayDrop(Document document)
{
    const bool changed = isChanged(document);
    // Text the node editor refused is no part of the composition: it goes with the question.
    const QString refused = document == Document::Composition ? composerTab->refusedEdit() : QString();
    if (!changed && !refused.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, "Velorin",
                        velorinMainWindow::tr("Discard the text typed in the node editor for the composition %1?")
                            .arg(documentName(document)),
                        QMessageBox::Discard | QMessageBox::Cancel, q);
        box.setInformativeText(refused);
        box.setDefaultButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Discard;
    }
    if (!changed)
        return true;
    const QString question = document == Document::Composition
        ? velorinMainWindow::tr("Save changes to the composition %1?")
        : velorinMainWindow::tr("Save changes to %1?");
    // After a failed save the question offers to save elsewhere.
    bool failed = false;
    for (;;) {
        QMessageBox box(QMessageBox::Warning, "Velorin", question.arg(documentName(document)),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, q);
        if (!refused.isEmpty())
            box.setInformativeText(refused + QLatin1Char(' ') + velorinMainWindow::tr("It is not kept."));
        QPushButton *saveAsButton =
            failed ? box.addButton(velorinMainWindow::tr("Save As..."), QMessageBox::AcceptRole) : nullptr;
        if (saveAsButton)
            box.setDefaultButton(saveAsButton);
        else
            box.setDefaultButton(QMessageBox::Save);
        box.exec();
        const bool elsewhere = saveAsButton && box.clickedButton() == saveAsButton;
        switch (elsewhere ? QMessageBox::Save : box.standardButton(box.clickedButton())) {
        case QMessageBox::Save:
            switch (elsewhere ? saveAs(document) : saveCurrent(document)) {
            case SaveOutcome::Saved:
                return true;
            case SaveOutcome::Failed:
                failed = true;
                continue;
            case SaveOutcome::Declined:
                return false;
            }
            return false;
        case QMessageBox::Discard:
            return true;
        default:
            return false;
        }
    }
}

bool velorinMainWindowPrivate::mayClose()
{
    const StopOutcome stop = mayStopComposition();
    if (stop == StopOutcome::Declined)
        return false;
    const Document first = pageDocument();
    const Document second = first == Document::Project ? Document::Composition : Document::Project;
    if (!mayDrop(first) || !mayDrop(second))
        return false;
    if (stop == StopOutcome::NotStopped)
        quitNow();
    object(Document::Project)->settle();
    object(Document::Composition)->settle();
    return true;
}

bool velorinMainWindowPrivate::mayOpen()
{
    if (composerTab->refuseWhileComposing(velorinMainWindow::tr("nothing was opened")))
        return false;
    if (pageDocument() == Document::Composition)
        return mayDrop(Document::Composition);
    return mayDrop(Document::Project) && mayDrop(Document::Composition);
}

velorinMainWindowPrivate::StopOutcome velorinMainWindowPrivate::mayStopComposition()
{
    if (!composerTab->isCompositionRunning())
        return StopOutcome::Stopped;
    QMessageBox box(QMessageBox::Question, "Velorin",
                    velorinMainWindow::tr("The composition %1 is running on the Composer page. Stop it and quit?")
                        .arg(documentName(Document::Composition)),
                    QMessageBox::Ok | QMessageBox::Cancel, q);
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return StopOutcome::Declined;
    while (!composerTab->stopComposition(stopBound * 1000)) {
        const StopOutcome chosen = waitsForStop();
        if (chosen != StopOutcome::Stopped)
            return chosen;
    }
    return StopOutcome::Stopped;
}

velorinMainWindowPrivate::StopOutcome velorinMainWindowPrivate::waitsForStop()
{
    QStringList lost;
    if (isChanged(Document::Composition))
        lost << velorinMainWindow::tr("the composition %1").arg(documentName(Document::Composition));
    if (isChanged(Document::Project))
        lost << documentName(Document::Project);
    QMessageBox box(QMessageBox::Warning, "Velorin",
                    velorinMainWindow::tr("The composition %1 has not stopped within %2 seconds: a node of it does "
                                          "not heed the stop.")
                        .arg(documentName(Document::Composition))
                        .arg(stopBound),
                    QMessageBox::NoButton, q);
    QString consequences = velorinMainWindow::tr("Wait for its end, go back to the window, where it goes on until it "
                                                 "ends, or quit anyway: its run is cut short, and the files it writes "
                                                 "keep their earlier content.");
    if (!lost.isEmpty())
        consequences += QLatin1Char(' ')
            + velorinMainWindow::tr("Quitting anyway asks first about the changes to %1, which cannot be saved "
                                    "while it runs.")
                  .arg(lost.join(velorinMainWindow::tr(" and ")));
    box.setInformativeText(consequences);
    QPushButton *wait = box.addButton(velorinMainWindow::tr("Wait"), QMessageBox::AcceptRole);
    QPushButton *back = box.addButton(velorinMainWindow::tr("Back to the window"), QMessageBox::RejectRole);
    QPushButton *quit = box.addButton(velorinMainWindow::tr("Quit anyway"), QMessageBox::DestructiveRole);
    box.setDefaultButton(wait);
    box.setEscapeButton(back);
    QTimer ended;
    QObject::connect(&ended, &QTimer::timeout, &box, [this, wait] {
        if (!composerTab->isCompositionRunning())
            wait->click();
    });
    ended.start(50);
    box.exec();
    if (box.clickedButton() == quit)
        return StopOutcome::NotStopped;
    return box.clickedButton() == back ? StopOutcome::Declined : StopOutcome::Stopped;
}

void velorinMainWindowPrivate::quitNow()
{
    q->writeSettings();
    jnxSettingsWriter::flush();
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

velorinMainWindowPrivate::Document velorinMainWindowPrivate::pageDocument() const
{
    return tab->isComposerPageCurrent() ? Document::Composition : Document::Project;
}

velorinDocument *velorinMainWindowPrivate::object(Document document) const
{
    if (document == Document::Composition)
        return tab->composition();
    return tab->project();
}

void velorinMainWindowPrivate::open(const QString &name)
{
    const Document document = pageDocument();
    velorinComposerTab::FileResult opened;
    QString reason;
    opening = name;
    openingDocument = document;
    showTitle();
    {
        const jnxFirstError listener;
        opened = object(document)->open(name);
        reason = listener.message();
    }
    opening.clear();
    showTitle();
    const velorinComposerTab::FileOutcome outcome = opened.outcome;
    if (!opened) {
        if (outcome != velorinComposerTab::FileCancelled)
            reportOpenFailure(document, name,
                              QFileInfo::exists(name) ? reason : velorinMainWindow::tr("The file does not exist."));
        return;
    }
    if (outcome == velorinComposerTab::FileDone)
        becomeCurrent(document, name);
}

void velorinMainWindowPrivate::becomeCurrent(Document document, const QString &name)
{
    if (document == Document::Project)
        recentFilesMenu->addRecentFile(name);
    showTitle();
}

void velorinMainWindowPrivate::showTitle()
{
    const Document document = pageDocument();
    const bool composition = document == Document::Composition;
    if (!opening.isEmpty() && openingDocument == document)
        titleBar->setDocumentTitle(opening, composition, false);
    else
        titleBar->setDocumentTitle(documentFile(document), composition, isKnownChanged(document));
}

bool velorinMainWindowPrivate::refuseSave(Document document)
{
    return document == Document::Composition ? composerTab->refuseSave()
                                             : composerTab->refuseWhileComposing(velorinMainWindow::tr("nothing was saved"));
}

void velorinMainWindowPrivate::reportOpenFailure(Document document, const QString &name, const QString &reason)
{
    const QString text = document == Document::Composition ? velorinMainWindow::tr("Unable to open the composition %1.")
                                                           : velorinMainWindow::tr("Unable to open the project %1.");
    auto *box = new QMessageBox(QMessageBox::Warning, "Velorin", text.arg(jnxBounded(name)), QMessageBox::Ok, q);
    box->setInformativeText(reason.isEmpty() ? velorinMainWindow::tr("The file could not be read.")
                                              : jnxMessage(reason));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

velorinMainWindowPrivate::SaveOutcome velorinMainWindowPrivate::saveCurrent(Document document)
{
    // saveAs() and save() refuse an empty composition.
    const QString name = documentFile(document);
    if (name.isEmpty())
        return saveAs(document);
    return save(document, name, object(document)->fileType());
}

velorinMainWindowPrivate::SaveOutcome velorinMainWindowPrivate::saveAs(Document document)
{
    if (refuseSave(document))
        return SaveOutcome::Declined;
    const QString caption = document == Document::Composition
        ? velorinMainWindow::tr("Save the composition %1 as ...").arg(documentName(document))
        : velorinMainWindow::tr("Save project as ...");
    QFileDialog dialog(q, caption, QDir::homePath(), projectFilter);
    dialog.setStyleSheet(plainStyleSheet);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({asciiProjectFilter, binaryProjectFilter});
    dialog.setDirectory(QDir::currentPath());
    dialog.setDefaultSuffix("vmq");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return SaveOutcome::Declined;
    const jnxComposerWriter::Type type =
        dialog.selectedNameFilter() == asciiProjectFilter ? jnxComposerWriter::Ascii : jnxComposerWriter::Binary;
    // The name as chosen, its "replace?" answered: the save and later ones go by it.
    jnxWriteTarget::choose(dialog.selectedFiles().first());
    return save(document, dialog.selectedFiles().first(), type);
}

bool velorinMainWindowPrivate::isOtherDocumentsFile(Document document, const QString &name) const
{
    const QString other = documentFile(document == Document::Project ? Document::Composition : Document::Project);
    if (other.isEmpty() || name.isEmpty())
        return false;
    const auto path = [](const QString &file) {
        const QFileInfo info(file);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    };
    return path(other) == path(name);
}

bool velorinMainWindowPrivate::mayWriteOver(Document document, const QString &name)
{
    if (!isOtherDocumentsFile(document, name))
        return true;
    const bool project = document == Document::Project;
    QMessageBox box(QMessageBox::Warning, "Velorin",
                    velorinMainWindow::tr("The project of the analysis pages and the composition of the Composer "
                                          "page are one file, %1.")
                        .arg(QFileInfo(name).fileName()),
                    QMessageBox::Save | QMessageBox::Cancel, q);
    box.setInformativeText(project ? velorinMainWindow::tr("Saving the project writes over the composition there. "
                                                           "Save the project to it?")
                                   : velorinMainWindow::tr("Saving the composition writes over the project there. "
                                                           "Save the composition to it?"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

velorinMainWindowPrivate::SaveOutcome velorinMainWindowPrivate::save(Document document, const QString &name,
                                                                     jnxComposerWriter::Type type)
{
    if (refuseSave(document) || !mayWriteOver(document, name))
        return SaveOutcome::Declined;
    velorinComposerTab::FileResult saved;
    QString reason;
    {
        const jnxFirstError listener;
        saved = object(document)->save(name, type);
        reason = listener.message();
    }
    const velorinComposerTab::FileOutcome outcome = saved.outcome;
    if (!saved && (outcome == velorinComposerTab::FileCancelled || outcome == velorinComposerTab::FileRefused))
        return SaveOutcome::Declined;
    if (!saved) {
        const QString text = document == Document::Composition
            ? velorinMainWindow::tr("Unable to save the composition to %1.")
            : velorinMainWindow::tr("Unable to save the project to %1.");
        QMessageBox box(QMessageBox::Warning, "Velorin", text.arg(jnxBounded(name)), QMessageBox::Ok, q);
        box.setInformativeText(jnxMessage(saveFailure(name, reason)));
        box.exec();
        return SaveOutcome::Failed;
    }
    becomeCurrent(document, name);
    return SaveOutcome::Saved;
}

velorinMainWindow::velorinMainWindow(QWidget *parent) : QMainWindow(parent), d(new velorinMainWindowPrivate)
{
    d->q = this;

    QFont font;
    font.setFamily(font.defaultFamily());
    QApplication::setFont(font);

    auto *menuBar = new QMenuBar;
    menuBar->setFixedHeight(25);

    d->openAction = new QAction(tr("Open"), this);
    d->openAction->setShortcut(QKeySequence::Open);
    d->saveAction = new QAction(tr("Save"), this);
    d->saveAction->setShortcut(QKeySequence::Save);
    d->saveAsAction = new QAction(tr("Save As..."), this);
    // The platform's Save As keys are empty without a desktop theme.
    d->saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    d->quitAction = new QAction(tr("Quit"), this);
    d->quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    d->recentFilesMenu = new jnxRecentFilesMenu(tr("Open recent..."), this);

    d->menu = menuBar->addMenu(tr("File"));
    d->menu->addAction(d->openAction);
    d->menu->addMenu(d->recentFilesMenu);
    d->menu->addAction(d->saveAction);
    d->menu->addAction(d->saveAsAction);
    d->menu->addSeparator();
    d->menu->addAction(d->quitAction);
    auto *aboutAction = new QAction(tr("About Velorin"), this);
    d->menu = menuBar->addMenu(tr("Help"));
    d->menu->addAction(aboutAction);

    d->tab = new velorinTab(this);
    d->titleBar = new velorinMainWindowTitleBar;
    d->bottomBar = new velorinMainWindowBottomBar;
    d->rightBar = new velorinMainWindowRightBar;
    d->leftBar = new velorinMainWindowLeftBar;

    auto *innerColumn = new QVBoxLayout;
    innerColumn->addWidget(menuBar);
    innerColumn->addWidget(d->tab);
    auto *middleRow = new QHBoxLayout;
    middleRow->addWidget(d->leftBar);
    middleRow->addLayout(innerColumn);
    middleRow->addWidget(d->rightBar);
    auto *outerColumn = new QVBoxLayout;
    outerColumn->addWidget(d->titleBar);
    outerColumn->addLayout(middleRow);
    outerColumn->addWidget(d->bottomBar);
    for (QBoxLayout *layout : std::initializer_list<QBoxLayout *>{innerColumn, middleRow, outerColumn}) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    auto *central = new QWidget(this);
    central->setLayout(outerColumn);

    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
    connect(d->openAction, &QAction::triggered, this, qOverload<>(&velorinMainWindow::openProject));
    connect(d->recentFilesMenu, &jnxRecentFilesMenu::recentFileTriggered, this,
            qOverload<const QString &>(&velorinMainWindow::openProject));
    connect(d->saveAction, &QAction::triggered, this, &velorinMainWindow::saveProject);
    connect(d->saveAsAction, &QAction::triggered, this, qOverload<>(&velorinMainWindow::saveProjectAs));
    connect(d->quitAction, &QAction::triggered, this, &velorinMainWindow::quit);
    connect(aboutAction, &QAction::triggered, this, &velorinMainWindow::about);
    connect(d->titleBar, &velorinMainWindowTitleBar::switchMinimizedScreen, this,
            &velorinMainWindow::switchMinimizedNormalScreen);
    connect(d->titleBar, &velorinMainWindowTitleBar::switchMaximizedScreen, this,
            &velorinMainWindow::switchMaximizedNormalScreen);
    connect(d->titleBar, &velorinMainWindowTitleBar::quitMainWindow, this, &velorinMainWindow::quit);
    connect(d->bottomBar, &velorinMainWindowBottomBar::switchFullScreen, this,
            &velorinMainWindow::switchFullNormalScreen);
    connect(d->leftBar, &velorinMainWindowLeftBar::openProject, this, qOverload<>(&velorinMainWindow::openProject));
    connect(d->leftBar, &velorinMainWindowLeftBar::saveProject, this, &velorinMainWindow::saveProject);

    setStyleSheet(jnxReadFile(":velorin/velorinApple.qss"));

    setCentralWidget(central);
    setUnifiedTitleAndToolBarOnMac(true);
    setWindowIcon(QIcon(":/velorin/icons/velorin.ico"));
    setWindowTitle("Velorin");

    d->composerTab = d->tab->findChild<velorinComposerTab *>();
    // The title follows both documents' files and changes: an edit, a run's
    // end (the Composer page's may have drawn into the analysis pages' views).
    for (velorinDocument *document : std::initializer_list<velorinDocument *>{d->tab->project(), d->tab->composition()})
        connect(document, &velorinDocument::stateChanged, this, [this] { d->showTitle(); });
    d->composerTab->setReplaceQuestion(
        [this] { return d->mayDrop(velorinMainWindowPrivate::Document::Composition); });
    connect(d->tab, &velorinTab::currentPageChanged, this, [this] { d->showTitle(); });

    readSettings();
}

velorinMainWindow::~velorinMainWindow()
{
    // The pages go after this: what they say while they go reaches neither
    // the title nor a question of the window.
    d->tab->disconnect(this);
    d->tab->project()->disconnect(this);
    d->tab->composition()->disconnect(this);
    d->composerTab->setReplaceQuestion({});
    delete d;
}

void velorinMainWindow::readSettings()
{
    QSettings settings("ostrel", "Velorin");
    settings.beginGroup("velorinMainWindow");
    const QPoint position = settings.value("pos", QPoint(200, 200)).toPoint();
    const QSize size = settings.value("size", defaultSize).toSize();
    const bool fullScreen = settings.value("fullScreen", false).toBool();
    // The position is that of the window's inside, frame excluded: what a
    // window manager's frame adds is then never counted twice. A stored
    // place off the screen, or a screen smaller than the window, is met by
    // a window inside the screen.
    velorinWindowPlacement::place(this, QRect(position, size));
    settings.endGroup();

    if (fullScreen) {
        // Leaving full screen later gives two thirds of the stored size.
        resize(size.width() * 2 / 3, size.height() * 2 / 3);
        d->bottomBar->setIconFullScreen();
        switchFullNormalScreen();
    }
    emit readGeneralSettings();
}

void velorinMainWindow::writeSettings()
{
    QSettings settings("ostrel", "Velorin");
    settings.beginGroup("velorinMainWindow");
    settings.setValue("pos", geometry().topLeft());
    settings.setValue("size", size());
    settings.setValue("fullScreen", isFullScreen());
    settings.endGroup();
    emit writeGeneralSettings();
}

void velorinMainWindow::openProject()
{
    if (!d->mayOpen())
        return;
    const QString caption = d->pageDocument() == velorinMainWindowPrivate::Document::Composition
        ? tr("Open a composition")
        : tr("Open project");
    auto *dialog = new QFileDialog(this, caption, QDir::homePath(), projectFilter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setStyleSheet(plainStyleSheet);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(QDir::currentPath());
    // Asked already: the choice is opened without a second question, once
    // the dialog has left the screen (the open's progress and messages do
    // not show over it).
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &name) {
        QMetaObject::invokeMethod(this, [this, name] { d->open(name); }, Qt::QueuedConnection);
    });
    dialog->open();
}

void velorinMainWindow::openProject(const QString &fileName)
{
    // A recent file replaces the work as the dialog's choice does.
    if (!d->mayOpen())
        return;
    d->open(fileName);
}

bool velorinMainWindow::saveProject()
{
    return d->saveCurrent(d->pageDocument()) == velorinMainWindowPrivate::SaveOutcome::Saved;
}

bool velorinMainWindow::saveProjectAs()
{
    return d->saveAs(d->pageDocument()) == velorinMainWindowPrivate::SaveOutcome::Saved;
}

void velorinMainWindow::saveProjectAs(const QString &fileName)
{
    jnxWriteTarget::choose(fileName);
    const velorinMainWindowPrivate::Document document = d->pageDocument();
    d->save(document, fileName, d->object(document)->fileType());
}

void velorinMainWindow::quit()
{
    if (!d->mayClose())
        return;
    writeSettings();
    QCoreApplication::quit();
}

void velorinMainWindow::about()
{
    QMessageBox box(this);
    box.setWindowTitle(tr("About Velorin"));
    box.setIconPixmap(QPixmap(":/velorin/icons/velorin.png")
                          .scaled(275, 275, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    box.setTextFormat(Qt::RichText);
    box.setText(tr("<h3>Velorin %1</h3>"
                   "<p>Quantitative analysis of an electricity producer under a CO2-emission regulation: "
                   "spot-price models and their calibration, producer portfolios, Monte-Carlo distributions, "
                   "Hamilton-Jacobi-Bellman value functions and indifference prices.</p>"
                   "<p>ostrel</p>")
                    .arg(QCoreApplication::applicationVersion()));
    box.exec();
}

void velorinMainWindow::switchFullNormalScreen()
{
    if (isFullScreen()) {
        showNormal();
        return;
    }
    if (isMaximized()) {
        showNormal();
        d->titleBar->setIconMaximize();
    }
    showFullScreen();
}

void velorinMainWindow::switchMinimizedNormalScreen()
{
    if (isMinimized())
        showNormal();
    else
        showMinimized();
}

void velorinMainWindow::switchMaximizedNormalScreen()
{
    if (isMaximized()) {
        showNormal();
        return;
    }
    if (isFullScreen()) {
        showNormal();
        d->bottomBar->setIconFullScreen();
    }
    showMaximized();
}

void velorinMainWindow::closeEvent(QCloseEvent *event)
{
    if (!d->mayClose()) {
        event->ignore();
        return;
    }
    writeSettings();
    event->accept();
}

void velorinMainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    d->dragPosition = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void velorinMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        d->dragPosition = QPoint();
}

void velorinMainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (d->dragPosition.isNull())
        return;
    QPoint target = event->globalPos() - d->dragPosition;
    if (target.y() <= dragTopLimit)
        target.setY(dragTopLimit);
    move(target);
    event->accept();
}
