#include "jnxAbstractData.h"
#include "jnxAbstractDataFactory.h"
#include "jnxAbstractProcessFactory.h"
#include "jnxAbstractView.h"
#include "jnxAbstractViewFactory.h"
#include "jnxFile.h"
#include "jnxLogger.h"
#include "jnxMath.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

class LogCapture
{
public:
    LogCapture() : previous(qInstallMessageHandler(capture)) { captured.clear(); }
    ~LogCapture() { qInstallMessageHandler(previous); }

private:
    QtMessageHandler previous;
};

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
    jnxTestData(const jnxTestData &other)
        : jnxAbstractData(*new jnxTestDataPrivate(*other.d()), other)
    {
    }
    int value() const { return d()->value; }
    void setValue(int value) { d()->value = value; }

private:
    jnxTestDataPrivate *d() const { return static_cast<jnxTestDataPrivate *>(d_ptr); }
};

class jnxTestView : public jnxAbstractView
{
};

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
    const Case cases[] = {{1, 1, true}, {17, 1, false}, {17, 17, true}, {17, 256, true}, {256, 17, false}, {256, 256, true}};
    for (const Case &c : cases) {
        jnxLogger::instance()->setLevel(c.loggerLevel);
        LogCapture capturing;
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
    auto *clone = dynamic_cast<jnxTestData *>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->value(), 7);
    EXPECT_EQ(clone->objectName(), "a");
    EXPECT_EQ(clone->identifier(), data.identifier());
    EXPECT_TRUE(data.isEqual(*clone));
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
    jnxAbstractDataFactory *data = jnxAbstractDataFactory::instance();
    EXPECT_TRUE(data->registerDataType("jnxTestData", createTestData));
    EXPECT_FALSE(data->registerDataType("jnxTestData", createTestData));
    EXPECT_FALSE(data->registerDataType("nullCreator", nullptr));
    std::unique_ptr<jnxAbstractData> created(data->create("jnxTestData"));
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(data->create("unknown"), nullptr);
    EXPECT_EQ(data->reader("unknown"), nullptr);

    jnxAbstractViewFactory *views = jnxAbstractViewFactory::instance();
    EXPECT_TRUE(views->registerViewType("jnxTestView", createTestView, "jnxTestView"));
    EXPECT_FALSE(views->registerViewType("jnxTestView", createTestView, "jnxTestView"));
    EXPECT_EQ(views->create("unknown", "x"), nullptr);
    std::unique_ptr<jnxAbstractView> first(views->create("jnxTestView", "plot"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), "plot");
    EXPECT_EQ(views->view("plot"), first.get());
    std::unique_ptr<jnxAbstractView> second(views->create("jnxTestView", "plot"));
    EXPECT_EQ(views->view("plot"), second.get());
    second.reset();
    EXPECT_EQ(views->view("plot"), nullptr);
    views->remove("plot");
    EXPECT_EQ(views->view("missing"), nullptr);

    EXPECT_EQ(jnxAbstractProcessFactory::instance()->create("unknown"), nullptr);
}

TEST(jnxHelpers, mathFilesAndBinaryTest)
{
    EXPECT_TRUE(jnxIsNan(std::nan("")));
    EXPECT_FALSE(jnxIsNan(1.0));
    EXPECT_TRUE(jnxIsInfinite(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(jnxIsInfinite(std::numeric_limits<double>::max()));

    QTemporaryDir dir;
    const QString text = dir.filePath("text.vmq");
    const QString binary = dir.filePath("binary.vmq");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("<composition>\n</composition>\n");
    t.close();
    QFile b(binary);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(QByteArray("ab") + char(0x80) + "cd");
    b.close();
    EXPECT_FALSE(jnxIsBinary(text));
    EXPECT_TRUE(jnxIsBinary(binary));
    EXPECT_FALSE(jnxIsBinary(dir.filePath("missing")));
    EXPECT_EQ(jnxReadFile(text), "<composition>\n</composition>\n");

    LogCapture capturing;
    EXPECT_EQ(jnxReadFile(dir.filePath("missing")), "");
    ASSERT_EQ(captured.count(), 1);
    EXPECT_TRUE(captured.first().startsWith("Unable to read file \""));
}
