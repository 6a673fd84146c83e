/*
 * Tests the logger, the cloning of data objects, the type factories, the file helpers and the line
 * reader. Messages are observed through a Qt message handler that appends to one shared list, so a
 * LogCapture must live around the calls whose messages a test counts. The logger and the factories
 * are process-wide instances: a level or a registration made in one test is still there in the
 * next, which is why levels are saved and put back. The line reader is checked against fixed texts
 * first, then against QTextStream on random files.
 */
#include "jnxAbstractData.h"
#include "jnxAbstractDataFactory.h"
#include "jnxAbstractProcessFactory.h"
#include "jnxAbstractView.h"
#include "jnxAbstractViewFactory.h"
#include "jnxFile.h"
#include "jnxLineReader.h"
#include "jnxLogger.h"
#include "jnxMath.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <memory>
#include <limits>
#include <random>
#include <string>

namespace {
// A Qt message handler is a plain function without state of its own, so the messages go to this
// shared list. It has no lock: log from the test's own thread while a capture lives.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

class LogCapture
{
public:
    // Clears the list, so counts start from zero. A capture nested in another would empty the
    // outer one's messages too.
    LogCapture() : previous(qInstallMessageHandler(capture)) { captured.clear(); }
    ~LogCapture() { qInstallMessageHandler(previous); }

private:
    QtMessageHandler previous;
};

// The implicit copy constructor takes value along, which is what brings it into a clone.
class jnxTestDataPrivate : public jnxAbstractDataPrivate
{
public:
    using jnxAbstractDataPrivate::jnxAbstractDataPrivate;
    int value = 0;
};

class jnxTestData : public jnxAbstractData
{
    JNX_CLONEABLE(jnxTestData)

public:
    jnxTestData() : jnxAbstractData(*new jnxTestDataPrivate(nullptr), nullptr) {}
    // Makes a second private object from the other's instead of sharing it, so a later setValue()
    // on one leaves the other as it was.
    jnxTestData(const jnxTestData &other)
        : jnxAbstractData(*new jnxTestDataPrivate(*other.d()), other)
    {
    }
    int value() const { return d()->value; }
    void setValue(int value) { d()->value = value; }

private:
    // The cast holds because both constructors hand the base a jnxTestDataPrivate. A constructor
    // passing another type would break value() and setValue().
    jnxTestDataPrivate *d() const { return static_cast<jnxTestDataPrivate *>(d_ptr); }
};

// Has no JNX_CLONEABLE, and the clone test depends on that.
class jnxTestView : public jnxAbstractView
{
};

// The factories take a plain function as creator. The object it returns belongs to whoever asked
// for it.
jnxAbstractData *createTestData()
{
    return new jnxTestData;
}

jnxAbstractView *createTestView()
{
    return new jnxTestView;
}
}

TEST(jnxLogger, writesOnlyWhenLevelAllows)
{
    const int saved = jnxLogger::instance()->level();
    struct Case
    {
        int loggerLevel;
        int messageLevel;
        bool written;
    };
    // A message is written when its level is at least the logger's: at 17, level 1 is dropped
    // while 17 and 256 pass; at 256, level 17 is dropped.
    const Case cases[] = {{1, 1, true}, {17, 1, false}, {17, 17, true}, {17, 256, true}, {256, 17, false}, {256, 256, true}};
    for (const Case &c : cases) {
        jnxLogger::instance()->setLevel(c.loggerLevel);
        // A new capture in each round, so the count below is that of this one message.
        LogCapture capturing;
        // The three parts make one message, joined by single spaces, and the QString comes without
        // the quotes QDebug puts around one by default.
        jnxLogEngine(c.messageLevel).stream() << "Unable to register" << QString("velorinSimulateSpot") << "type";
        EXPECT_EQ(captured.count(), c.written ? 1 : 0) << c.loggerLevel << " " << c.messageLevel;
        if (c.written) {
            EXPECT_EQ(captured.first(), "Unable to register velorinSimulateSpot type");
        }
    }
    jnxLogger::instance()->setLevel(saved);
}

