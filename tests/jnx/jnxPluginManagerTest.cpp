/*
 * Takes the plug-in manager through one whole round: an empty path, a load from the test plug-in's
 * directory, a process created by its type's name, and the unloading. Messages logged during the
 * load go through a Qt message handler into one shared list, where a refused registration shows
 * up.
 */
#include "jnxAbstractProcess.h"
#include "jnxAbstractProcessFactory.h"
#include "jnxPlugin.h"
#include "jnxPluginManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

namespace {
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}
}

TEST(jnxPluginManager, loadsRegistersAndCreatesOnceOnly)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    jnxPluginManager *manager = jnxPluginManager::instance();

    // No path: nothing is loaded.
    manager->setPath(QString());
    manager->initialize();
    EXPECT_TRUE(manager->plugins().isEmpty());

    // The process type outlives the plug-in: loaded again in this process (a
    // repeated test), the plug-in finds its type registered and says so.
    const bool known = jnxAbstractProcessFactory::instance()->isRegistered("jnxTestProcess");
    manager->setPath(JNX_TEST_PLUGIN_DIR);
    captured.clear();
    QtMessageHandler previous = qInstallMessageHandler(capture);
    manager->initialize();
    // The second call must change nothing: a plug-in loaded twice would show below as a count of 2
    // or as a further message.
    manager->initialize();
    // Put back before the checks, since a failing ASSERT leaves the test at once and would leave
    // the handler installed.
    qInstallMessageHandler(previous);

    ASSERT_EQ(manager->plugins().count(), 1);
    EXPECT_EQ(captured, known ? QStringList{"Unable to register jnxTestProcess type"} : QStringList())
        << captured.join('\n').toStdString();
    jnxPlugin *plugin = manager->plugins().first();
    EXPECT_EQ(plugin->name(), "jnxTestPlugin");
    EXPECT_EQ(plugin->types(), QStringList{"jnxTestProcess"});
    EXPECT_TRUE(plugin->qt_metacast(jnxPlugin_iid) != nullptr);

    jnxAbstractProcessFactory *factory = jnxAbstractProcessFactory::instance();
    EXPECT_EQ(factory->implementations("jnxAbstractProcess"), QStringList{"jnxTestProcess"});
    jnxAbstractProcess *process = factory->create("jnxTestProcess");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->identifier(), "jnxTestProcess");
    EXPECT_EQ(process->update(), 0);
    // What the factory creates belongs to the caller.
    delete process;

    manager->uninitialize();
    EXPECT_TRUE(manager->plugins().isEmpty());
    // The process type outlives the plug-in object.
    process = factory->create("jnxTestProcess");
    EXPECT_NE(process, nullptr);
    delete process;
}
