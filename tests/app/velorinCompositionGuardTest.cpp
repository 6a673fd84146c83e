// The Composer page's composition as a document the window guards, as a user
// meets it with the keys: whatever would replace or drop it while it is
// changed asks about it by its own name first; its run is never stopped or
// replaced by a run of the tabs, a save or an open; while it runs, the node
// editor changes none of its nodes; a stop that does not come is told at
// Quit; a file that is no project is not taken for one.
#include "jnxComposerTestDocuments.h"
#include "velorinComposer.h"
#include "velorinComposerTab.h"
#include "velorinFileBytes.h"
#include "velorinHJBView.h"
#include "velorinMainWindowTitleBar.h"
#include "velorinPDFView.h"
#include "velorinPortfolioView.h"
#include "velorinSpotView.h"
#include "velorinTab.h"
#include "velorinWindowTestSuite.h"

#include <jnxAbstractProcessFactory.h>
#include <jnxAbstractView.h>
#include <jnxComposerEvaluator.h>
#include <jnxComposerNode.h>
#include <jnxComposerNodeFile.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNode.h>
#include <jnxComposerView.h>
#include <jnxContainerVector.h>
#include <jnxRecentFilesMenu.h>
#include <velorinAbstractSimulateSpot.h>
#include <velorinPlot3DView.h>
#include <velorinPlotCurve.h>
#include <velorinPlotView.h>

#include <gtest/gtest.h>

#include <QCursor>
#include <QDirIterator>
#include <QFile>
#include <QGraphicsItem>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

QString example()
{
    return QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq");
}

// A composition of two data nodes, a text and a rate: no project.
QByteArray twoNodes()
{
    return docWrap(docLeaf(0, "label", "string", {"kept"}) + docLeaf(1, "rate", "real", {"0.4"}, "0", "150"))
        .toUtf8();
}

// A loop that counts from 0 to passes.
QByteArray countingTo(int passes)
{
    const QString condition = docLeaf(8, "lower", "lt") + docEdge(4, 0, 8, 0, "input", "input")
        + docEdge(4, 1, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output");
    const QString counting = docLeaf(9, "incr", "incr") + docEdge(3, 0, 9, 0, "input", "input")
        + docEdge(9, 0, 3, 0, "output", "output");
    return docWrap(docLeaf(1, "start", "integer", {"0"}) + docLeaf(2, "max", "integer", {QString::number(passes)})
                   + docWhile(5, "count", {"i", "n*"}, {"i"}, {"i"}, condition, counting) + docEdge(1, 0, 3, 0)
                   + docEdge(2, 0, 4, 1))
        .toUtf8();
}

// A loop whose condition always holds: it runs until stopped; beside it,
// what more holds.
QByteArray endless(const QString &more = QString())
{
    const QString condition = docLeaf(8, "always", "integer", {"1"}) + docEdge(8, 0, 4, 0, "output", "output");
    return docWrap(more + docWhile(5, "forever", {}, {}, {}, condition, docLeaf(9, "work", "integer", {"1"})))
        .toUtf8();
}

// A spot simulation that does not heed the stop: it works until released,
// or until a deadline far past any test's.
class StubbornSimulation : public velorinAbstractSimulateSpot
{
public:
    void setSpot(Spot *) override {}
    void setReferencePeriod(const velorinReferencePeriod *) override {}
    void setInitialSpotPrice(const double &) override {}
    int update() override
    {
        entered = true;
        const QDeadlineTimer deadline(2 * velorinWaitDeadlineMs);
        while (!released && !deadline.hasExpired())
            QThread::msleep(1);
        return 0;
    }
    QVector<double> *time() const override { return &results; }
    QVector<double> *price() const override { return &results; }

    static std::atomic<bool> entered;
    static std::atomic<bool> released;

private:
    mutable QVector<double> results;
};

std::atomic<bool> StubbornSimulation::entered{false};
std::atomic<bool> StubbornSimulation::released{false};

// A spot model fed to a StubbornSimulation; registers its implementation.
QByteArray stubborn()
{
    jnxAbstractProcessFactory::instance()->registerProcessType(
        "stubbornSimulation", []() -> jnxAbstractProcess * { return new StubbornSimulation; },
        "velorinAbstractSimulateSpot");
    StubbornSimulation::entered = false;
    StubbornSimulation::released = false;
    return docWrap(docLeaf(1, "model", "integer", {"4"}) + docLeaf(2, "spot", "velorinSpot", {}, "200")
                   + docLeaf(3, "simulation", "velorinAbstractSimulateSpot", {}, "400")
                         .replace("</node>", "<implementation>stubbornSimulation</implementation></node>")
                   + docEdge(1, 0, 2, 0) + docEdge(2, 0, 3, 0))
        .toUtf8();
}

// The example project with a spot path of three points in place of its week.
QByteArray projectOfThreeSpotPoints()
{
    QByteArray project = velorinBytesOf(example());
    const int node = project.indexOf("title=\"ElectricityMarketSpotPriceGraphsDataFile\"");
    const int start = project.indexOf("<content>", node) + int(qstrlen("<content>"));
    const int end = project.indexOf("</content>", start);
    project.replace(start, end - start, "3\n1735689600 10\n1735693200 11\n1735696800 12\n");
    return project;
}

// The example project with plants added up to that count.
QByteArray projectOfPlants(int count)
{
    QByteArray project = velorinBytesOf(example());
    QByteArray plants;
    for (int k = project.count("title=\"powerPlantName ") + 1; k <= count; ++k)
        plants += docLeaf(5000 + k, QStringLiteral("powerPlantName %1 - p%1").arg(k), "string", {"p"}).toUtf8();
    project.insert(project.lastIndexOf("</jnx>"), plants);
    return project;
}

// A project of earlier versions whose isolines values cannot be fed: the
// array they are set in is stored as a real, which takes no size.
QByteArray projectOfUnfedIsolines()
{
    QByteArray project =
        velorinBytesOf(QDir(VELORIN_SOURCE_DIR).filePath("tests/damaged/repro/isolines_value_saved.vmq"));
    project.replace("type=\"array_scalar\" title=\"hjbIsoValues\" id=\"125\"></node>",
                    "type=\"real\" title=\"hjbIsoValues\" id=\"125\"><value>30</value></node>");
    return project;
}

// The document as the program writes it: read and written back by a host.
QByteArray asWritten(const QByteArray &document)
{
    velorinComposer host;
    QTemporaryDir folder;
    const QString file = folder.filePath("written.vmq");
    return host.read(QString::fromUtf8(document)) && host.save(file) ? velorinBytesOf(file) : QByteArray("(unread)");
}

// The content stored with the node of that title in the text of a
// document; "(no node)" without such a node.
QByteArray storedContent(const QByteArray &document, const QByteArray &title)
{
    const int node = document.indexOf("title=\"" + title + "\"");
    if (node < 0)
        return "(no node)";
    const int from = document.indexOf("<content>", node);
    if (from < 0 || from > document.indexOf("</node>", node))
        return QByteArray();
    return document.mid(from + 9, document.indexOf("</content>", from) - from - 9);
}

// The curves of a curves text (per curve its sample count, then "x y" per
// sample), each as its numbers in order.
QList<QVector<double>> curvesOf(const QByteArray &content)
{
    QList<QVector<double>> curves;
    const QList<QByteArray> lines = content.split('\n');
    for (int at = 0; at < lines.size() && !lines.at(at).isEmpty();) {
        const int count = lines.at(at++).toInt();
        QVector<double> curve;
        for (int k = 0; k < count && at < lines.size(); ++k, ++at)
            for (const QByteArray &number : lines.at(at).split(' '))
                curve << number.toDouble();
        curves << curve;
    }
    return curves;
}

// The titles of the graphs-data file nodes of a document.
QList<QByteArray> graphsDataNodes(const QByteArray &document)
{
    QList<QByteArray> titles;
    const QRegularExpression node(QStringLiteral("type=\"file\" title=\"(\\w+GraphsDataFile)\""));
    for (auto match = node.globalMatch(QString::fromLatin1(document)); match.hasNext();)
        titles << match.next().captured(1).toLatin1();
    return titles;
}

// The example with every stored spot price of its spot graphs-data node
// times 1.2: a project whose spot path is not the example's.
QByteArray exampleSpotTimes(double factor)
{
    QByteArray project = velorinBytesOf(example());
    const QByteArray stored = storedContent(project, "ElectricityMarketSpotPriceGraphsDataFile");
    QByteArray scaled;
    for (const QVector<double> &curve : curvesOf(stored)) {
        scaled += QByteArray::number(curve.size() / 2) + '\n';
        for (int k = 0; k + 1 < curve.size(); k += 2)
            scaled += QByteArray::number(curve.at(k), 'g', 17) + ' ' + QByteArray::number(curve.at(k + 1) * factor, 'g', 17)
                + '\n';
    }
    project.replace("<content>" + stored + "</content>", "<content>" + scaled + "</content>");
    return project;
}

// Answers each message box with the button that answer gives for its text,
// and records the texts.
class AnswerByText
{
public:
    explicit AnswerByText(std::function<QMessageBox::StandardButton(const QString &)> answer)
        : answer(std::move(answer))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            box->button(this->answer(box->text()))->click();
        });
        timer.start(10);
    }

    QStringList texts;

