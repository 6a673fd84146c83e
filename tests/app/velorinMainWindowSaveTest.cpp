// Saves that cannot be written, as the user meets them through the window: the
// project file stays as it was, the message box names the cause, and the
// Open or Quit that asked for the save asks again.
#include "jnxBackgroundRun.h"
#include "velorinFileBytes.h"
#include "velorinSmallFileSystem.h"
#include "velorinWaitUntil.h"
#include "velorinWindowTestSuite.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QThreadPool>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The file's inode number, 0 when it cannot be read: a file replaced by
// another (a save through a file beside it) changes it, one written in place
// keeps it.
ino_t inodeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Root passes the permission checks of files and folders while the calling
// thread holds CAP_DAC_OVERRIDE (or CAP_DAC_READ_SEARCH): while this lives
// the thread, and the pool threads it starts, go without them, so that a folder without write permission
// refuses new files to root too. Other users are checked anyway.
class PermissionChecks
{
public:
    PermissionChecks()
    {
        if (::geteuid() != 0) {
            applied = true;
            return;
        }
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        // A thread starts with the capabilities of the thread that starts it:
        // the pools' threads are ended, so that those the save starts anew
        // give them up too, and again when this goes.
        QThreadPool::globalInstance()->waitForDone();
        jnxBackgroundRun::endThreads();
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        dropped = applied = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~PermissionChecks()
    {
        if (!dropped)
            return;
        QThreadPool::globalInstance()->waitForDone();
        jnxBackgroundRun::endThreads();
        ::syscall(SYS_capset, &header, saved);
    }
    PermissionChecks(const PermissionChecks &) = delete;
    PermissionChecks &operator=(const PermissionChecks &) = delete;

    bool areApplied() const { return applied; }

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
    bool applied = false;
    bool dropped = false;
};

// The folder allows its owner to read and enter it only while this lives.
class ClosedFolder
{
public:
    explicit ClosedFolder(const QString &path) : path(path), permissions(QFile::permissions(path))
    {
        closed = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~ClosedFolder() { QFile::setPermissions(path, permissions); }
    ClosedFolder(const ClosedFolder &) = delete;
    ClosedFolder &operator=(const ClosedFolder &) = delete;

    bool isClosed() const { return closed; }

private:
    QString path;
    QFileDevice::Permissions permissions;
    bool closed = false;
};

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
        // The texts of its buttons.
        QStringList buttons;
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
                QStringList buttons;
                for (QAbstractButton *button : box->buttons())
                    buttons << button->text().remove('&');
                boxes << Box{box->text(), box->informativeText(), buttons};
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
    const QByteArray before = velorinBytesOf(project);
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
        EXPECT_TRUE(velorinBytesOf(project) == before) << "the earlier file, byte for byte";
        EXPECT_EQ(QDir(disk.filePath(".")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"filler", "project.vmq"}));
    }
}