TEST(jnxAbstractObject, cloneCopyAndEquality)
{
    jnxTestData data;
    data.setObjectName("a");
    data.setValue(7);
    std::unique_ptr<jnxAbstractObject> copy(data.clone());
    // Shows that the clone has the derived type and is no bare base object. The lines below
    // dereference it, hence the ASSERT.
    auto *clone = dynamic_cast<jnxTestData *>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->value(), 7);
    EXPECT_EQ(clone->objectName(), "a");
    EXPECT_EQ(clone->identifier(), data.identifier());
    EXPECT_TRUE(data.isEqual(*clone));
    // The name takes part in isEqual(): renaming the clone makes the two differ, and copy() brings
    // the name back and the equality with it.
    clone->setObjectName("b");
    EXPECT_FALSE(data.isEqual(*clone));
    clone->copy(data);
    EXPECT_TRUE(data.isEqual(*clone));

    // A class without JNX_CLONEABLE has no clone of its own.
    jnxTestView view;
    LogCapture capturing;
    EXPECT_EQ(view.clone(), nullptr);
}

TEST(jnxFactories, registrationCreationAndNames)
{
    // The factories outlive a test: an earlier repetition registered the types.
    jnxAbstractDataFactory *data = jnxAbstractDataFactory::instance();
    EXPECT_EQ(data->registerDataType("jnxTestData", createTestData), !data->dataTypes().contains("jnxTestData"));
    // A name is taken once: the second registration is refused even with the same function, and so
    // is a null creator.
    EXPECT_FALSE(data->registerDataType("jnxTestData", createTestData));
    EXPECT_FALSE(data->registerDataType("nullCreator", nullptr));
    std::unique_ptr<jnxAbstractData> created(data->create("jnxTestData"));
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(data->create("unknown"), nullptr);
    EXPECT_EQ(data->reader("unknown"), nullptr);

    jnxAbstractViewFactory *views = jnxAbstractViewFactory::instance();
    EXPECT_EQ(views->registerViewType("jnxTestView", createTestView, "jnxTestView"),
              !views->viewTypes().contains("jnxTestView"));
    EXPECT_FALSE(views->registerViewType("jnxTestView", createTestView, "jnxTestView"));
    EXPECT_EQ(views->create("unknown", "x"), nullptr);
    // create() files the view under the name given, but the caller owns it.
    std::unique_ptr<jnxAbstractView> first(views->create("jnxTestView", "plot"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), "plot");
    EXPECT_EQ(views->view("plot"), first.get());
    // A second view under a name in use takes the name over. The first stays alive, as its
    // unique_ptr still holds it.
    std::unique_ptr<jnxAbstractView> second(views->create("jnxTestView", "plot"));
    EXPECT_EQ(views->view("plot"), second.get());
    // Once the view is deleted its name finds null, not a dangling pointer, and does not fall back
    // to the first view, which still lives.
    second.reset();
    EXPECT_EQ(views->view("plot"), nullptr);
    // The name's view is already gone here; removing it must still work.
    views->remove("plot");
    EXPECT_EQ(views->view("missing"), nullptr);

    EXPECT_EQ(jnxAbstractProcessFactory::instance()->create("unknown"), nullptr);
}

