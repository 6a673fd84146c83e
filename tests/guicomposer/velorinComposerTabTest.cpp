// The "Composer" page as a user meets it: its tool bar, its two perspectives
// by button and shortcut, the notifications, the lookup of loaded nodes by
// title, and compositions run under the progress dialog (label, Cancel, the
// host emptied afterwards, one message naming a node's failure).
#include "guiToolkitTestSupport.h"
#include "guicomposerTestSupport.h"
#include "guimarketTestSupport.h"
#include "jnxComposerTestDocuments.h"
#include "velorinWaitUntil.h"

#include "velorinComposer.h"
#include "velorinComposerTab.h"
#include "velorinRunProgressDialog.h"

#include <jnxComposerCompass.h>
#include <jnxComposerEvaluator.h>
#include <jnxComposerFactoryView.h>
#include <jnxComposerNode.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNode.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeEditor.h>
#include <jnxDistributor.h>
#include <jnxLogView.h>
#include <jnxLogger.h>
#include <jnxNotificationDisplay.h>
#include <jnxPluginManager.h>
#include <jnxSpacer.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <functional>
#include <memory>

namespace {

QString notification(const velorinComposerTab &tab)
{
    return tab.findChild<jnxNotificationDisplay *>()->text();
}

// Two framework values: a composition that runs at once and fails nowhere.
QString smallComposition()
{
    return docLeaf(1, "count", "integer", {"3"}) + docLeaf(2, "rate", "real", {"0.25"}, "120", "40");
}

class ComposerTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tab = std::make_unique<velorinComposerTab>();
        tab->resize(1100, 700);
        ASSERT_TRUE(showActive(tab.get()));
        host = composerHost(*tab);
        ASSERT_NE(host, nullptr);
    }

    QString path(const QString &name) const { return directory.filePath(name); }

    // Writes the document and loads it into the host through the tab.
    void load(const QString &content, const QString &name = "composition.jnx")
    {
        ASSERT_TRUE(writeDocument(path(name), content));
        ASSERT_TRUE(tab->open(path(name)));
    }

    QPushButton *segment(const char *objectName) const { return tab->findChild<QPushButton *>(objectName); }

    QTemporaryDir directory;
    std::unique_ptr<velorinComposerTab> tab;
    velorinComposer *host = nullptr;
};

} // namespace

TEST_F(ComposerTabTest, ToolBarHoldsTheRunActionsThenNotificationAndPerspectiveButtons)
{
    auto *bar = tab->findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));

    struct Expected {
        const char *text;
        QKeySequence shortcut;
    };
    const Expected actions[] = {
        {"Run", QKeySequence("Ctrl+Shift+R")}, {"Step", QKeySequence("Ctrl+Shift+N")},
        {"Cont", QKeySequence("Ctrl+Shift+C")}, {"Next", QKeySequence("Ctrl+Shift+T")},
        {"Stop", QKeySequence("Ctrl+Shift+.")},
    };
    const QList<QAction *> items = bar->actions();
    ASSERT_EQ(items.size(), 9);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(actions[i].text);
        EXPECT_EQ(items[i]->text(), actions[i].text);
        EXPECT_EQ(items[i]->shortcut(), actions[i].shortcut);
        EXPECT_FALSE(items[i]->icon().pixmap(32, 32).isNull());
    }
    EXPECT_EQ(items[2]->icon().pixmap(32, 32).toImage(), items[3]->icon().pixmap(32, 32).toImage());
    EXPECT_NE(qobject_cast<jnxSpacer *>(bar->widgetForAction(items[5])), nullptr);
    EXPECT_NE(qobject_cast<jnxNotificationDisplay *>(bar->widgetForAction(items[6])), nullptr);
    EXPECT_NE(qobject_cast<jnxSpacer *>(bar->widgetForAction(items[7])), nullptr);
    QWidget *segments = bar->widgetForAction(items[8]);
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(segments->objectName(), "mainWindowSegmentedButtons");

    for (const char *name : {"mainWindowSegmentedButtonLeft", "mainWindowSegmentedButtonMiddle"}) {
        QPushButton *button = segment(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->parentWidget(), segments);
        // 75 wide inside the style sheet's border.
        EXPECT_EQ(button->height(), 25);
        EXPECT_GE(button->width(), 75);
        EXPECT_TRUE(button->isCheckable());
    }
    EXPECT_EQ(segment("mainWindowSegmentedButtonLeft")->text(), "Composition");
    EXPECT_EQ(segment("mainWindowSegmentedButtonMiddle")->text(), "Distribution");

    // The style sheet of the page comes from the library's resources.
    EXPECT_TRUE(tab->styleSheet().contains("QPushButton#mainWindowSegmentedButtonLeft"));
    EXPECT_TRUE(tab->styleSheet().contains("#FCFCFC"));
}

