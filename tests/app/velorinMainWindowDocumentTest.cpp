// What Open, Save and "Save changes?" act on, page by page, as a user meets
// them with the keys: the project of the analysis pages, or the composition
// the Composer page holds, each under its own file and named in the title.
// No save writes an empty composition, nor one document over the other's
// file, nor a project the tabs hold only in part.
#include "velorinComposerTab.h"
#include "velorinFileBytes.h"
#include "velorinMainWindowTitleBar.h"
#include "velorinWindowTestSuite.h"

#include <jnxComposerNodeLeafView.h>
#include <jnxComposerWriter.h>
#include <jnxRecentFilesMenu.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>

namespace {

QString example()
{
    return QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq");
}

// Clicks Cancel in the progress dialog with that label while its run is
// under way: as a view node of the run first hands work to the window
// thread, which the run then waits for.
class RunCanceller : public QObject
{
public:
    explicit RunCanceller(const QString &label) : label(label)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~RunCanceller() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool cancelled = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (cancelled || event->type() != QEvent::MetaCall || !dynamic_cast<jnxComposerNodeLeafView *>(watched))
            return false;
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        auto *button = dialog && dialog->isVisible() && dialog->labelText() == label
            ? dialog->findChild<QPushButton *>()
            : nullptr;
        if (button) {
            cancelled = true;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        return false;
    }

private:
    QString label;
};

// Clicks Cancel in the progress dialog labelled cancelled as the progress
// dialog labelled shown shows (the same one by default), before the window
// turns to any other event.
class CancelAsShown : public QObject
{
public:
    explicit CancelAsShown(const QString &shown, const QString &cancelled = QString())
        : shown(shown), cancelledLabel(cancelled.isEmpty() ? shown : cancelled)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CancelAsShown() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool cancelled = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        if (cancelled || event->type() != QEvent::Show || !dialog || dialog->labelText() != shown)
            return false;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *target = qobject_cast<QProgressDialog *>(widget);
            auto *button = target && target->isVisible() && target->labelText() == cancelledLabel
                ? target->findChild<QPushButton *>()
                : nullptr;
            if (button) {
                cancelled = true;
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
        }
        return false;
    }

private:
    QString shown;
    QString cancelledLabel;
};

class MainWindowDocument : public velorinWindowTestSuite
{
protected:
    void SetUp() override
    {
        velorinWindowTestSuite::SetUp();
        if (HasFatalFailure())
            return;
        composer = window->findChild<velorinComposerTab *>();
        ASSERT_TRUE(composer);
    }

    QString title() const { return window->findChild<velorinMainWindowTitleBar *>()->title(); }

    // The keys pressed on the active window; the message boxes they showed
    // (answered with answer) and the file dialogs (closed).
    DialogAnswerer *press(const QKeySequence &keys, QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        // Without a window manager the window system may give no focus.
        QApplication::setActiveWindow(window.get());
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        answerer.reset(new DialogAnswerer(QStringList(), answer));
        QTest::keySequence(window.get(), keys);
        QCoreApplication::processEvents();
        return answerer.get();
    }

    // A copy of the example project in the test's folder.
    QString copyOfExample(const QString &name)
    {
        const QString file = directory.filePath(name);
        EXPECT_TRUE(velorinWriteBytes(file, velorinBytesOf(example())));
        return file;
    }

    // The example project starting on 15 March 2025 instead of 1 January,
    // as march.vmq in the test's folder; its bytes in march.
    QString marchProject(QByteArray &march)
    {
        march = velorinBytesOf(example());
        EXPECT_TRUE(march.contains("<value>Wed Jan 1 2025</value>"));
        march.replace("<value>Wed Jan 1 2025</value>", "<value>Sat Mar 15 2025</value>");
        const QString file = directory.filePath("march.vmq");
        EXPECT_TRUE(velorinWriteBytes(file, march));
        return file;
    }

    velorinComposerTab *composer = nullptr;
    std::unique_ptr<DialogAnswerer> answerer;
};