private:
    std::function<QMessageBox::StandardButton(const QString &)> answer;
    QTimer timer;
};

// Stops the evaluator from another thread if the window thread is still
// blocked at the deadline, so that a wait that never ends fails the test
// instead of hanging it.
class Watchdog
{
public:
    explicit Watchdog(jnxComposerEvaluator *evaluator)
        : thread([this, evaluator] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!ended.wait_for(lock, std::chrono::milliseconds(velorinWaitDeadlineMs), [this] { return done; })) {
                  fired = true;
                  evaluator->stop();
              }
          })
    {
    }
    ~Watchdog() { end(); }
    void end()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> fired{false};

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread thread;
};

class CompositionGuard : public velorinWindowTestSuite
{
protected:
    void SetUp() override
    {
        velorinWindowTestSuite::SetUp();
        if (!HasFatalFailure())
            findPages();
    }

    void findPages()
    {
        composer = window->findChild<velorinComposerTab *>();
        ASSERT_TRUE(composer);
        host = composer->findChild<velorinComposer *>();
        ASSERT_TRUE(host);
    }

    // A fresh window, as after a start of the program.
    void restart()
    {
        openWindow();
        findPages();
    }

    QString title() const { return window->findChild<velorinMainWindowTitleBar *>()->title(); }

    QString fileOf(const QString &name, const QByteArray &bytes)
    {
        const QString file = directory.filePath(name);
        EXPECT_TRUE(writeFile(file, bytes)) << name.toStdString();
        return file;
    }

    // Opens the file through the window with that page current; the messages.
    QStringList openOn(QWidget *page, const QString &file)
    {
        choosePage(page);
        return openProject(file);
    }

    // The value of the Composer page's node of that title; "(none)" without one.
    QString valueOf(const QString &nodeTitle) const
    {
        jnxComposerSceneNode *node = composer->getSceneNode(nodeTitle);
        return node ? node->wrapee()->values().value(0) : QStringLiteral("(none)");
    }

    // Types the value over in the node editor as a user does: a click on the
    // Composer page's node of that title, a click in the value field, the
    // text selected and typed over; then Enter when entered.
    void typeInEditor(const QString &nodeTitle, const QString &value, bool entered)
    {
        choosePage(composer);
        QCoreApplication::processEvents();
        auto *view = composer->findChild<jnxComposerView *>();
        jnxComposerSceneNode *node = composer->getSceneNode(nodeTitle);
        ASSERT_TRUE(view && node);
        QGraphicsItem *item = view->nodeItem(node);
        ASSERT_TRUE(item);
        const QPointF at = item->sceneBoundingRect().center();
        view->centerOn(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(at));
        ASSERT_EQ(view->selectedNode(), node);
        auto *field = composer->findChild<QLineEdit *>("jnxComposerSceneNodeEditorValue");
        ASSERT_TRUE(field && field->isVisible());
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, value);
        if (entered)
            QTest::keyClick(field, Qt::Key_Return);
    }

    // Changes the value of the Composer page's node of that title as a user
    // does: the value typed over in the node editor, then Enter.
    void typeValue(const QString &nodeTitle, const QString &value)
    {
        typeInEditor(nodeTitle, value, true);
        ASSERT_EQ(valueOf(nodeTitle), value);
        ASSERT_TRUE(composer->isComposerModified());
    }

    // Presses the keys on the active window.
    void pressKeys(const QKeySequence &keys)
    {
        // Without a window manager the window system may give no focus.
        QApplication::setActiveWindow(window.get());
        QTest::keySequence(window.get(), keys);
    }

    // Presses the keys, the message boxes answered so and the file dialogs
    // with files, and waits until fileDialogs were shown and none is open
    // any more; the answerer.
    DialogAnswerer *press(const QKeySequence &keys, QMessageBox::StandardButton answer = QMessageBox::Ok,
                          const QStringList &files = {}, int fileDialogs = 0)
    {
        answerer.reset(new DialogAnswerer(files, answer));
        pressKeys(keys);
        EXPECT_TRUE(velorinWaitUntil([&] {
            return answerer->fileDialogs.size() >= fileDialogs && !QApplication::activeModalWidget();
        })) << "the dialogs did not close";
        // The file chosen in the Open dialog is opened once the dialog is
        // gone, by a call queued meanwhile.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(velorinWaitUntil([] { return !QApplication::activeModalWidget(); }))
            << "the dialogs did not close";
        return answerer.get();
    }

    // Presses the keys inside the program's event loop; true when they ended
    // it (a quit): a quit asked for while the keys are handled ends the loop
    // as soon as they return.
    bool quitsOn(const QKeySequence &keys, QMessageBox::StandardButton answer)
    {
        // Only a quit ends the loop here; the window stays for the test.
        QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, window.get(), nullptr);
        answerer.reset(new DialogAnswerer({}, answer));
        QTimer stays;
        stays.setSingleShot(true);
        QObject::connect(&stays, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        QTimer::singleShot(0, window.get(), [&] {
            pressKeys(keys);
            stays.start(1000);
        });
        return QCoreApplication::exec() == 0;
    }

    // Clicks the run button of that row in that box of the tab, the message
    // boxes answered so, and waits until none is open; the messages.
    QStringList clickRun(QWidget *tab, const QString &box, const QString &row, QMessageBox::StandardButton answer)
    {
        choosePage(tab);
        answerer.reset(new DialogAnswerer({}, answer));
        auto *button = qobject_cast<QAbstractButton *>(formField(tab, box, row));
        EXPECT_TRUE(button);
        if (!button)
            return {"no button"};
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(velorinWaitUntil([] { return !QApplication::activeModalWidget(); }));
        return answerer->messages();
    }

    // Starts the Composer page's composition with its Run key: no dialog, the
    // window answers meanwhile.
    void startComposition()
    {
        choosePage(composer);
        pressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        ASSERT_TRUE(composer->isCompositionRunning());
    }

    void stopComposition()
    {
        choosePage(composer);
        pressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period));
        ASSERT_TRUE(velorinWaitUntil([&] { return !composer->isCompositionRunning(); }));
        // The node editor takes edits again once it has seen the run's end.
        ASSERT_TRUE(velorinWaitUntil([&] {
            const QList<QLabel *> labels = composer->findChildren<QLabel *>();
            return std::none_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
                return label->text() == "Read-only during the run.";
            });
        }));
    }

    // A message box as it showed, and whether the stubborn simulation was
    // still held then.
    struct ShownBox
    {
        QString text;
        QString informativeText;
        bool held;
    };

    // Presses Ctrl+Q inside the program's event loop, each message box
    // recorded and given to answer (which clicks a button, or leaves the
    // box); true when the program quit. A box not answered stays recorded
    // once.
    bool quitAnswering(const std::function<void(QMessageBox *, int)> &answer, QList<ShownBox> &shown)
    {
        QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, window.get(), nullptr);
        QPointer<QMessageBox> last;
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == last || !box->isVisible())
                return;
            last = box;
            shown << ShownBox{box->text(), box->informativeText(),
                              StubbornSimulation::entered && !StubbornSimulation::released};
            answer(box, shown.size() - 1);
        });
        answering.start(10);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        deadline.start(velorinWaitDeadlineMs);
        QTimer::singleShot(0, window.get(), [&] { pressKeys(QKeySequence(Qt::CTRL | Qt::Key_Q)); });
        return QCoreApplication::exec() == 0;
    }

    // Clicks the button of the box with that text.
    static void clickButton(QMessageBox *box, const QString &text)
    {
        for (QAbstractButton *button : box->buttons())
            if (button->text() == text) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString() << " in " << box->text().toStdString();
        box->reject();
    }

    // What the analysis pages hold: the fields of the reference period, the
    // plants, the number of bins and what every plot shows.
    QStringList tabsState() const
    {
        auto *bins = qobject_cast<QLineEdit *>(formField(pdf, "Parameters", "Number of bins"));
        QStringList state{spot->startDate(), spot->endDate(), QString::number(portfolio->numberOfPowerPlants()),
                          bins ? bins->text() : QStringLiteral("(no field)")};
        for (const QMap<QString, jnxAbstractView *> &views :
             {spot->spotView()->views(), portfolio->portfolioView()->views(), pdf->pdfView()->views(),
              hjb->hjbView()->views()})
            for (auto view = views.begin(); view != views.end(); ++view)
                state << view.key() + ": " + view.value()->content();
        return state;
    }

    // What the Composer page holds: its title and its nodes' values.
    QStringList composerState()
    {
        choosePage(composer);
        QStringList state{title(), composer->isComposerModified() ? "changed" : "unchanged"};
        for (jnxComposerSceneNode *node : host->scene()->root()->nodes())
            state << node->title() + "=" + node->wrapee()->values().join('|');
        return state;
    }

    velorinComposerTab *composer = nullptr;
    velorinComposer *host = nullptr;
    std::unique_ptr<DialogAnswerer> answerer;
};