TEST(jnxHelpers, mathFilesAndBinaryTest)
{
    EXPECT_TRUE(jnxIsNan(std::nan("")));
    EXPECT_FALSE(jnxIsNan(1.0));
    // Either sign counts as infinite, while the largest finite double does not.
    EXPECT_TRUE(jnxIsInfinite(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(jnxIsInfinite(std::numeric_limits<double>::max()));

    QTemporaryDir dir;
    const QString text = dir.filePath("text.vmq");
    const QString binary = dir.filePath("binary.vmq");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("<composition>\n</composition>\n");
    // QFile buffers what is written; closing puts it in the file before the helpers read it.
    t.close();
    QFile b(binary);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // 0x80 is a UTF-8 continuation byte with no lead byte before it, and this one byte makes the
    // file binary. It is added as a char because in "\x80cd" the c and d would be read as further
    // hex digits.
    b.write(QByteArray("ab") + char(0x80) + "cd");
    b.close();
    EXPECT_FALSE(jnxIsBinary(text));
    EXPECT_TRUE(jnxIsBinary(binary));
    // A file that cannot be read counts as not binary.
    EXPECT_FALSE(jnxIsBinary(dir.filePath("missing")));
    EXPECT_EQ(jnxReadFile(text), "<composition>\n</composition>\n");

    // Starts only here, so the one message counted below comes from the failed read.
    LogCapture capturing;
    EXPECT_EQ(jnxReadFile(dir.filePath("missing")), "");
    ASSERT_EQ(captured.count(), 1);
    EXPECT_EQ(captured.first(), "Unable to read file " + dir.filePath("missing"));
}

// A line at the bound reads; one character more is refused without being
// read on; devices and folders are not read at all.
TEST(jnxLineReader, boundsEveryLineAndReadsRegularFilesOnly)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("lines.txt");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345\n123456\n\nlast");
    file.close();

    jnxLineReader in;
    ASSERT_TRUE(in.open(name)) << in.error().toStdString();
    QString line;
    ASSERT_TRUE(in.readLine(line, 5));
    EXPECT_EQ(line, "12345");
    // The second line has six characters against a bound of five. The refusal empties line, and
    // the error counts lines from 1.
    EXPECT_FALSE(in.readLine(line, 5));
    EXPECT_EQ(line, "");
    EXPECT_EQ(in.error(), "Line 2 of file " + name + " holds more than 5 characters");

    // Opening again starts over at the first line, so the count ends at 4. The empty line and the
    // last one, which has no line end, both count.
    ASSERT_TRUE(in.open(name));
    QStringList lines;
    while (!in.atEnd() && in.readLine(line))
        lines << line;
    EXPECT_EQ(lines, QStringList({"12345", "123456", "", "last"}));
    EXPECT_EQ(in.lineNumber(), 4);

    // /dev/zero would give bytes without end, so the refusal has to come from open(), before a
    // read.
    for (const QString &other : {QString("/dev/zero"), dir.path()}) {
        EXPECT_FALSE(in.open(other));
        EXPECT_EQ(in.error(), "File " + other + " is not a regular file");
    }
    EXPECT_FALSE(in.open(dir.filePath("missing")));
    EXPECT_EQ(in.error(), "Unable to read file " + dir.filePath("missing"));
}

// The lines of a file as a text stream over the file read as text gives
// them, each within the bound: the reader's second method.
QStringList streamLines(const QString &name, int maximumLength, bool *refused)
{
    QFile file(name);
    *refused = false;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringList();
    QTextStream stream(&file);
    QStringList lines;
    while (!stream.atEnd()) {
        // Asks for one character beyond the bound, so a line too long shows by its size without
        // being read whole: at a bound of 1000, a line of 70000 comes back as 1001 characters. The
        // sum is done in 64 bits so that it cannot overflow int.
        const QString line = stream.readLine(qint64(maximumLength) + 1);
        if (line.size() > maximumLength) {
            *refused = true;
            break;
        }
        lines << line;
    }
    return lines;
}

// Line ends (LF, CR LF, stray CR, none at the end), a byte-order mark,
// characters of several bytes, lines longer than a read of the file and
// lines at and beyond the bound, anywhere in a file of a few reads: the
// reader gives the lines a text stream gives, and refuses where it does.
TEST(jnxLineReader, readsTheLinesATextStreamReads)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("lines.txt");
    // A new seed in each run; the trace prints it with a failure, so the same files can be made
    // again.
    const unsigned seed = std::random_device{}();
    std::mt19937 draw(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const QByteArray pieces[] = {"\n", "\r\n", "\r", "a", "Hour 24,", "\xc3\xa9", "\xe2\x82\xac", "\xef\xbb\xbf",
                                 QByteArray(70000, 'w'), QByteArray(1000, 'z')};
    for (int file = 0; file < 40; ++file) {
        QByteArray text = file % 2 ? QByteArray("\xef\xbb\xbf") : QByteArray("first");
        // Of every four files two have at least 300 bytes and two at least 300000. The last piece
        // may overshoot: 299 bytes plus 70000 give 70299.
        const int size = file % 4 < 2 ? 300 : 300000;
        while (text.size() < size)
            text += pieces[draw() % (sizeof pieces / sizeof *pieces)];
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size());
        out.close();
        // 1000 and 70000 are the lengths of the two long pieces, so such a piece alone on a line
        // is just at the bound and one more character is beyond it.
        for (const int bound : {1000, 70000, jnxLineReader::maximumLineLength}) {
            bool refused = false;
            const QStringList expected = streamLines(name, bound, &refused);
            jnxLineReader in;
            ASSERT_TRUE(in.open(name));
            QStringList lines;
            QString line;
            bool read = true;
            // At the end of the file && skips the read, so read turns false only when a line is
            // refused. The lines before it stay for the comparison.
            while (!in.atEnd() && (read = in.readLine(line, bound)))
                lines << line;
            EXPECT_EQ(!read, refused) << "file " << file << ", bound " << bound;
            // Compares with EXPECT_TRUE because EXPECT_EQ would print both lists, which may hold
            // hundreds of thousands of characters.
            EXPECT_TRUE(lines == expected) << "file " << file << ", bound " << bound << ": " << lines.size()
                                          << " lines instead of " << expected.size();
        }
    }
}