// Opened from an analysis page, the project is not the Composer page's: its
// Save says the page holds nothing and writes nothing; Quit's "Save changes?"
// saves the project of the tabs whole, whatever page is current.
TEST_F(MainWindowDocument, TheComposerPageNeverSavesAnEmptyCompositionOverTheProject)
{
    const QString project = copyOfExample("saved.vmq");
    const QByteArray before = velorinBytesOf(project);
    ASSERT_EQ(openProject(project), QStringList());
    EXPECT_EQ(title(), "saved");
    const unsigned int plants = portfolio->numberOfPowerPlants();
    ASSERT_GT(plants, 0u);

    choosePage(composer);
    EXPECT_EQ(title(), "untitled (composition)");
    DialogAnswerer *shown = press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(shown->messages(), QStringList("The Composer page holds no composition: nothing was saved."));
    EXPECT_TRUE(shown->fileDialogs.isEmpty());
    EXPECT_TRUE(velorinBytesOf(project) == before) << "the project file was written";

    editField();
    choosePage(composer);
    // Quit ends the program's event loop: it is run for that, as main runs it.
    shown = nullptr;
    QTimer::singleShot(0, [&] { shown = press(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Save); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(velorinWaitDeadlineMs);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "Quit did not end the program";
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->messages(), QStringList("Save changes to saved.vmq?"));
    EXPECT_TRUE(shown->fileDialogs.isEmpty());
    EXPECT_GT(velorinBytesOf(project).size(), before.size() / 2);

    // The file holds the project whole: its plants and the field typed.
    openWindow();
    ASSERT_EQ(openProject(project), QStringList());
    EXPECT_EQ(portfolio->numberOfPowerPlants(), plants);
    auto *bins = qobject_cast<QLineEdit *>(formField(pdf, "Parameters", "Number of bins"));
    ASSERT_TRUE(bins);
    EXPECT_EQ(bins->text(), "37");
}

// A file opened on the Composer page is that page's composition: the title
// names it there, the analysis pages keep their project, its title and its
// file, and neither Save writes one document over the other's file.
TEST_F(MainWindowDocument, ACompositionOpenedOnTheComposerPageIsNamedAsSuchAndTakesNoProjectsPlace)
{
    const QString project = copyOfExample("january.vmq");
    QByteArray march;
    const QString composition = marchProject(march);
    ASSERT_FALSE(HasFailure());

    ASSERT_EQ(openProject(project), QStringList());
    const QString start = spot->startDate();
    choosePage(composer);
    ASSERT_EQ(openProject(composition), QStringList());
    EXPECT_EQ(title(), "march (composition)");
    EXPECT_TRUE(composer->holdsComposition());
    EXPECT_EQ(spot->startDate(), start) << "the tabs took the composition";
    EXPECT_EQ(window->findChild<jnxRecentFilesMenu *>()->recentFiles().value(0), project);

    // The analysis pages save their project to its own file.
    choosePage(spot);
    EXPECT_EQ(title(), "january");
    editField();
    DialogAnswerer *shown = press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(shown->messages(), QStringList());
    EXPECT_TRUE(shown->fileDialogs.isEmpty());
    EXPECT_TRUE(velorinBytesOf(composition) == march) << "the project of the tabs was written over the composition";
    EXPECT_TRUE(velorinBytesOf(project).contains("<value>Wed Jan 1 2025</value>"));
    EXPECT_TRUE(velorinBytesOf(project).contains("<value>37</value>"));

    // That save needed nothing of the Composer page: the page still holds
    // the composition of its file, and its Save writes it there.
    choosePage(composer);
    EXPECT_EQ(title(), "march (composition)");
    shown = press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(shown->messages(), QStringList());
    EXPECT_TRUE(shown->fileDialogs.isEmpty());
    EXPECT_TRUE(velorinBytesOf(composition).contains("<value>Sat Mar 15 2025</value>"));
    EXPECT_FALSE(velorinBytesOf(composition).contains("<value>37</value>"));
    choosePage(pdf);
    EXPECT_EQ(title(), "january");
}

// The open of a project is cancelled during its Graphs run. The window
// keeps no project file, and Ctrl+S asks for one instead of writing the
// project the tabs hold in part over either file.
TEST_F(MainWindowDocument, ACancelledOpenLeavesNoProjectASaveCouldWriteOver)
{
    const QString first = copyOfExample("first.vmq");
    ASSERT_EQ(openProject(first), QStringList());
    const QString cancelled = copyOfExample("cancelled.vmq");
    const QByteArray cancelledBytes = velorinBytesOf(cancelled);
    const QByteArray firstBefore = velorinBytesOf(first);

    {
        RunCanceller canceller("Graphs simulation in progress...");
        EXPECT_EQ(openProject(cancelled), QStringList("The run was cancelled. Its plots were cleared."));
        EXPECT_TRUE(canceller.cancelled);
    }
    // The tabs hold what no file holds: the title marks it changed.
    EXPECT_EQ(title(), "untitled*");
    EXPECT_EQ(window->findChild<jnxRecentFilesMenu *>()->recentFiles().value(0), first);

    DialogAnswerer *shown = press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(shown->messages(), QStringList());
    EXPECT_EQ(shown->fileDialogs.size(), 1) << "Save wrote without asking for a file";
    EXPECT_TRUE(velorinBytesOf(cancelled) == cancelledBytes);
    EXPECT_TRUE(velorinBytesOf(first) == firstBefore);

    // The tabs hold what no file holds: leaving them asks first.
    shown = press(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Cancel);
    EXPECT_EQ(shown->messages(), QStringList("Save changes to untitled?"));
}

// The file chosen in the Open dialog (Ctrl+O) is opened once the dialog has
// left the screen: the message of an open that failed shows over the window
// alone.
TEST_F(MainWindowDocument, TheOpenDialogHasLeftTheScreenWhenTheOpenSpeaks)
{
    // For each message box shown, whether a file dialog was still shown.
    class BoxWatcher : public QObject
    {
    public:
        QList<bool> fileDialogShown;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched)) {
                bool shown = false;
                for (QWidget *widget : QApplication::topLevelWidgets())
                    shown = shown || (qobject_cast<QFileDialog *>(widget) && widget->isVisible());
                fileDialogShown << shown;
            }
            return false;
        }
    } watcher;
    QCoreApplication::instance()->installEventFilter(&watcher);
    const QString missing = directory.filePath("missing.vmq");
    QApplication::setActiveWindow(window.get());
    answerer.reset(new DialogAnswerer({missing}));
    QTest::keySequence(window.get(), QKeySequence::Open);
    QElapsedTimer waited;
    waited.start();
    while (answerer->messageBoxes.isEmpty() && waited.elapsed() < velorinWaitDeadlineMs)
        QTest::qWait(10);
    QCoreApplication::instance()->removeEventFilter(&watcher);
    ASSERT_EQ(answerer->fileDialogs.size(), 1);
    ASSERT_EQ(answerer->messages(), QStringList(QStringLiteral("Unable to open the project %1.").arg(missing)));
    EXPECT_EQ(watcher.fileDialogShown, QList<bool>{false});
}