// Each way a changed composition was dropped without a question: each asks
// about it by its own name; Cancel keeps it and does nothing, Save writes it
// to its own file and goes on, Discard goes on without writing it.
TEST_F(CompositionGuard, EveryWayThatDropsAChangedCompositionAsksAboutItFirst)
{
    const QByteArray original = twoNodes();
    const QString other = fileOf("other.vmq", docWrap(docLeaf(0, "another", "string", {"x"})).toUtf8());
    const QString project = fileOf("january.vmq", velorinBytesOf(example()));
    const QString opened = fileOf("february.vmq", velorinBytesOf(example()));
    const QString question = "Save changes to the composition rate.vmq?";
    enum Page { Composer, Analysis };
    const struct
    {
        const char *name;
        Page page;
        // Takes the way with the question answered so; true when the way went
        // through (the window quit or closed, the file opened, the run ran).
        std::function<bool(QMessageBox::StandardButton)> take;
    } ways[] = {
        {"Ctrl+Q", Composer,
         [&](QMessageBox::StandardButton answer) { return quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), answer); }},
        {"the close button", Composer,
         [&](QMessageBox::StandardButton answer) {
             answerer.reset(new DialogAnswerer({}, answer));
             const bool closed = window->close();
             window->show();
             return closed;
         }},
        {"Open on the Composer page", Composer,
         [&](QMessageBox::StandardButton answer) {
             press(QKeySequence::Open, answer, {other}, answer == QMessageBox::Cancel ? 0 : 1);
             return composer->getSceneNode("another") != nullptr;
         }},
        {"Open recent on the Composer page", Composer,
         [&](QMessageBox::StandardButton answer) {
             answerer.reset(new DialogAnswerer({}, answer));
             auto *recent = window->findChild<jnxRecentFilesMenu *>();
             recent->addRecentFile(other);
             recent->actions().first()->trigger();
             return composer->getSceneNode("another") != nullptr;
         }},
        {"Open on an analysis page", Analysis,
         [&](QMessageBox::StandardButton answer) {
             press(QKeySequence::Open, answer, {opened}, answer == QMessageBox::Cancel ? 0 : 1);
             return title() == "february";
         }},
        {"Open recent on an analysis page", Analysis,
         [&](QMessageBox::StandardButton answer) {
             answerer.reset(new DialogAnswerer({}, answer));
             auto *recent = window->findChild<jnxRecentFilesMenu *>();
             recent->addRecentFile(opened);
             recent->actions().first()->trigger();
             return title() == "february";
         }},
        {"a run of an analysis page", Analysis,
         [&](QMessageBox::StandardButton answer) {
             const QStringList shown = clickRun(pdf, "Simulation", "Simulate", answer);
             EXPECT_LE(shown.size(), 1) << shown.join('|').toStdString();
             return !composer->holdsComposition();
         }},
    };
    const struct
    {
        QMessageBox::StandardButton answer;
        // The file holds the change.
        bool written;
        // The way went through.
        bool through;
    } answers[] = {{QMessageBox::Cancel, false, false}, {QMessageBox::Save, true, true},
                   {QMessageBox::Discard, false, true}};
    for (const auto &way : ways) {
        for (const auto &a : answers) {
            SCOPED_TRACE(std::string(way.name) + ", answered " + (a.answer == QMessageBox::Save ? "Save"
                                                                 : a.answer == QMessageBox::Discard ? "Discard"
                                                                                                     : "Cancel"));
            restart();
            // The runs of the analysis pages need the project's values.
            ASSERT_EQ(openOn(pdf, project), QStringList());
            const QString rate = fileOf("rate.vmq", original);
            ASSERT_EQ(openOn(composer, rate), QStringList());
            typeValue("rate", "0.7");
            choosePage(way.page == Composer ? static_cast<QWidget *>(composer) : pdf);

            const bool through = way.take(a.answer);
            ASSERT_TRUE(answerer);
            EXPECT_EQ(answerer->messages().value(0), question);
            EXPECT_EQ(through, a.through);
            if (a.written) {
                EXPECT_TRUE(velorinBytesOf(rate).contains("<value>0.7</value>"));
                EXPECT_LT(velorinBytesOf(rate).size(), 1000) << "the project was written over the composition";
            } else {
                EXPECT_TRUE(velorinBytesOf(rate) == original) << "the composition's file was written";
            }
            if (!a.through) {
                EXPECT_EQ(valueOf("rate"), "0.7") << "the change was dropped";
                EXPECT_TRUE(composer->isComposerModified());
                choosePage(composer);
                EXPECT_EQ(title(), "rate* (composition)");
            }
            if (HasFailure())
                return;
        }
    }
}

// A project save needs nothing of the Composer page: it asks nothing and
// leaves the page its changed composition, its name and its file.
TEST_F(CompositionGuard, AProjectSaveLeavesTheComposerPagesComposition)
{
    const QString project = fileOf("january.vmq", velorinBytesOf(example()));
    const QString rate = fileOf("rate.vmq", twoNodes());
    ASSERT_EQ(openOn(pdf, project), QStringList());
    ASSERT_EQ(openOn(composer, rate), QStringList());
    typeValue("rate", "0.7");

    editField();
    DialogAnswerer *shown = press(QKeySequence::Save);
    EXPECT_EQ(shown->messages(), QStringList());
    EXPECT_TRUE(shown->fileDialogs.isEmpty());
    EXPECT_TRUE(velorinBytesOf(project).contains("<value>37</value>"));
    EXPECT_TRUE(velorinBytesOf(rate) == twoNodes());

    choosePage(composer);
    EXPECT_EQ(title(), "rate* (composition)");
    EXPECT_EQ(valueOf("rate"), "0.7");
    EXPECT_EQ(valueOf("label"), "kept");
    EXPECT_TRUE(composer->isComposerModified());
    shown = press(QKeySequence::Save);
    EXPECT_EQ(shown->messages(), QStringList());
    EXPECT_TRUE(shown->fileDialogs.isEmpty());
    EXPECT_TRUE(velorinBytesOf(rate).contains("<value>0.7</value>"));
    EXPECT_FALSE(composer->isComposerModified());
}

// Both documents changed, Quit on the Composer page: each question names the
// document its Save writes, the page's own first; each file gets its own.
TEST_F(CompositionGuard, WithBothDocumentsChangedEachQuestionNamesTheFileItsSaveWrites)
{
    const QString project = fileOf("january.vmq", velorinBytesOf(example()));
    const QString rate = fileOf("rate.vmq", twoNodes());
    ASSERT_EQ(openOn(pdf, project), QStringList());
    ASSERT_EQ(openOn(composer, rate), QStringList());
    typeValue("rate", "0.615");
    editField();
    choosePage(composer);
    ASSERT_EQ(title(), "rate* (composition)");

    EXPECT_FALSE(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Cancel));
    EXPECT_EQ(answerer->messages(), QStringList("Save changes to the composition rate.vmq?"));

    EXPECT_TRUE(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Save));
    EXPECT_EQ(answerer->messages(),
              QStringList({"Save changes to the composition rate.vmq?", "Save changes to january.vmq?"}));
    EXPECT_TRUE(answerer->fileDialogs.isEmpty());
    const QByteArray composition = velorinBytesOf(rate);
    EXPECT_TRUE(composition.contains("<value>0.615</value>"));
    EXPECT_FALSE(composition.contains("<value>37</value>"));
    EXPECT_LT(composition.size(), 1000);
    EXPECT_TRUE(velorinBytesOf(project).contains("<value>37</value>"));
    EXPECT_FALSE(velorinBytesOf(project).contains("<value>0.615</value>"));

    // From an analysis page the project is asked about first.
    restart();
    ASSERT_EQ(openOn(pdf, project), QStringList());
    ASSERT_EQ(openOn(composer, rate), QStringList());
    typeValue("rate", "0.9");
    editField();
    EXPECT_FALSE(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Cancel));
    EXPECT_EQ(answerer->messages(), QStringList("Save changes to january.vmq?"));
}