// A project whose file may be written, in a folder where no new file may be
// made: Save writes the file in place, as saves did before they went
// through a file beside it, and says nothing. Root is held to the folder's
// permissions by giving up, on this thread, the capabilities that pass them.
TEST_F(MainWindowSave, ASaveInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    ASSERT_TRUE(QDir(directory.path()).mkdir("closed"));
    const QDir folder(directory.filePath("closed"));
    const QString project = folder.filePath("project.vmq");
    window->saveProjectAs(project);
    ASSERT_TRUE(QFile::exists(project));
    const QByteArray before = velorinBytesOf(project);
    const ino_t inode = inodeOf(project);
    editField();

    const ClosedFolder closed(folder.path());
    ASSERT_TRUE(closed.isClosed());
    const PermissionChecks checks;
    if (!checks.areApplied())
        GTEST_SKIP() << "root cannot give up passing permission checks here: " << qt_error_string(errno).toStdString();
    QFile probe(folder.filePath("probe"));
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder takes new files";

    SequenceAnswerer answerer({});
    actionNamed(window.get(), "Save")->trigger();
    EXPECT_EQ(answerer.texts(), QStringList());
    const QByteArray after = velorinBytesOf(project);
    EXPECT_FALSE(after == before) << "the edit is not saved";
    EXPECT_EQ(inodeOf(project), inode) << "the file was replaced, not written in place";
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList("project.vmq"));
    // What was written reads back as the project with its edit.
    EXPECT_EQ(openProject(project), QStringList());
    auto *bins = qobject_cast<QLineEdit *>(formField(pdf, "Parameters", "Number of bins"));
    ASSERT_TRUE(bins);
    EXPECT_EQ(bins->text(), "37");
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
    const QByteArray before = velorinBytesOf(project);
    if (root)
        ASSERT_TRUE(disk.setReadOnly());
    else
        ASSERT_TRUE(QFile::setPermissions(project, QFileDevice::ReadOwner));
    // Said once: the message names the file, the reason what refuses it.
    const QString cause = root ? "Neither the file nor its folder may be written." : "The file may not be written.";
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
        EXPECT_EQ(answerer.boxes.value(1).informativeText, cause);
        // Asked again, the question offers to save elsewhere.
        EXPECT_FALSE(answerer.boxes.value(0).buttons.contains("Save As...")) << answerer.boxes.value(0).buttons.join('|').toStdString();
        EXPECT_TRUE(answerer.boxes.value(2).buttons.contains("Save As...")) << answerer.boxes.value(2).buttons.join('|').toStdString();
        EXPECT_EQ(answerer.fileDialogs, c.fileDialogs);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(velorinBytesOf(project) == before);
        auto *bins = qobject_cast<QLineEdit *>(formField(pdf, "Parameters", "Number of bins"));
        EXPECT_EQ(bins->text(), "37") << "the work stays on screen";
    }
}

} // namespace

// The project's file replaced by another program after it was saved (its
// save by a rename): Save says another file took its name and leaves that
// file; Save As to the same name, its "replace?" answered Yes, saves, and
// Save after it writes without a word.
TEST_F(MainWindowSave, ANameAnotherProgramReplacedIsSavedAgainThroughSaveAs)
{
    const QString project = directory.filePath("project.vmq");
    window->saveProjectAs(project);
    ASSERT_TRUE(QFile::exists(project));
    editField();
    const QByteArray theirs("another program's file\n");
    ASSERT_TRUE(velorinWriteBytes(directory.filePath("theirs.tmp"), theirs));
    ASSERT_TRUE(QFile::rename(directory.filePath("theirs.tmp"), directory.filePath("other.vmq")));
    ASSERT_EQ(::rename(QFile::encodeName(directory.filePath("other.vmq")).constData(),
                       QFile::encodeName(project).constData()),
              0);
    {
        SequenceAnswerer answerer({QMessageBox::Ok});
        EXPECT_FALSE(window->saveProject());
        ASSERT_EQ(answerer.boxes.size(), 1) << answerer.texts().join(" | ").toStdString();
        EXPECT_EQ(answerer.boxes.first().text, "Unable to save the project to " + project + ".");
        EXPECT_TRUE(answerer.boxes.first().informativeText.contains("nother file took its name"))
            << answerer.boxes.first().informativeText.toStdString();
        EXPECT_TRUE(velorinBytesOf(project) == theirs);
    }
    {
        // The dialog asks whether to replace the file: Yes.
        SequenceAnswerer answerer({QMessageBox::Yes}, false);
        answerSaveDialog(project, "Ascii project (*.vmq)");
        EXPECT_TRUE(window->saveProjectAs());
        EXPECT_EQ(answerer.boxes.size(), 1) << answerer.texts().join(" | ").toStdString();
        EXPECT_FALSE(velorinBytesOf(project) == theirs);
    }
    editField();
    SequenceAnswerer answerer({});
    EXPECT_TRUE(window->saveProject());
    EXPECT_EQ(answerer.texts(), QStringList());
}