// An open cancelled as its Graphs dialog shows, before the run starts: the
// tabs hold the opened project, without graphs, and the composition is gone;
// the window keeps no project file, as for a cancel during the run.
TEST_F(MainWindowDocument, AnOpenCancelledBeforeItsGraphsRunLeavesTheTabsTheProjectWithoutGraphs)
{
    QByteArray march;
    const QString marchFile = marchProject(march);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(openProject(marchFile), QStringList());
    const QString marchStart = spot->startDate();
    ASSERT_EQ(openProject(copyOfExample("january.vmq")), QStringList());
    ASSERT_NE(spot->startDate(), marchStart);

    {
        CancelAsShown canceller("Graphs simulation in progress...");
        EXPECT_EQ(openProject(marchFile), QStringList("The run was cancelled. Its plots were cleared."));
        EXPECT_TRUE(canceller.cancelled);
    }
    EXPECT_EQ(spot->startDate(), marchStart) << "the tabs were not restored";
    EXPECT_FALSE(composer->holdsComposition());
    EXPECT_EQ(title(), "untitled*");
    DialogAnswerer *shown = press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(shown->messages(), QStringList());
    EXPECT_EQ(shown->fileDialogs.size(), 1) << "Save wrote without asking for a file";
    EXPECT_TRUE(velorinBytesOf(marchFile) == march);
}

// The composition of an open's Graphs run is freed with the run's dialog
// still up, the window blocked; a Cancel then finds nothing left to stop:
// the open keeps its graphs and the window its project file.
TEST_F(MainWindowDocument, ACancelAfterTheGraphsRunEndedLeavesTheOpenWhole)
{
    const QString project = copyOfExample("whole.vmq");
    {
        CancelAsShown canceller("Update...", "Graphs simulation in progress...");
        EXPECT_EQ(openProject(project), QStringList());
        EXPECT_TRUE(canceller.cancelled);
    }
    EXPECT_EQ(title(), "whole");
    EXPECT_EQ(window->findChild<jnxRecentFilesMenu *>()->recentFiles().value(0), project);
}