// A tab's run while the Composer page's composition runs: refused with a
// message that names the running composition, which goes on to its end
// with its nodes.
TEST_F(CompositionGuard, ATabsRunWhileTheCompositionRunsIsRefusedAndTheRunGoesOn)
{
    ASSERT_EQ(openOn(pdf, fileOf("january.vmq", velorinBytesOf(example()))), QStringList());
    ASSERT_EQ(openOn(composer, fileOf("count.vmq", countingTo(500000))), QStringList());

    startComposition();
    const QStringList shown = clickRun(pdf, "Simulation", "Simulate", QMessageBox::Ok);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith("The composition count.vmq is running on the Composer page: the PDF run "
                                         "was not started."))
        << shown.first().toStdString();

    ASSERT_TRUE(velorinWaitUntil([&] { return !composer->isCompositionRunning(); }));
    EXPECT_EQ(host->evaluator()->progress(), 1000) << "the run was stopped";
    EXPECT_EQ(valueOf("max"), "500000");
    EXPECT_EQ(valueOf("start"), "0");
    EXPECT_TRUE(composer->getSceneNode("count"));
    choosePage(composer);
    EXPECT_EQ(title(), "count (composition)");
}

// The number of points of each curve and surface of the tab's plots, by view.
QStringList pointsOf(const velorinTabView *view)
{
    QStringList points;
    for (auto i = view->views().cbegin(); i != view->views().cend(); ++i) {
        if (auto *plot = qobject_cast<velorinPlotView *>(i.value()))
            for (const velorinPlotCurve *curve : plot->plotCurveList())
                points << QStringLiteral("%1 %2: %3").arg(i.key(), curve->title()).arg(curve->dataSize());
        else if (auto *surface = qobject_cast<velorinPlot3DView *>(i.value()))
            points << QStringLiteral("%1: %2").arg(i.key()).arg(surface->numberOfPointsX());
    }
    return points;
}

// A tab's run refused because the Composer page's composition runs, or
// cancelled at the question about its change, changes nothing of its tab:
// every curve keeps its points.
TEST_F(CompositionGuard, ARefusedOrCancelledTabRunLeavesTheTabsPlots)
{
    ASSERT_EQ(openOn(pdf, fileOf("january.vmq", velorinBytesOf(example()))), QStringList());
    spot->setCalibrationState(0);
    spot->setEpexSpotFileName(QDir(VELORIN_SOURCE_DIR).filePath("examples/spot2025.csv"));
    const struct
    {
        QWidget *tab;
        const velorinTabView *view;
        const char *box;
        const char *run;
    } runs[] = {
        {spot, spot->spotView(), "Spot", "Spot"},
        {spot, spot->spotView(), "Calibration", "Calibration"},
        {portfolio, portfolio->portfolioView(), "Control path simulation", "Control path"},
        {pdf, pdf->pdfView(), "Simulation", "PDF"},
        {hjb, hjb->hjbView(), "Solver", "HJB"},
    };
    for (const auto &r : runs)
        ASSERT_FALSE(pointsOf(r.view).isEmpty()) << r.run;

    ASSERT_EQ(openOn(composer, fileOf("count.vmq", countingTo(50000000))), QStringList());
    startComposition();
    for (const auto &r : runs) {
        SCOPED_TRACE(std::string(r.run) + " while the composition runs");
        const QStringList before = pointsOf(r.view);
        const QStringList shown = clickRun(r.tab, r.box, "Simulate", QMessageBox::Ok);
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown.first().startsWith(
            QStringLiteral("The composition count.vmq is running on the Composer page: the %1 run was not started.")
                .arg(r.run)))
            << shown.first().toStdString();
        EXPECT_EQ(pointsOf(r.view), before);
    }
    stopComposition();

    ASSERT_EQ(openOn(composer, fileOf("rate.vmq", twoNodes())), QStringList());
    typeValue("rate", "0.7");
    for (const auto &r : runs) {
        SCOPED_TRACE(std::string(r.run) + " cancelled at the question");
        const QStringList before = pointsOf(r.view);
        const QStringList shown = clickRun(r.tab, r.box, "Simulate", QMessageBox::Cancel);
        EXPECT_EQ(shown, QStringList("Save changes to the composition rate.vmq?"));
        EXPECT_EQ(pointsOf(r.view), before);
        EXPECT_EQ(valueOf("rate"), "0.7");
    }
}

// The HJB run of a project that names a value-function file which does not
// exist, refused at the question whether to create it: the HJB page keeps
// every surface and its isolines, and no file is made.
TEST_F(CompositionGuard, AnHJBRunRefusedAtTheValueFunctionQuestionLeavesItsPlots)
{
    QByteArray project = velorinBytesOf(example());
    const QByteArray unnamed = "title=\"valueFunctionHJBFile\" id=\"119\"></node>";
    ASSERT_TRUE(project.contains(unnamed));
    project.replace(unnamed, "title=\"valueFunctionHJBFile\" id=\"119\"><value>results.vf</value></node>");
    const QString file = fileOf("named.vmq", project);
    ASSERT_EQ(openOn(hjb, file), QStringList());
    // Surfaces of a small run that writes no file, and isolines cut from one.
    hjb->setEmissionNumberOfValues(11);
    hjb->setSpotNumberOfValues(11);
    hjb->setWriteValueFunctionHJBFile(1);
    ASSERT_EQ(clickRun(hjb, "Solver", "Simulate", QMessageBox::Ok), QStringList());
    auto *surface = qobject_cast<velorinPlot3DView *>(hjb->hjbView()->views().value("HJBValueFunctionSurface"));
    ASSERT_TRUE(surface && surface->dataZ() && surface->dataZ()->count() == 11 * 11);
    const jnxContainerVector<double> &values = *surface->dataZ();
    hjb->setIsolinesGraph("Value function");
    hjb->setIsolinesXaxis(0);
    hjb->setIsolinesYaxis(1);
    hjb->setIsolinesZvalues(QString::number(0.5 * (values[0] + values[values.count() - 1])));
    ASSERT_EQ(clickRun(hjb, "Isolines", "Simulate", QMessageBox::Ok), QStringList());
    hjb->setWriteValueFunctionHJBFile(0);
    const QStringList before = pointsOf(hjb->hjbView());
    ASSERT_TRUE(before.filter("HJBIsolines ").size() > 0) << before.join('|').toStdString();
    ASSERT_TRUE(before.contains("HJBValueFunctionSurface: 11")) << before.join('|').toStdString();

    const QStringList shown = clickRun(hjb, "Solver", "Simulate", QMessageBox::No);
    const QString created = QFileInfo(directory.filePath("results.vf")).absoluteFilePath();
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.first().startsWith("The project names the value function file")) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().endsWith("which does not exist: the run would create it. Create it?"))
        << shown.first().toStdString();
    EXPECT_EQ(pointsOf(hjb->hjbView()), before);
    EXPECT_FALSE(QFileInfo::exists(created));
}

// The isolines run, refused because the Composer page's composition runs or
// cancelled at the question about its change, leaves every surface and curve
// of the HJB page as a small HJB run and an isolines run drew them.
TEST_F(CompositionGuard, ARefusedOrCancelledIsolinesRunLeavesTheHJBPagesSurfaces)
{
    ASSERT_EQ(openOn(pdf, fileOf("january.vmq", velorinBytesOf(example()))), QStringList());
    choosePage(hjb);
    hjb->setEmissionNumberOfValues(11);
    hjb->setSpotNumberOfValues(11);
    ASSERT_EQ(clickRun(hjb, "Solver", "Simulate", QMessageBox::Ok), QStringList());
    auto *surface = qobject_cast<velorinPlot3DView *>(hjb->hjbView()->views().value("HJBValueFunctionSurface"));
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->numberOfPointsX(), 11);
    const jnxContainerVector<double> *values = surface->dataZ();
    ASSERT_TRUE(values && values->count() == 11 * 11);
    double low = (*values)[0], high = (*values)[0];
    for (long long k = 0; k < values->count(); ++k) {
        low = std::min(low, (*values)[k]);
        high = std::max(high, (*values)[k]);
    }
    ASSERT_LT(low, high);
    hjb->setIsolinesGraph("Value function");
    hjb->setIsolinesXaxis(0);
    hjb->setIsolinesYaxis(1);
    hjb->setIsolinesZvalues(QString::number(0.5 * (low + high)));
    ASSERT_EQ(clickRun(hjb, "Isolines", "Simulate", QMessageBox::Ok), QStringList());
    const QStringList drawn = pointsOf(hjb->hjbView());
    ASSERT_TRUE(drawn.filter(QRegularExpression("^HJBIsolines .*: [1-9]")).size() > 0) << drawn.join('|').toStdString();

    ASSERT_EQ(openOn(composer, fileOf("count.vmq", countingTo(50000000))), QStringList());
    startComposition();
    const QStringList refused = clickRun(hjb, "Isolines", "Simulate", QMessageBox::Ok);
    EXPECT_EQ(refused, QStringList("The composition count.vmq is running on the Composer page: the Isolines run "
                                   "was not started."));
    EXPECT_EQ(pointsOf(hjb->hjbView()), drawn);
    // The run is named by the box whose button the user clicked.
    hjb->setAllowedSize(10);
    ASSERT_EQ(clickRun(hjb, "Indifference price", "Update", QMessageBox::Ok),
              QStringList("The composition count.vmq is running on the Composer page: the Indifference price run "
                          "was not started."));
    EXPECT_EQ(pointsOf(hjb->hjbView()), drawn);
    stopComposition();

    ASSERT_EQ(openOn(composer, fileOf("rate.vmq", twoNodes())), QStringList());
    typeValue("rate", "0.7");
    EXPECT_EQ(clickRun(hjb, "Isolines", "Simulate", QMessageBox::Cancel),
              QStringList("Save changes to the composition rate.vmq?"));
    EXPECT_EQ(pointsOf(hjb->hjbView()), drawn);
    EXPECT_EQ(valueOf("rate"), "0.7");
}