TEST(jnxLogger, subscribersGetEveryWrittenMessage)
{
    const int saved = jnxLogger::instance()->level();
    jnxLogger::instance()->setLevel(17);
    QList<QPair<int, QString>> received;
    // The callback refers to received, so it must be unsubscribed before that list goes.
    const int key = jnxLogger::instance()->subscribe(
        [&received](int level, const QString &message) { received.append({level, message}); });
    {
        LogCapture capturing;
        jnxLogEngine(256).stream() << "Unable to read file" << QString("a b");
        jnxLog(1, "not written at level 17");
        jnxLog(17, "a warning");
        EXPECT_EQ(captured.size(), 2);
    }
    jnxLogger::instance()->unsubscribe(key);
    // Passes the level, yet received stays at two messages.
    jnxLog(17, "after unsubscribing");
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], qMakePair(256, QString("Unable to read file a b")));
    EXPECT_EQ(received[1], qMakePair(17, QString("a warning")));
    jnxLogger::instance()->setLevel(saved);
}

TEST(jnxFactories, uniqueViewsBelongToTheFactory)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "jnxCoreTest";
    static char *argv[] = {name, nullptr};
    // A process can have one application object, so an existing one is used.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    jnxAbstractViewFactory *views = jnxAbstractViewFactory::instance();
    views->registerViewType("jnxUniqueTestView", createTestView, "jnxUniqueTestView");
    EXPECT_EQ(views->createUnique("unknown"), nullptr);
    // A QPointer turns null when its object is deleted, which shows a release without owning the
    // view.
    QPointer<jnxAbstractView> first = views->createUnique("jnxUniqueTestView");
    QPointer<jnxAbstractView> second = views->createUnique("jnxUniqueTestView");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->objectName().startsWith("jnxUniqueTestView "));
    EXPECT_NE(first->objectName(), second->objectName());
    EXPECT_EQ(views->view(first->objectName()), first.data());
    EXPECT_TRUE(views->viewNames().contains(second->objectName()));

    // Filing a caller's view under an owned view's name releases the latter.
    std::unique_ptr<jnxAbstractView> mine(views->create("jnxUniqueTestView", second->objectName()));
    // The release is a deferred delete and no event loop runs here, so the posted event is sent by
    // hand; before that, second would still point to the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    // Removing an owned view's name releases it; a caller's view stays.
    views->remove(first->objectName());
    views->remove(mine->objectName());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_NE(mine, nullptr);
}
