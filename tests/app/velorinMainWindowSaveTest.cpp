// Saves that cannot be written, as the user meets them through the window: the
// project file stays as it was, the message box names the cause, and the
// Open or Quit that asked for the save asks again.
#include "velorinSmallFileSystem.h"
#include "velorinWaitUntil.h"
#include "velorinWindowTestSuite.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

#include <unistd.h>

namespace {

QAction *actionNamed(QObject *owner, const QString &text)
{
    for (QAction *action : owner->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Answers the message boxes in turn with the buttons given (a box without
// that button, or shown after the last answer, is closed by Escape) and
// records their texts; closes and counts the file dialogs unless told to
// leave them.
class SequenceAnswerer : public QObject
{
public:
    explicit SequenceAnswerer(const QList<QMessageBox::StandardButton> &answers, bool closeFileDialogs = true)
        : answers(answers), closeFileDialogs(closeFileDialogs)
    {
        connect(&timer, &QTimer::timeout, this, &SequenceAnswerer::poll);
        timer.start(10);
    }

    struct Box
    {
        QString text;
        QString informativeText;
    };
    QList<Box> boxes;
    int fileDialogs = 0;

    QStringList texts() const
    {
        QStringList list;
        for (const Box &box : boxes)
            list << box.text;
        return list;
    }

private:
    void poll()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || seen.contains(window))
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(window)) {
                seen << box;
                boxes << Box{box->text(), box->informativeText()};
                const int next = boxes.size() - 1;
                QAbstractButton *button = next < answers.size() ? box->button(answers.at(next)) : nullptr;
                if (button)
                    button->click();
                else
                    box->reject();
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(window);
            if (dialog && closeFileDialogs) {
                seen << dialog;
                ++fileDialogs;
                static_cast<QDialog *>(dialog)->reject();
                return;
            }
        }
    }

    QTimer timer;
    QList<QMessageBox::StandardButton> answers;
    bool closeFileDialogs;
    QList<QPointer<QWidget>> seen;
};

class MainWindowSave : public velorinWindowTestSuite
{
protected:
    // Types a number of bins into the distribution page, as a user does.
    void editField()
    {
        choosePage(pdf);
        auto *bins = qobject_cast<QLineEdit *>(formField(pdf, "Parameters", "Number of bins"));
        ASSERT_TRUE(bins);
        bins->selectAll();
        QTest::keyClicks(bins, "37");
    }
};

// The project of 70 plants (156 KB) saved over the example (83 KB) on a file
// system with no room for it, in each form, through the "Save as" dialog.
TEST_F(MainWindowSave, ASaveThatDoesNotFitLeavesTheEarlierFileAndSaysWhy)
{
    velorinSmallFileSystem disk(160);
    if (!disk.isValid())
        GTEST_SKIP() << disk.failure().toStdString();
    const QString project = disk.filePath("project.vmq");
    ASSERT_TRUE(QFile::copy(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq"), project));
    const QByteArray before = contentOf(project);
    ASSERT_EQ(openProject(QDir(VELORIN_SOURCE_DIR).filePath("tests/app/projects/large_70_plants.vmq")),
              QStringList());
    ASSERT_EQ(portfolio->numberOfPowerPlants(), 70u);
    ASSERT_TRUE(disk.leaveFree(8));

    for (const char *filter : {"Ascii project (*.vmq)", "Binary project (*.vmq)"}) {
        SCOPED_TRACE(filter);
        // The dialog asks whether to replace the file: Yes.
        SequenceAnswerer answerer({QMessageBox::Yes, QMessageBox::Ok}, false);
        answerSaveDialog(project, filter);
        EXPECT_FALSE(window->saveProjectAs());
        ASSERT_EQ(answerer.boxes.size(), 2) << answerer.texts().join(" | ").toStdString();
        EXPECT_EQ(answerer.boxes.last().text, "Unable to save the project to " + project + ".");
        EXPECT_TRUE(answerer.boxes.last().informativeText.contains("No space left on device"))
            << answerer.boxes.last().informativeText.toStdString();
        EXPECT_TRUE(contentOf(project) == before) << "the earlier file, byte for byte";
        EXPECT_EQ(QDir(disk.filePath(".")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"filler", "project.vmq"}));
    }
}

// A save asked for by Open's or Quit's "Save changes?" that fails on a
// read-only target names the cause, then the question comes again: Cancel
// keeps the work on screen, Discard goes on with the Open.
TEST_F(MainWindowSave, AFailedSaveFromSaveChangesNamesTheCauseAndAsksAgain)
{
    // Root writes anywhere but on a file system mounted read-only.
    velorinSmallFileSystem disk(1024);
    const bool root = ::geteuid() == 0;
    if (root && !disk.isValid())
        GTEST_SKIP() << disk.failure().toStdString();
    const QString project = root ? disk.filePath("kept.vmq") : directory.filePath("kept.vmq");
    window->saveProjectAs(project);
    ASSERT_TRUE(QFile::exists(project));
    const QByteArray before = contentOf(project);
    if (root)
        ASSERT_TRUE(disk.setReadOnly());
    else
        ASSERT_TRUE(QFile::setPermissions(project, QFileDevice::ReadOwner));
    const QString cause = "Existing file " + project + " is not writable";
    const QString question = "Save changes to kept.vmq?";
    const QString failure = "Unable to save the project to " + project + ".";

    const struct
    {
        const char *name;
        const char *action;
        QMessageBox::StandardButton second;
        QStringList boxes;
        // File dialogs opened: Open's, once the work may go.
        int fileDialogs;
    } cases[] = {
        {"open, then cancel", "Open", QMessageBox::Cancel, {question, failure, question}, 0},
        {"quit, then cancel", "Quit", QMessageBox::Cancel, {question, failure, question}, 0},
        {"open, then discard", "Open", QMessageBox::Discard, {question, failure, question}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        editField();
        SequenceAnswerer answerer({QMessageBox::Save, QMessageBox::Ok, c.second});
        actionNamed(window.get(), c.action)->trigger();
        ASSERT_TRUE(velorinWaitUntil([&] {
            return answerer.boxes.size() >= c.boxes.size() && answerer.fileDialogs >= c.fileDialogs &&
                   !QApplication::activeModalWidget();
        })) << answerer.texts().join(" | ").toStdString();
        EXPECT_EQ(answerer.texts(), c.boxes);
        EXPECT_TRUE(answerer.boxes.value(1).informativeText.contains(cause))
            << answerer.boxes.value(1).informativeText.toStdString();
        EXPECT_EQ(answerer.fileDialogs, c.fileDialogs);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(contentOf(project) == before);
        auto *bins = qobject_cast<QLineEdit *>(formField(pdf, "Parameters", "Number of bins"));
        EXPECT_EQ(bins->text(), "37") << "the work stays on screen";
    }
}

} // namespace