// Saves and opens while the Composer page's composition runs are refused
// with a message naming it; Quit asks to stop it, Cancel lets it run, Ok
// stops it and the program ends.
TEST_F(CompositionGuard, SavesAndOpensWaitForARunningCompositionAndQuitStopsIt)
{
    const QString project = fileOf("january.vmq", velorinBytesOf(example()));
    ASSERT_EQ(openOn(pdf, project), QStringList());
    const QByteArray projectBefore = velorinBytesOf(project);
    const QString looping = fileOf("forever.vmq", endless());
    ASSERT_EQ(openOn(composer, looping), QStringList());
    startComposition();

    for (QWidget *page : {static_cast<QWidget *>(composer), static_cast<QWidget *>(pdf)}) {
        choosePage(page);
        DialogAnswerer *shown = press(QKeySequence::Save);
        EXPECT_EQ(shown->messages(),
                  QStringList("The composition forever.vmq is running on the Composer page: nothing was saved."));
        shown = press(QKeySequence::Open, QMessageBox::Ok, {project}, 0);
        EXPECT_EQ(shown->messages(),
                  QStringList("The composition forever.vmq is running on the Composer page: nothing was opened."));
        EXPECT_TRUE(shown->fileDialogs.isEmpty());
    }
    EXPECT_TRUE(velorinBytesOf(looping) == endless());
    EXPECT_TRUE(velorinBytesOf(project) == projectBefore);
    EXPECT_TRUE(composer->isCompositionRunning());

    EXPECT_FALSE(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Cancel));
    EXPECT_EQ(answerer->messages(),
              QStringList("The composition forever.vmq is running on the Composer page. Stop it and quit?"));
    EXPECT_TRUE(composer->isCompositionRunning());

    EXPECT_TRUE(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Ok));
    EXPECT_EQ(answerer->messages(),
              QStringList("The composition forever.vmq is running on the Composer page. Stop it and quit?"));
    EXPECT_FALSE(composer->isCompositionRunning());
    EXPECT_TRUE(composer->getSceneNode("forever"));
}

// The program quits while a run shows its dialog (an open's Graphs run that
// would never end; opened into the tabs by the Composer page's project open
// with no project check, since a project holds no loop): the run is stopped
// before it is waited for, and the program ends.
TEST_F(CompositionGuard, QuittingDuringARunUnderItsDialogStopsTheRun)
{
    const QString condition =
        docLeaf(1008, "always", "integer", {"1"}) + docEdge(1008, 0, 1004, 0, "output", "output");
    QByteArray endlessProject = velorinBytesOf(example());
    endlessProject.insert(endlessProject.lastIndexOf("</jnx>"),
                          docWhile(1005, "forever", {}, {}, {}, condition, docLeaf(1009, "work", "integer", {"1"}))
                              .toUtf8());
    const QString file = fileOf("endless.vmq", endlessProject);
    choosePage(pdf);

    QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, window.get(), nullptr);
    DialogAnswerer answers;
    QTimer quitting;
    QObject::connect(&quitting, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->labelText() == "Graphs simulation in progress..." && host->isRunning()) {
            quitting.stop();
            QCoreApplication::quit();
        }
    });
    QTimer::singleShot(0, window.get(), [&] {
        quitting.start(10);
        composer->compositionOpen(file);
    });
    Watchdog watchdog(host->evaluator());
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(velorinWaitDeadlineMs);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    watchdog.end();
    EXPECT_FALSE(watchdog.fired) << "the run was waited for without being stopped";
    EXPECT_FALSE(host->isRunning());
}

// A two-node composition opened from an analysis page is refused with the
// reason; the tabs keep their project, its title and its file, and no Ctrl+S
// changes the composition's file. From the Composer page it opens.
TEST_F(CompositionGuard, ACompositionOpenedFromAnAnalysisPageIsRefusedAsAProject)
{
    const QString project = fileOf("report.2025.v2.vmq", velorinBytesOf(example()));
    const QString nodes = fileOf("two.vmq", twoNodes());
    ASSERT_EQ(openOn(pdf, project), QStringList());
    EXPECT_EQ(title(), "report.2025.v2");
    const QString start = spot->startDate();
    editField();

    const DialogAnswerer *shown = press(QKeySequence::Open, QMessageBox::Discard, {nodes}, 1);
    // Discarded: the refused open leaves the edit on screen all the same.
    ASSERT_EQ(shown->messages().size(), 2);
    EXPECT_EQ(shown->messages().at(0), "Save changes to report.2025.v2.vmq?");
    EXPECT_EQ(shown->messages().at(1), "Unable to open the project " + nodes + ".");
    EXPECT_TRUE(shown->messageBoxes.at(1).informativeText.startsWith(
        "The file holds no project of the analysis pages: it has no node startDate, startHour, endDate, endHour"))
        << shown->messageBoxes.at(1).informativeText.toStdString();
    EXPECT_EQ(title(), "report.2025.v2*");
    EXPECT_EQ(spot->startDate(), start);
    EXPECT_FALSE(composer->holdsComposition());

    for (QWidget *page : {static_cast<QWidget *>(pdf), static_cast<QWidget *>(composer)}) {
        choosePage(page);
        press(QKeySequence::Save);
    }
    EXPECT_TRUE(velorinBytesOf(nodes) == twoNodes()) << "a save wrote over the composition";
    EXPECT_TRUE(velorinBytesOf(project).contains("<value>37</value>"));

    ASSERT_EQ(openOn(composer, nodes), QStringList());
    EXPECT_EQ(title(), "two (composition)");
    EXPECT_EQ(valueOf("rate"), "0.4");
}