// A refused calibration marks the earlier fit as a failed one does; opening
// a project takes the mark away; while it shows, the form keeps its width.
// Save writes a project in the form it was opened in, as its read found
// it: a text project that another editor left with UTF-8 beyond ASCII stays
// text, a binary one stays binary.
TEST_F(MainWindowDocument, SaveKeepsTheFormTheProjectWasOpenedIn)
{
    QByteArray edited = velorinBytesOf(example());
    ASSERT_TRUE(edited.startsWith("<!DOCTYPE jnx><jnx>"));
    edited.replace("<jnx>", "<jnx><!-- caf\xc3\xa9 -->");
    const QString text = directory.filePath("edited.vmq");
    ASSERT_TRUE(velorinWriteBytes(text, edited));
    const QString binary = directory.filePath("binary.vmq");
    ASSERT_EQ(openProject(copyOfExample("source.vmq")), QStringList());
    ASSERT_TRUE(saveProjectAs(binary, "Binary project (*.vmq)"));

    for (const QString &file : {text, binary}) {
        SCOPED_TRACE(file.toStdString());
        openWindow();
        ASSERT_EQ(openProject(file), QStringList());
        DialogAnswerer saved;
        ASSERT_TRUE(window->saveProject());
        EXPECT_EQ(saved.messages(), QStringList());
        EXPECT_EQ(velorinBytesOf(file).startsWith(jnxComposerWriter::binaryMagic()), file == binary);
    }
    EXPECT_TRUE(velorinBytesOf(text).startsWith("<!DOCTYPE jnx>"));
}

TEST_F(MainWindowDocument, TheEarlierCalibrationMarkGoesOnOpenAndLeavesTheFormItsWidth)
{
    window->resize(1200, 750);
    QCoreApplication::processEvents();
    const auto parameterBoxes = [this] {
        QList<QGroupBox *> boxes;
        for (QGroupBox *box : spot->findChildren<QGroupBox *>())
            if (box->title().startsWith("Spot parameters") && !box->isHidden())
                boxes << box;
        return boxes;
    };
    const auto titles = [&] {
        QStringList list;
        for (QGroupBox *box : parameterBoxes())
            list << box->title();
        return list;
    };
    choosePage(spot);
    spot->setCalibrationState(0);
    ASSERT_EQ(parameterBoxes().size(), 1);
    auto *form = qobject_cast<QScrollArea *>(parameterBoxes().first()->parentWidget());
    for (QWidget *w = parameterBoxes().first(); w && !form; w = w->parentWidget())
        form = qobject_cast<QScrollArea *>(w);
    ASSERT_TRUE(form);
    QTest::qWait(20);
    const int formWidth = form->width();
    const int boxWidth = parameterBoxes().first()->width();

    // No Epex file chosen: refused before the run, which leaves the title.
    EXPECT_EQ(click(spot, "Calibration", "Simulate"), QStringList("An Epex spot file must be choosen."));
    EXPECT_EQ(titles(), QStringList("Spot parameters"));
    // Prices that do not vary: the run fails.
    choosePage(spot);
    setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 31), QTime(23, 0)));
    spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath("tests/calibration/repro/const_all.csv"));
    const QStringList failed = click(spot, "Calibration", "Simulate");
    ASSERT_EQ(failed.size(), 1) << failed.join('|').toStdString();
    EXPECT_TRUE(failed.first().contains("do not vary")) << failed.first().toStdString();
    EXPECT_EQ(titles(), QStringList("Spot parameters (of an earlier calibration: the last one failed or was stopped)"));
    QTest::qWait(20);
    EXPECT_EQ(form->width(), formWidth);
    EXPECT_EQ(parameterBoxes().first()->width(), boxWidth);
    saveScreenshot("earlierCalibrationMark");

    {
        // The run that failed changed the project.
        DialogAnswerer answerer({}, QMessageBox::Discard);
        window->openProject(example());
        ASSERT_EQ(answerer.messages(), QStringList("Save changes to untitled?"));
    }
    for (const QString &title : titles())
        EXPECT_FALSE(title.contains("earlier calibration")) << title.toStdString();
}

} // namespace
