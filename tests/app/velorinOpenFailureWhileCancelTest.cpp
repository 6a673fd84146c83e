// Opens through the window whose parse fails while the user presses Cancel
// on the "Reading" progress dialog: the window tells the failure, as it does
// without the Cancel. An open whose parse ended on that Cancel is no failure
// and shows no message. Which of the two an open is depends on where the
// parse stood when Cancel came, not on the file: the same damaged file is
// opened both ways.
#include "velorinComposerTab.h"
#include "velorinWindowTestSuite.h"

#include <jnxBackgroundRun.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// A composition document of many nodes, about 1.7 MB, which its parse reads
// piece after piece, looking at the stop flag before it reads each. Its
// last byte is damaged (no UTF-8): the parse fails on the last piece, as
// soon as it has read it, without another look at the flag.
QByteArray damagedAtItsEnd()
{
    QByteArray text = "<!DOCTYPE jnx>\n<jnx>\n";
    for (int k = 1; k <= 20000; ++k)
        text += QStringLiteral("<node x=\"%1\" y=\"0\" type=\"real\" title=\"rate %1\" id=\"%1\">"
                               "<value>0.4</value></node>\n")
                    .arg(k)
                    .toUtf8();
    text += "</jnx>\n";
    text[text.size() - 1] = '\xFF';
    return text;
}

// How far into file the process has read it, whichever thread reads: the
// largest offset of the descriptors open on it, -1 while none is (Linux).
qint64 readUpTo(const QString &file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    qint64 offset = -1;
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() != target)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("pos:"))
                offset = std::max(offset, line.mid(4).trimmed().toLongLong());
    }
    return offset;
}

// Keeps every computation thread busy until released (there are as many
// as the machine runs threads at once): a computation started meanwhile
// waits, queued, for one, so that a parse begins only when the test lets it.
class HeldComputationThreads
{
public:
    HeldComputationThreads()
    {
        for (int k = 0; k < threads; ++k)
            holding.push_back(jnxBackgroundRun::start([this] {
                ++held;
                while (!released)
                    QThread::msleep(1);
            }));
    }
    ~HeldComputationThreads()
    {
        release();
        for (QFuture<void> &future : holding)
            future.waitForFinished();
    }

    // Whether every thread is taken by now.
    bool allHeld() const { return held == threads; }
    void release() { released = true; }

private:
    const int threads = std::max(1, QThread::idealThreadCount());
    std::atomic<int> held{0};
    std::atomic<bool> released{false};
    std::vector<QFuture<void>> holding;
};

class OpenFailureWhileCancel : public velorinWindowTestSuite
{
protected:
    // When Cancel is clicked on the dialog of the read: before the parse
    // took the file's first piece, or once it has taken the last one, after
    // which it no longer looks at the stop flag.
    enum Moment { BeforeTheParse, AfterTheLastCheck };

    struct Opened
    {
        // Whether Cancel was clicked on the read's dialog, and how far the
        // file had been read then.
        bool clicked = false;
        qint64 readAtClick = -1;
        QList<DialogAnswerer::MessageBox> boxes;
    };

    // Opens the file through the window with page current, Cancel clicked
    // on the "Reading" dialog at that moment; the message boxes shown.
    Opened openCancelled(QWidget *page, const QString &file, Moment moment)
    {
        Opened opened;
        choosePage(page);
        if (HasFatalFailure())
            return opened;
        const qint64 size = QFileInfo(file).size();
        HeldComputationThreads threads;
        if (!velorinWaitUntil([&threads] { return threads.allHeld(); })) {
            ADD_FAILURE() << "the computation threads stay busy";
            return opened;
        }
        const QString label = "Reading " + QFileInfo(file).fileName();
        // The dialog is up while the parse still waits for a thread. Before
        // the parse, Cancel is clicked at once. After the last check, the
        // parse is let go and Cancel clicked once it has read the file to
        // its end: its last look at the flag came before that read, and the
        // window thread, held here until the click, cannot take the end of
        // the parse before it.
        QTimer canceller;
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (opened.clicked || !dialog || dialog->labelText() != label)
                return;
            opened.clicked = true;
            if (moment == AfterTheLastCheck) {
                threads.release();
                const QDeadlineTimer deadline(velorinWaitDeadlineMs);
                while (readUpTo(file) < size && !deadline.hasExpired())
                    QThread::msleep(1);
            }
            opened.readAtClick = readUpTo(file);
            auto *button = dialog->findChild<QPushButton *>();
            EXPECT_TRUE(button);
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            threads.release();
        });
        canceller.start(5);
        DialogAnswerer answerer;
        window->openProject(file);
        canceller.stop();
        threads.release();
        // A failure's box opens without blocking, before the open returns:
        // it is answered once no box is up.
        const auto messageBoxUp = [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMessageBox *>(widget) && widget->isVisible())
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(velorinWaitUntil([&] { return !messageBoxUp(); })) << "a box was not answered";
        opened.boxes = answerer.messageBoxes;
        return opened;
    }
};

} // namespace

// The file is damaged at its end; Cancel is pressed on the dialog of its
// read, on an analysis page (a project) and on the Composer page (a
// composition). Pressed once the parse has taken the last piece, it comes
// too late: the parse fails on the damage and the window says so, naming
// the damage. Pressed before the parse began, the open ends on it: nothing
// is said.
TEST_F(OpenFailureWhileCancel, AFailureWithCancelPressedMeanwhileIsToldACancelledParseIsNot)
{
    const QString file = directory.filePath("damaged.vmq");
    const QByteArray bytes = damagedAtItsEnd();
    const qint64 size = bytes.size();
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), size);
    }
    auto *composer = window->findChild<velorinComposerTab *>();
    ASSERT_TRUE(composer);
    const struct
    {
        const char *name;
        QWidget *page;
        Moment moment;
        QString message;
    } cases[] = {
        {"a project, Cancel after the parse's last look at it", pdf, AfterTheLastCheck,
         "Unable to open the project " + file + "."},
        {"a composition, Cancel after the parse's last look at it", composer, AfterTheLastCheck,
         "Unable to open the composition " + file + "."},
        {"a project, Cancel before the parse", pdf, BeforeTheParse, QString()},
        {"a composition, Cancel before the parse", composer, BeforeTheParse, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = openCancelled(c.page, file, c.moment);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(opened.clicked) << "no dialog of the read came up";
        if (c.moment == AfterTheLastCheck)
            EXPECT_EQ(opened.readAtClick, size) << "the parse never read the whole file";
        else
            EXPECT_LT(opened.readAtClick, size) << "the parse had begun";
        if (c.message.isEmpty()) {
            EXPECT_TRUE(opened.boxes.isEmpty()) << opened.boxes.value(0).text.toStdString();
            continue;
        }
        ASSERT_EQ(opened.boxes.size(), 1);
        EXPECT_EQ(opened.boxes.first().text.toStdString(), c.message.toStdString());
        EXPECT_TRUE(opened.boxes.first().informativeText.contains("byte 0xFF, which is not UTF-8"))
            << opened.boxes.first().informativeText.toStdString();
        EXPECT_FALSE(opened.boxes.first().informativeText.contains("cancel"))
            << opened.boxes.first().informativeText.toStdString();
    }
}