// A failed open on the Composer page leaves its composition, its name and
// its file; the box names a composition. A failed open of a project leaves
// them too.
TEST_F(CompositionGuard, AFailedOpenOnTheComposerPageKeepsTheCompositionsName)
{
    const QString rate = fileOf("rate.vmq", twoNodes());
    const QString damaged = fileOf("damaged.vmq", "<!DOCTYPE jnx><jnx><node type=\"real\"");
    ASSERT_EQ(openOn(composer, rate), QStringList());
    typeValue("rate", "0.7");

    const DialogAnswerer *shown = press(QKeySequence::Open, QMessageBox::Discard, {damaged}, 1);
    ASSERT_EQ(shown->messages().size(), 2);
    EXPECT_EQ(shown->messages().at(0), "Save changes to the composition rate.vmq?");
    EXPECT_EQ(shown->messages().at(1), "Unable to open the composition " + damaged + ".");
    EXPECT_FALSE(shown->messageBoxes.at(1).informativeText.isEmpty());
    EXPECT_EQ(title(), "rate* (composition)");
    EXPECT_EQ(valueOf("rate"), "0.7");

    shown = press(QKeySequence::Save);
    EXPECT_EQ(shown->messages(), QStringList());
    EXPECT_TRUE(shown->fileDialogs.isEmpty()) << "Save asked for a name";
    EXPECT_TRUE(velorinBytesOf(rate).contains("<value>0.7</value>"));

    // A failed project open from an analysis page leaves it too.
    choosePage(pdf);
    answerer.reset(new DialogAnswerer);
    window->openProject(damaged);
    // The box does not block: it is waited for.
    ASSERT_TRUE(velorinWaitUntil(
        [&] { return !answerer->messageBoxes.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(answerer->messages(), QStringList("Unable to open the project " + damaged + "."));
    choosePage(composer);
    EXPECT_EQ(title(), "rate (composition)");
    EXPECT_EQ(valueOf("rate"), "0.7");
}

// While the Composer page's composition runs, the node editor changes none
// of its nodes and says why; what was typed before the run reached the node
// before the run read it. Once the run has ended, typing writes again.
TEST_F(CompositionGuard, WhileTheCompositionRunsTheNodeEditorChangesNothing)
{
    ASSERT_EQ(openOn(composer, fileOf("forever.vmq", endless(docLeaf(1, "rate", "real", {"0.4"}, "-400")))),
              QStringList());
    typeInEditor("rate", "0.5", false);
    startComposition();
    EXPECT_EQ(valueOf("rate"), "0.5") << "the edit under way was not written before the run";
    auto *note = composer->findChild<QLabel *>("jnxComposerSceneNodeEditorNote");
    auto *title = composer->findChild<QLineEdit *>("jnxComposerSceneNodeEditorTitle");
    ASSERT_TRUE(note && title);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Read-only during the run.");
    // Read whole at the window's first size: no line of it cut off by the pane.
    window->resize(1200, 750);
    const auto whole = [note] {
        return note->visibleRegion().boundingRect() == note->rect()
            && note->heightForWidth(note->width()) <= note->height();
    };
    EXPECT_TRUE(velorinWaitUntil(whole)) << note->width() << "x" << note->height() << ", shown "
                                         << note->visibleRegion().boundingRect().height() << " of "
                                         << note->heightForWidth(note->width());
    window->resize(1400, 900);

    typeInEditor("rate", "0.9", true);
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::keyClicks(title, "renamed");
    QTest::keyClick(title, Qt::Key_Return);
    typeInEditor("rate", "0.8", false);
    choosePage(pdf);
    EXPECT_EQ(valueOf("rate"), "0.5");
    EXPECT_TRUE(composer->getSceneNode("rate"));
    EXPECT_TRUE(composer->isCompositionRunning());

    stopComposition();
    ASSERT_TRUE(velorinWaitUntil([&] { return !note->isVisible(); }));
    typeValue("rate", "0.9");
}

// Quit with a node that does not heed the stop: told once the bound has
// passed, the run still held; Wait waits as long again and tells again;
// the question goes by itself once the run ends, and the quit goes on.
TEST_F(CompositionGuard, AStopThatDoesNotComeIsToldAndWaitWaitsForIt)
{
    ASSERT_EQ(openOn(composer, fileOf("stubborn.vmq", stubborn())), QStringList());
    startComposition();
    ASSERT_TRUE(velorinWaitUntil([] { return bool(StubbornSimulation::entered); }));
    editField();

    // The wait for the stop takes no input: it shows the busy cursor, which
    // each box after it no longer shows.
    bool busyShown = false;
    QList<bool> busyAtBox;
    const auto busy = [] {
        return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    };
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { busyShown = busyShown || busy(); });
    sampler.start(10);
    QList<ShownBox> shown;
    const bool quit = quitAnswering(
        [&busyAtBox, &busy](QMessageBox *box, int index) {
            busyAtBox << busy();
            if (box->text().endsWith("Stop it and quit?"))
                box->button(QMessageBox::Ok)->click();
            else if (box->text().startsWith("Save changes"))
                box->button(QMessageBox::Discard)->click();
            else if (index == 1)
                clickButton(box, "Wait");
            else
                // Left up: it goes once the run ends.
                StubbornSimulation::released = true;
        },
        shown);
    StubbornSimulation::released = true;
    EXPECT_TRUE(quit);
    EXPECT_FALSE(composer->isCompositionRunning());
    const QString notStopped =
        "The composition stubborn.vmq has not stopped within 5 seconds: a node of it does not heed the stop.";
    const QString lost = "Wait for its end, go back to the window, where it goes on until it ends, or quit anyway: "
                         "its run is cut short, and the files it writes keep their earlier content. Quitting anyway "
                         "asks first about the changes to untitled, which cannot be saved while it runs.";
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.at(0).text, "The composition stubborn.vmq is running on the Composer page. Stop it and quit?");
    for (int k : {1, 2}) {
        EXPECT_EQ(shown.at(k).text, notStopped);
        EXPECT_EQ(shown.at(k).informativeText, lost);
        EXPECT_TRUE(shown.at(k).held);
    }
    EXPECT_EQ(shown.at(3).text, "Save changes to untitled?");
    EXPECT_TRUE(busyShown);
    EXPECT_EQ(busyAtBox, QList<bool>({false, false, false, false}));
    EXPECT_FALSE(QApplication::overrideCursor());
}

// Told that the stop has not come, the user may go back to the window,
// where the run goes on; Quit anyway asks about the changed project first,
// and its Cancel goes back to the window too.
TEST_F(CompositionGuard, AStopThatDoesNotComeLetsTheUserGoBackAndNeverLosesAChangeUnasked)
{
    ASSERT_EQ(openOn(composer, fileOf("stubborn.vmq", stubborn())), QStringList());
    startComposition();
    ASSERT_TRUE(velorinWaitUntil([] { return bool(StubbornSimulation::entered); }));
    editField();
    const QString notStopped =
        "The composition stubborn.vmq has not stopped within 5 seconds: a node of it does not heed the stop.";
    // Each answer that keeps the window ends the test's wait for a quit a
    // little later, any box shown meanwhile recorded.
    const auto keepsTheWindow = [] { QTimer::singleShot(500, [] { QCoreApplication::exit(2); }); };
    for (const QString &answer : {QStringLiteral("Back to the window"), QStringLiteral("Quit anyway")}) {
        SCOPED_TRACE(answer.toStdString());
        QList<ShownBox> shown;
        const bool quit = quitAnswering(
            [&](QMessageBox *box, int) {
                if (box->text().endsWith("Stop it and quit?")) {
                    box->button(QMessageBox::Ok)->click();
                } else if (box->text() == notStopped) {
                    if (answer == "Back to the window")
                        keepsTheWindow();
                    clickButton(box, answer);
                } else {
                    keepsTheWindow();
                    box->button(QMessageBox::Cancel)->click();
                }
            },
            shown);
        EXPECT_FALSE(quit);
        QStringList texts;
        for (const ShownBox &box : shown)
            texts << box.text;
        QStringList expected{"The composition stubborn.vmq is running on the Composer page. Stop it and quit?",
                             notStopped};
        if (answer == "Quit anyway")
            expected << "Save changes to untitled?";
        EXPECT_EQ(texts, expected);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(composer->isCompositionRunning());
    }
    StubbornSimulation::released = true;
    ASSERT_TRUE(velorinWaitUntil([&] { return !composer->isCompositionRunning(); }));
}

// Quit anyway with a node that does not heed the stop ends the program at
// once and cleanly, its window's place stored, though the run still holds;
// a changed project is asked about first.
TEST_F(CompositionGuard, QuitAnywayEndsTheProgramWhileTheRunHolds)
{
    const QString file = fileOf("stubborn.vmq", stubborn());
    // The program started for the test keeps its files in the test's folder.
    const bool temporarySet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", directory.path().toLocal8Bit());
    const auto quitAnyway = [&] {
        openOn(composer, file);
        startComposition();
        velorinWaitUntil([] { return bool(StubbornSimulation::entered); });
        editField();
        QList<ShownBox> shown;
        quitAnswering(
            [](QMessageBox *box, int) {
                // Told on the error stream, which the program's end leaves.
                std::fprintf(stderr, "asked: %s\n", qPrintable(box->text()));
                if (box->text().endsWith("Stop it and quit?"))
                    box->button(QMessageBox::Ok)->click();
                else if (box->text().startsWith("Save changes"))
                    box->button(QMessageBox::Discard)->click();
                else
                    clickButton(box, "Quit anyway");
            },
            shown);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitAnyway(), testing::ExitedWithCode(0),
                "asked: The composition stubborn.vmq has not stopped within 5 seconds.*"
                "asked: Save changes to untitled\\?");
    if (temporarySet)
        qputenv("TMPDIR", temporary);
    else
        qunsetenv("TMPDIR");
    QStringList stored;
    for (QDirIterator found(directory.path(), {"Velorin.conf"}, QDir::Files, QDirIterator::Subdirectories);
         found.hasNext();)
        stored << QString::fromUtf8(velorinBytesOf(found.next()));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().contains("[velorinMainWindow]")) << stored.first().toStdString();
}

// A value left refused (red) in the node editor goes with the question
// about the composition at Quit; with the composition unchanged, Quit asks
// about it alone. Cancel keeps it on screen, Discard quits.
TEST_F(CompositionGuard, AValueLeftRefusedInTheNodeEditorIsAskedAboutAtQuit)
{
    const QString rate = fileOf("rate.vmq", twoNodes());
    const QString refused =
        "The value \"1,5\" typed for the node \"rate\" is refused: a finite real number is expected.";
    ASSERT_EQ(openOn(composer, rate), QStringList());
    typeValue("rate", "0.7");
    typeInEditor("rate", "1,5", true);
    EXPECT_FALSE(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Cancel));
    ASSERT_EQ(answerer->messageBoxes.size(), 1);
    EXPECT_EQ(answerer->messageBoxes.at(0).text, "Save changes to the composition rate.vmq?");
    EXPECT_EQ(answerer->messageBoxes.at(0).informativeText, refused + " It is not kept.");

    // Unchanged, typed but not entered.
    restart();
    ASSERT_EQ(openOn(composer, rate), QStringList());
    typeInEditor("rate", "1,5", false);
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
        EXPECT_EQ(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), answer), answer == QMessageBox::Discard);
        ASSERT_EQ(answerer->messageBoxes.size(), 1);
        EXPECT_EQ(answerer->messageBoxes.at(0).text,
                  "Discard the text typed in the node editor for the composition rate.vmq?");
        EXPECT_EQ(answerer->messageBoxes.at(0).informativeText, refused);
        EXPECT_EQ(composer->findChild<QLineEdit *>("jnxComposerSceneNodeEditorValue")->text(), "1,5");
    }
    EXPECT_TRUE(velorinBytesOf(rate) == twoNodes());
}