TEST_F(ComposerTabTest, PerspectivesByButtonAndShortcut)
{
    QPushButton *composition = segment("mainWindowSegmentedButtonLeft");
    QPushButton *distribution = segment("mainWindowSegmentedButtonMiddle");
    auto *library = tab->findChild<jnxComposerFactoryView *>();
    auto *editor = tab->findChild<jnxComposerSceneNodeEditor *>();
    auto *distributor = tab->findChild<jnxDistributor *>();
    jnxComposerCompass *compass = host->compass();
    auto *log = tab->findChild<jnxLogView *>();

    // The composition perspective: library, editor and overview; no distributor.
    auto expectComposition = [&](bool composing) {
        EXPECT_EQ(composition->isChecked(), composing);
        EXPECT_EQ(distribution->isChecked(), !composing);
        EXPECT_EQ(library->isVisible(), composing);
        EXPECT_EQ(editor->isVisible(), composing);
        EXPECT_EQ(compass->isVisible(), composing);
        EXPECT_EQ(distributor->isVisible(), !composing);
        EXPECT_TRUE(host->isVisible());
        EXPECT_TRUE(log->isVisible());
    };
    {
        SCOPED_TRACE("fresh");
        expectComposition(true);
    }

    QTest::mouseClick(distribution, Qt::LeftButton);
    EXPECT_EQ(notification(*tab), "Distribution workspace");
    {
        SCOPED_TRACE("Distribution pressed");
        expectComposition(false);
    }

    QTest::keyClick(tab.get(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(notification(*tab), "Composition workspace");
    {
        SCOPED_TRACE("Ctrl+Alt+1");
        expectComposition(true);
    }

    QTest::keyClick(tab.get(), Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(notification(*tab), "Distribution workspace");
    {
        SCOPED_TRACE("Ctrl+Alt+2");
        expectComposition(false);
    }

    QTest::mouseClick(composition, Qt::LeftButton);
    {
        SCOPED_TRACE("Composition pressed");
        expectComposition(true);
    }

    // The checked button pressed again repeats its notification, nothing else.
    jnxNotify("something else", 0);
    ASSERT_EQ(notification(*tab), "something else");
    QTest::mouseClick(composition, Qt::LeftButton);
    EXPECT_EQ(notification(*tab), "Composition workspace");
    {
        SCOPED_TRACE("Composition pressed again");
        expectComposition(true);
    }
}

TEST(ComposerTabPlugins, NotificationCountsTheLoadedPlugins)
{
    {
        velorinComposerTab tab;
        EXPECT_EQ(notification(tab), "Discovered 0 plugins");
    }

    // Three solver plug-ins in a directory of their own.
    QTemporaryDir directory;
    for (const char *name : {"libvelorinSparseSystemSolverJacobiPlugin.so",
                             "libvelorinSparseSystemSolverGaussSeidelPlugin.so",
                             "libvelorinSparseSystemSolverSparskitCGPlugin.so"})
        ASSERT_TRUE(QFile::copy(QDir(VELORIN_PLUGIN_DIR).filePath(name), directory.filePath(name))) << name;
    jnxPluginManager::instance()->setPath(directory.path());
    jnxPluginManager::instance()->initialize();
    ASSERT_EQ(jnxPluginManager::instance()->plugins().size(), 3);
    {
        velorinComposerTab tab;
        EXPECT_EQ(notification(tab), "Discovered 3 plugins");
    }
    jnxPluginManager::instance()->uninitialize();
}

TEST_F(ComposerTabTest, SceneNodeIsFoundByExactTitleAtTheTopLevelOnly)
{
    EXPECT_EQ(tab->getSceneNode("calibration"), nullptr);

    // The loop comes first and holds a node of the same title.
    const QString loop = docWhile(5, "loop", {}, {}, {}, docLeaf(8, "never", "integer", {"0"}) + docEdge(8, 0, 4, 0, "output", "output"),
                                  docLeaf(9, "calibration", "real", {"1"}));
    load(loop + docLeaf(10, "calibration", "string", {"top"}, "0", "700"));

    jnxComposerSceneNode *node = tab->getSceneNode("calibration");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), host->scene()->root());
    EXPECT_EQ(node->wrapee()->type(), "string");
    EXPECT_EQ(tab->getSceneNode("Calibration"), nullptr);
    EXPECT_EQ(tab->getSceneNode("calibration "), nullptr);
    EXPECT_EQ(tab->getSceneNode("never"), nullptr);
}

TEST_F(ComposerTabTest, PlotTitlesFollowEachStoppedEvaluation)
{
    QSignalSpy titles(tab.get(), &velorinComposerTab::updatePlotTitles);
    load(smallComposition());

    // The tool bar's Run drives the host: one evaluation, one update.
    auto *bar = tab->findChild<QToolBar *>();
    QTest::mouseClick(bar->widgetForAction(bar->actions().at(0)), Qt::LeftButton);
    ASSERT_TRUE(velorinWaitUntil([&] { return titles.count() >= 1; }));
    QTest::qWait(50);
    EXPECT_EQ(titles.count(), 1);
    EXPECT_NE(tab->getSceneNode("count"), nullptr); // the tool bar leaves the composition loaded

    emit host->evaluationStopped();
    emit host->evaluationStopped();
    EXPECT_EQ(titles.count(), 3);
}

TEST_F(ComposerTabTest, ModifiedFlagFollowsTheHostScene)
{
    EXPECT_FALSE(tab->isComposerModified());
    host->scene()->setModified(true);
    EXPECT_TRUE(tab->isComposerModified());
    host->scene()->setModified(false);
    EXPECT_FALSE(tab->isComposerModified());
}

TEST_F(ComposerTabTest, MouseEventsOnTheBareFrameStopThere)
{
    // A parent that counts the mouse events reaching it.
    class Parent : public QWidget
    {
    public:
        int events = 0;

    protected:
        void mousePressEvent(QMouseEvent *) override { ++events; }
        void mouseReleaseEvent(QMouseEvent *) override { ++events; }
        void mouseMoveEvent(QMouseEvent *) override { ++events; }
    };
    Parent parent;
    auto *layout = new QVBoxLayout(&parent);
    auto *plain = new QFrame;
    plain->setMinimumHeight(30);
    layout->addWidget(plain);
    velorinComposerTab *child = new velorinComposerTab;
    layout->addWidget(child);
    parent.resize(900, 700);
    ASSERT_TRUE(showActive(&parent));

    QTest::mouseClick(plain, Qt::LeftButton);
    ASSERT_EQ(parent.events, 2); // a plain frame passes them on

    QTest::mousePress(child, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(child, QPoint(20, 20));
    QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(parent.events, 2);
}

TEST_F(ComposerTabTest, RunShowsTheLabelOfItsNameAndEmptiesTheHost)
{
    struct Case {
        QString name;
        QString label;
    };
    const Case cases[] = {
        {"PDF", "PDF simulation in progress..."},
        {"HJB", "HJB simulation in progress..."},
        {"Spot day/night", "Spot day/night simulation in progress..."},
        {"", "Update..."},
        {QString(), "Update..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        load(smallComposition());
        ASSERT_NE(tab->getSceneNode("count"), nullptr);
        ProgressDialogRecorder dialogs;
        DialogAnswerer answerer;
        tab->runProcess(velorinComposerTab::HJBIndifferencePriceComposition, c.name);
        ASSERT_FALSE(dialogs.labels.isEmpty());
        EXPECT_EQ(dialogs.labels.first(), c.label);
        EXPECT_EQ(tab->getSceneNode("count"), nullptr);
        EXPECT_TRUE(host->scene()->root()->nodes().isEmpty());
        EXPECT_TRUE(answerer.messageBoxes.isEmpty()) << answerer.messages().join('|').toStdString();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(ComposerTabTest, CancelStopsARunThatWouldNotEnd)
{
    load(endlessLoop());
    ProgressDialogRecorder dialogs(100);
    tab->runProcess(velorinComposerTab::DataOnlyComposition, "HJB");
    ASSERT_FALSE(dialogs.labels.isEmpty());
    EXPECT_EQ(dialogs.labels.first(), "HJB simulation in progress...");
    EXPECT_FALSE(host->evaluator()->isRunning());
    EXPECT_TRUE(host->scene()->root()->nodes().isEmpty());

    // The host takes a new run afterwards.
    load(smallComposition());
    tab->runProcess(velorinComposerTab::DataOnlyComposition, "PDF");
    EXPECT_TRUE(host->scene()->root()->nodes().isEmpty());
}

// A run in which nodes failed says so once it has ended, in one message
// naming the first failure.
TEST_F(ComposerTabTest, AFailedRunIsNamedByItsFirstFailureInOneMessage)
{
    const int level = jnxLogger::instance()->level();
    // Two nodes that fail for want of inputs, in that order.
    load(docLeaf(1, "time", "velorinPlotTimeCondition") + docLeaf(2, "plants", "velorinPowerArray", {}, "0", "200"));
    {
        DialogAnswerer answerer;
        tab->runProcess(velorinComposerTab::DataOnlyComposition, "Control path");
        ASSERT_EQ(answerer.messageBoxes.size(), 1) << answerer.messages().join('|').toStdString();
        const DialogAnswerer::MessageBox &box = answerer.messageBoxes.first();
        EXPECT_EQ(box.title, "Velorin");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.text, "A node failed during the run:\nno time in PlotTimeCondition node, abort");
    }
    EXPECT_EQ(jnxLogger::instance()->level(), level);
    // The log view shows what the failing nodes said.
    auto *log = tab->findChild<jnxLogView *>();
    EXPECT_TRUE(velorinWaitUntil([&] { return log->text().contains("no time in PlotTimeCondition node, abort"); }))
        << log->text().toStdString();

    // A run without failure shows nothing.
    load(smallComposition());
    DialogAnswerer answerer;
    tab->runProcess(velorinComposerTab::DataOnlyComposition, "PDF");
    EXPECT_TRUE(answerer.messageBoxes.isEmpty()) << answerer.messages().join('|').toStdString();
}

// The box names the cause of a failure whatever the order in which the run's
// messages come: a failure that says nothing ahead of the one that says why
// (on the failing node's own thread), the cause only once the run's end was
// read (on the window thread, as the run's dialog goes), or no cause at all.
TEST_F(ComposerTabTest, TheFailureBoxNamesTheCauseWhateverTheOrderOfTheMessages)
{
    const QString cause = "no time in PlotTimeCondition node, abort";
    const QString failedRun = docLeaf(1, "time", "velorinPlotTimeCondition");
    const auto silentFailure = [] { jnxLogger::instance()->publish(1, QStringLiteral("")); };
    struct Case
    {
        const char *name;
        QString document;
        // Called in the logger's subscriber ahead of the tab's for the cause.
        bool silentAheadOfTheCause;
        // Logged from the window thread once the run is under way.
        bool silentDuringTheRun;
        // Logged as the run's dialog goes.
        QString atHide;
        QString box;
    } cases[] = {
        {"a silent failure ahead of the cause", failedRun, true, false, QString(),
         "A node failed during the run:\n" + cause},
        {"the cause after the run's end was read", smallComposition(), false, true, "the cause, late",
         "A node failed during the run:\nthe cause, late"},
        {"no cause at all", smallComposition(), false, true, QString(),
         "A node failed during the run:\nA node failed without saying why; the log of the Composer page holds "
         "what the run wrote."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.document);
        std::atomic<bool> silenced{false};
        const int subscription = jnxLogger::instance()->subscribe([&](int, const QString &message) {
            if (c.silentAheadOfTheCause && message == cause && !silenced.exchange(true))
                silentFailure();
        });
        if (c.silentDuringTheRun)
            QTimer::singleShot(0, silentFailure);
        ProgressDialogRecorder dialogs;
        dialogs.atHide = [&c](const QString &) {
            if (!c.atHide.isNull())
                jnxLog(17, c.atHide);
        };
        DialogAnswerer answerer;
        tab->runProcess(velorinComposerTab::DataOnlyComposition, "Control path");
        jnxLogger::instance()->unsubscribe(subscription);
        EXPECT_EQ(silenced.load(), c.silentAheadOfTheCause);
        ASSERT_EQ(answerer.messageBoxes.size(), 1) << answerer.messages().join('|').toStdString();
        EXPECT_EQ(answerer.messageBoxes.first().icon, QMessageBox::Critical);
        EXPECT_EQ(answerer.messageBoxes.first().text.toStdString(), c.box.toStdString());
    }
}

TEST_F(ComposerTabTest, OpenAndSaveGiveTheRealResult)
{
    EXPECT_FALSE(tab->open(path("missing.jnx")));
    QFile garbage(path("garbage.jnx"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a composition");
    garbage.close();
    EXPECT_FALSE(tab->open(path("garbage.jnx")));

    load(smallComposition());
    EXPECT_FALSE(tab->save(path("no/such/directory/out.jnx"), jnxComposerWriter::Ascii));
    ASSERT_TRUE(tab->save(path("out.jnx"), jnxComposerWriter::Binary));
    ASSERT_TRUE(tab->open(path("out.jnx")));
    EXPECT_NE(tab->getSceneNode("rate"), nullptr);
}

// Work a run needs first is done aside: a dialog with its label shows while
// it lasts, and the dialog's Cancel button, Escape and closing it each tell
// the work to stop; the call returns once the work has.
TEST(RunAsideTest, EachWayOfCancellingStopsTheWork)
{
    struct Case {
        const char *way;
        std::function<void(QProgressDialog *)> cancel;
    };
    const Case cases[] = {
        {"button", [](QProgressDialog *dialog) { QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton); }},
        {"Escape", [](QProgressDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"close", [](QProgressDialog *dialog) { dialog->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        ProgressDialogRecorder dialogs(0, c.cancel);
        // Work that would last half a minute unless stopped.
        std::atomic<bool> stopSeen{false};
        bool cancelled = false;
        const bool done = velorinRunProgressDialog::runAside(
            QStringLiteral("Writing the file..."),
            [&stopSeen](const std::atomic<bool> &stop) {
                const QDeadlineTimer deadline(velorinWaitDeadlineMs);
                while (!stop && !deadline.hasExpired())
                    QThread::msleep(1);
                stopSeen = stop.load();
                return stopSeen.load();
            },
            &cancelled);
        EXPECT_EQ(dialogs.labels, QStringList("Writing the file..."));
        EXPECT_TRUE(stopSeen);
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(done);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Work that keeps its progress has the dialog's bar show how far it is, in
// thousandths; work that keeps none has a bar that shows only that it goes on.
TEST(RunAsideTest, TheBarShowsHowFarWorkThatKeepsItsProgressIs)
{
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "progress kept" : "no progress");
        std::atomic<int> progress{0};
        std::atomic<bool> seen{false};
        int maximum = -1;
        int value = -1;
        // Looks at the dialog once the work stands at 400 thousandths.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (seen || !dialog || (kept && dialog->value() < 400))
                return;
            maximum = dialog->maximum();
            value = dialog->value();
            seen = true;
        });
        look.start(10);
        bool cancelled = true;
        const bool done = velorinRunProgressDialog::runAside(
            QStringLiteral("Reading the file..."),
            [&](const std::atomic<bool> &stop) {
                progress = 400;
                const QDeadlineTimer deadline(velorinWaitDeadlineMs);
                while (!seen && !stop && !deadline.hasExpired())
                    QThread::msleep(1);
                return seen.load();
            },
            &cancelled, kept ? &progress : nullptr);
        EXPECT_TRUE(done) << "no dialog seen within 30 s";
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(maximum, kept ? 1000 : 0);
        if (kept)
            EXPECT_EQ(value, 400);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Work left alone gives its result, whether it ends at once or once its
// dialog has shown, and leaves no dialog behind.
TEST(RunAsideTest, WorkThatEndsGivesItsResult)
{
    for (const bool underDialog : {false, true}) {
        SCOPED_TRACE(underDialog);
        ProgressDialogRecorder dialogs;
        std::atomic<bool> shown{false};
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&shown] {
            shown = shown || qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        });
        look.start(10);
        bool cancelled = true;
        const bool done = velorinRunProgressDialog::runAside(
            QStringLiteral("Writing the file..."),
            [underDialog, &shown](const std::atomic<bool> &) {
                const QDeadlineTimer deadline(velorinWaitDeadlineMs);
                while (underDialog && !shown && !deadline.hasExpired())
                    QThread::msleep(1);
                return true;
            },
            &cancelled);
        EXPECT_TRUE(done);
        EXPECT_FALSE(cancelled);
        if (underDialog)
            EXPECT_EQ(dialogs.labels, QStringList("Writing the file..."));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}