// Each document opened from an analysis page and on the Composer page, then
// Ctrl+S there: a project opens from either page, a composition, however
// close to a project, only on the Composer page; a file that does not read
// from neither, nor, from an analysis page, a project of more plants than
// the portfolio holds or one whose isolines values cannot be fed. A refusal
// leaves the tabs, their plots, the Composer page, the title and both files
// as they were, and no file opened other than as a project changes under
// Ctrl+S.
TEST_F(CompositionGuard, AnOpenIsRefusedBeforeItChangesAnythingAndASaveWritesWhatTheDocumentHolds)
{
    const QString noProject = "The file holds no project of the analysis pages: ";
    const struct
    {
        const char *name;
        QByteArray bytes;
        // The start of the reason of the refusal from an analysis page, and
        // on the Composer page; null where the file opens.
        const char *refusedAsProject;
        bool refusedAsComposition;
    } documents[] = {
        {"written.vmq", asWritten(velorinBytesOf(example())), nullptr, false},
        {"spot_run_composition.vmq",
         asWritten(velorinBytesOf(QDir(VELORIN_SOURCE_DIR).filePath("tests/app/projects/spot_run_composition.vmq"))),
         "its node \"simulateSpot\" is a process, which no project holds.", false},
        {"two.vmq", asWritten(twoNodes()), "it has no node startDate, startHour, endDate, endHour", false},
        {"damaged.vmq", "<!DOCTYPE jnx><jnx><node type=\"real\"", "", true},
        {"plants.vmq", asWritten(projectOfPlants(1001)),
         "The project holds 1001 power plants, more than the 1000 the portfolio may hold", false},
        {"isolines.vmq", asWritten(projectOfUnfedIsolines()),
         "The isolines values of the project cannot be fed: the node \"hjbIsoValuesSize\" cannot feed the node "
         "\"hjbIsoValues\".",
         false},
    };
    const QByteArray rateBytes = asWritten(twoNodes());
    for (const auto &document : documents) {
        for (const bool fromAnalysis : {true, false}) {
            SCOPED_TRACE(std::string(document.name)
                         + (fromAnalysis ? " from an analysis page" : " on the Composer page"));
            restart();
            const QString project = fileOf("january.vmq", velorinBytesOf(example()));
            ASSERT_EQ(openOn(pdf, project), QStringList());
            ASSERT_EQ(openOn(composer, fileOf("rate.vmq", rateBytes)), QStringList());
            const QString file = fileOf(document.name, document.bytes);
            const QStringList tabsBefore = tabsState();
            const QStringList composerBefore = composerState();

            QWidget *page = fromAnalysis ? static_cast<QWidget *>(pdf) : static_cast<QWidget *>(composer);
            choosePage(page);
            const bool refused = fromAnalysis ? document.refusedAsProject != nullptr : document.refusedAsComposition;
            answerer.reset(new DialogAnswerer);
            window->openProject(file);
            // The box of a refusal does not block: it is waited for.
            ASSERT_TRUE(velorinWaitUntil([&] {
                return (!refused || !answerer->messageBoxes.isEmpty()) && !QApplication::activeModalWidget();
            }));
            const QString base = QFileInfo(file).completeBaseName();
            if (refused) {
                ASSERT_EQ(answerer->messages(), QStringList(QString(fromAnalysis ? "Unable to open the project %1."
                                                                                 : "Unable to open the composition %1.")
                                                                .arg(file)));
                const QString reason = answerer->messageBoxes.first().informativeText;
                const QString expected = QString::fromUtf8(fromAnalysis ? document.refusedAsProject : "");
                EXPECT_FALSE(reason.isEmpty());
                EXPECT_TRUE(reason.startsWith(expected) || reason.startsWith(noProject + expected))
                    << reason.toStdString();
                EXPECT_EQ(tabsState(), tabsBefore);
                EXPECT_EQ(composerState(), composerBefore);
                choosePage(pdf);
                EXPECT_EQ(title(), "january");
            } else {
                EXPECT_EQ(answerer->messages(), QStringList());
                EXPECT_EQ(title(), fromAnalysis ? base : base + " (composition)");
            }

            choosePage(page);
            DialogAnswerer *shown = press(QKeySequence::Save);
            EXPECT_EQ(shown->messages(), QStringList());
            EXPECT_TRUE(shown->fileDialogs.isEmpty());
            if (!(fromAnalysis && !refused))
                EXPECT_TRUE(velorinBytesOf(file) == document.bytes) << "the file was written";
            if (refused && !fromAnalysis)
                EXPECT_TRUE(velorinBytesOf(directory.filePath("rate.vmq")) == rateBytes);
            if (HasFailure())
                return;
        }
    }
}

// Every project the program wrote, now and before, opens from an analysis
// page, whatever nodes of its own kinds it holds.
TEST_F(CompositionGuard, EveryProjectTheProgramWroteOpensFromAnAnalysisPage)
{
    const QDir source(VELORIN_SOURCE_DIR);
    for (const QString &project :
         {source.filePath("examples/example.vmq"), source.filePath("tests/damaged/repro/german_dates_old.vmq"),
          source.filePath("tests/damaged/repro/old_example_berlin.vmq"),
          source.filePath("tests/damaged/repro/isolines_value_saved.vmq"),
          source.filePath("tests/damaged/repro/plant_never_producing.vmq")}) {
        SCOPED_TRACE(project.toStdString());
        const QString copy = fileOf(QFileInfo(project).fileName(), velorinBytesOf(project));
        EXPECT_EQ(openOn(pdf, copy), QStringList());
        EXPECT_EQ(title(), QFileInfo(project).completeBaseName());
    }
}

// A composition saved on the Composer page keeps the graphs data it was
// opened with, while the analysis pages show another project's in views of
// the same names.
TEST_F(CompositionGuard, ACompositionsSaveWritesItsOwnGraphsDataNotTheAnalysisPages)
{
    ASSERT_EQ(openOn(pdf, fileOf("three.vmq", projectOfThreeSpotPoints())), QStringList());
    const QByteArray week = asWritten(velorinBytesOf(example()));
    ASSERT_TRUE(week.contains("title=\"ElectricityMarketSpotPriceGraphsDataFile\""));
    const QString composition = fileOf("week.vmq", week);
    ASSERT_EQ(openOn(composer, composition), QStringList());
    const QString shown = spot->spotView()->views().value("ElectricityMarketSpotPrice")->content();
    ASSERT_TRUE(shown.startsWith("3\n")) << shown.left(40).toStdString();

    DialogAnswerer *saved = press(QKeySequence::Save);
    EXPECT_EQ(saved->messages(), QStringList());
    const QByteArray written = velorinBytesOf(composition);
    EXPECT_TRUE(written == week) << "the composition's file changed";
    const int node = written.indexOf("title=\"ElectricityMarketSpotPriceGraphsDataFile\"");
    EXPECT_EQ(written.mid(written.indexOf("<content>", node), 13), QByteArray("<content>169\n"));
}

// A composition whose file node names the spot view but was stored without
// content, opened, run and saved on the Composer page before and after a
// project opens on the analysis pages: the node carries no content, each
// save writes the composition as it was, and the project's spot path stays
// the project's.
TEST_F(CompositionGuard, AFileNodeStoredEmptyTakesNothingFromTheAnalysisPages)
{
    const QByteArray stored = asWritten(
        docWrap(docLeaf(0, "spotData", "file", {"ElectricityMarketSpotPrice"}) + docLeaf(1, "label", "string", {"kept"}))
            .toUtf8());
    ASSERT_FALSE(stored.contains("<content>")) << stored.toStdString();
    const QString composition = fileOf("empty.vmq", stored);
    const QString project = fileOf("three.vmq", projectOfThreeSpotPoints());
    int runs = 0;
    QObject::connect(host, &velorinComposer::evaluationStopped, [&runs] { ++runs; });
    const auto spotShown = [this] {
        return spot->spotView()->views().value("ElectricityMarketSpotPrice")->content();
    };
    const auto spotStored = [](const QString &file) {
        const QByteArray bytes = velorinBytesOf(file);
        const int node = bytes.indexOf("title=\"ElectricityMarketSpotPriceGraphsDataFile\"");
        return node < 0 ? QByteArray("(no node)") : bytes.mid(bytes.indexOf("<content>", node), 11);
    };
    const auto nodeContent = [this] {
        jnxComposerSceneNode *node = composer->getSceneNode("spotData");
        auto *file = node ? dynamic_cast<jnxComposerNodeFile *>(node->wrapee()) : nullptr;
        return file ? file->content().toStdString() : std::string("(no file node)");
    };

    for (const bool projectShown : {false, true}) {
        SCOPED_TRACE(projectShown ? "the project shown" : "no project shown yet");
        ASSERT_EQ(openOn(composer, composition), QStringList());
        EXPECT_EQ(nodeContent(), "");

        const int before = runs;
        pressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        ASSERT_TRUE(velorinWaitUntil([&] { return runs > before && !composer->isCompositionRunning(); }))
            << "the run did not end";
        EXPECT_EQ(nodeContent(), "");

        EXPECT_EQ(press(QKeySequence::Save)->messages(), QStringList());
        EXPECT_TRUE(velorinBytesOf(composition) == stored) << velorinBytesOf(composition).toStdString();
        ASSERT_EQ(openOn(composer, composition), QStringList());
        EXPECT_EQ(nodeContent(), "");

        ASSERT_EQ(openOn(pdf, project), QStringList());
        ASSERT_TRUE(spotShown().startsWith("3\n")) << spotShown().left(40).toStdString();
        EXPECT_EQ(press(QKeySequence::Save)->messages(), QStringList());
        EXPECT_EQ(spotStored(project), QByteArray("<content>3\n"));
    }
}

// An untitled changed composition saved at "Save changes to the composition
// untitled?": the file dialog names the composition, not a project.
TEST_F(CompositionGuard, TheSaveDialogOfAnUntitledCompositionNamesIt)
{
    ASSERT_TRUE(host->read(QString::fromUtf8(twoNodes())));
    choosePage(composer);
    typeValue("rate", "0.7");
    EXPECT_EQ(title(), "untitled* (composition)");
    EXPECT_FALSE(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Save));
    EXPECT_EQ(answerer->messages(), QStringList("Save changes to the composition untitled?"));
    ASSERT_EQ(answerer->fileDialogs.size(), 1);
    EXPECT_EQ(answerer->fileDialogs.first().caption, "Save the composition untitled as ...");
}

// The Open dialog names what it opens: a composition on the Composer page,
// a project on an analysis page.
TEST_F(CompositionGuard, TheOpenDialogNamesTheDocumentOfItsPage)
{
    const struct
    {
        QWidget *page;
        const char *caption;
    } pages[] = {{composer, "Open a composition"}, {pdf, "Open project"}};
    for (const auto &p : pages) {
        choosePage(p.page);
        DialogAnswerer *shown = press(QKeySequence::Open, QMessageBox::Ok, {}, 1);
        ASSERT_EQ(shown->fileDialogs.size(), 1) << p.caption;
        EXPECT_EQ(shown->fileDialogs.first().caption, p.caption);
        EXPECT_EQ(shown->messages(), QStringList());
    }
}

// One file opened as both documents, each changed: a save of either asks
// first, naming them one file; kept, nothing is written and the quit
// stops; agreed, each is written in turn, the last save's document stays.
TEST_F(CompositionGuard, BothDocumentsOfOneFileAskBeforeOneIsSavedOverTheOther)
{
    const QString file = fileOf("a.vmq", velorinBytesOf(example()));
    const QByteArray before = velorinBytesOf(file);
    ASSERT_EQ(openOn(pdf, file), QStringList());
    ASSERT_EQ(openOn(composer, file), QStringList());
    typeValue("numberOfBins", "41");
    editField();
    choosePage(composer);
    const QString oneFile = "The project of the analysis pages and the composition of the Composer page are one file, "
                            "a.vmq.";
    const auto quits = [&](AnswerByText &answers) {
        Q_UNUSED(answers);
        QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, window.get(), nullptr);
        QTimer stays;
        stays.setSingleShot(true);
        QObject::connect(&stays, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        QTimer::singleShot(0, window.get(), [&] {
            pressKeys(QKeySequence(Qt::CTRL | Qt::Key_Q));
            stays.start(1000);
        });
        return QCoreApplication::exec() == 0;
    };
    {
        AnswerByText answers([&](const QString &text) {
            return text == oneFile ? QMessageBox::Cancel : QMessageBox::Save;
        });
        EXPECT_FALSE(quits(answers));
        EXPECT_EQ(answers.texts, QStringList({"Save changes to the composition a.vmq?", oneFile}));
        EXPECT_TRUE(velorinBytesOf(file) == before) << "a save wrote over the other document unasked";
    }
    {
        AnswerByText answers([](const QString &) { return QMessageBox::Save; });
        EXPECT_TRUE(quits(answers));
        EXPECT_EQ(answers.texts,
                  QStringList({"Save changes to the composition a.vmq?", oneFile, "Save changes to a.vmq?", oneFile}));
        EXPECT_TRUE(velorinBytesOf(file).contains("title=\"numberOfBins\" id=\"99\"><value>37</value>"))
            << "the project saved last is not the file's";
    }
}

// Project A (every stored spot price times 1.2) on the analysis pages, the
// example as composition B on the Composer page, B run there, each saved:
// B's file holds B's curves alone, though B drew them beside A's into the
// analysis pages' views of the same names. That draw changed the project:
// its title says so, Quit asks about it, and its save stores what the pages
// show. A saved before B's run holds A's curves alone.
TEST_F(CompositionGuard, EachDocumentStoresItsOwnCurvesAndAComposerRunChangesTheProject)
{
    const QByteArray spotNode = "ElectricityMarketSpotPriceGraphsDataFile";
    const QByteArray exampleBytes = velorinBytesOf(example());
    const QByteArray projectBytes = exampleSpotTimes(1.2);
    ASSERT_EQ(curvesOf(storedContent(projectBytes, spotNode)).size(), 1);
    ASSERT_NE(curvesOf(storedContent(projectBytes, spotNode)), curvesOf(storedContent(exampleBytes, spotNode)));
    const QList<QByteArray> nodes = graphsDataNodes(exampleBytes);
    ASSERT_GE(nodes.size(), 10);
    ASSERT_TRUE(nodes.contains(spotNode));

    ASSERT_EQ(openOn(spot, fileOf("a.vmq", projectBytes)), QStringList());
    const QString before = directory.filePath("before.vmq");
    ASSERT_TRUE(saveProjectAs(before, "Ascii project (*.vmq)"));
    const QByteArray beforeBytes = velorinBytesOf(before);
    for (const QByteArray &node : nodes)
        EXPECT_EQ(curvesOf(storedContent(beforeBytes, node)), curvesOf(storedContent(projectBytes, node)))
            << node.toStdString();
    EXPECT_EQ(title(), "before");

    const QString composition = fileOf("b.vmq", exampleBytes);
    ASSERT_EQ(openOn(composer, composition), QStringList());
    choosePage(spot);
    EXPECT_EQ(title(), "before") << "opening the composition changed the project";

    choosePage(composer);
    int runs = 0;
    QObject::connect(host, &velorinComposer::evaluationStopped, [&runs] { ++runs; });
    pressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    ASSERT_TRUE(velorinWaitUntil([&] { return runs > 0 && !composer->isCompositionRunning(); }))
        << "the run did not end";
    const QString shown = spot->spotView()->views().value("ElectricityMarketSpotPrice")->content();
    ASSERT_EQ(curvesOf(shown.toLatin1()).size(), 2) << "the run drew no curve beside the project's";

    EXPECT_EQ(press(QKeySequence::Save)->messages(), QStringList());
    const QByteArray compositionBytes = velorinBytesOf(composition);
    for (const QByteArray &node : nodes)
        EXPECT_EQ(curvesOf(storedContent(compositionBytes, node)), curvesOf(storedContent(exampleBytes, node)))
            << node.toStdString();

    choosePage(spot);
    EXPECT_EQ(title(), "before*");
    EXPECT_FALSE(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), QMessageBox::Cancel));
    EXPECT_EQ(answerer->messages(), QStringList("Save changes to before.vmq?"));
    answerer.reset();

    const QString after = directory.filePath("after.vmq");
    ASSERT_TRUE(saveProjectAs(after, "Ascii project (*.vmq)"));
    EXPECT_EQ(title(), "after");
    const QByteArray afterBytes = velorinBytesOf(after);
    EXPECT_EQ(curvesOf(storedContent(afterBytes, spotNode)), curvesOf(shown.toLatin1()));
    EXPECT_TRUE(velorinBytesOf(before) == beforeBytes) << "the project saved before the run was written";
}

} // namespace
