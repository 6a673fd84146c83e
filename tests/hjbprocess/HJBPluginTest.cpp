/*
 * Checks the plug-ins that the global test environment has loaded: a table of HJB processes is
 * looked up by interface, created by identifier and matched to its plug-in, then one plug-in is
 * initialized again to see the refusal it logs. Both tests read the shared factory and plug-in
 * manager, so the environment must be set up first.
 */
#include "HJBProcessSupport.h"

#include <jnxPlugin.h>
#include <jnxPluginManager.h>

#include <gtest/gtest.h>

namespace {

struct Registration
{
    const char *process;
    const char *abstractType;
};

const Registration registrations[] = {
    {"velorinHJB2DDiscreteSchemePosCenter", "velorinHJBAbstractDiscreteScheme"},
    {"velorinHJB2DDiscreteSchemePosBoundaryNeumann", "velorinHJBAbstractDiscreteScheme"},
    {"velorinHJB2DTimeStepCalculation", "velorinHJBAbstractTimeStepCalculation"},
    {"velorinHJB2DNeumannBoundaryConditions", "velorinHJBAbstractBoundaryConditions"},
    {"velorinHJB2DInitialConditionsExpUtility", "velorinHJBAbstractInitialConditions"},
};

TEST(HJBPlugins, EachRegistersItsProcessUnderItsInterface)
{
    const QList<jnxPlugin *> plugins = jnxPluginManager::instance()->plugins();
    for (const Registration &r : registrations) {
        SCOPED_TRACE(r.process);
        const QString process = QString::fromLatin1(r.process);
        EXPECT_TRUE(jnxAbstractProcessFactory::instance()->implementations(r.abstractType).contains(process));

        // The owning pointer deletes the process at the end of each pass, also when an assertion
        // leaves the test early.
        std::unique_ptr<jnxAbstractProcess> created(jnxAbstractProcessFactory::instance()->create(process));
        ASSERT_TRUE(created);
        EXPECT_EQ(created->identifier(), process);
        EXPECT_EQ(QString::fromLatin1(created->metaObject()->className()), process);

        const jnxPlugin *plugin = nullptr;
        for (const jnxPlugin *p : plugins)
            if (p->name() == process + "Plugin")
                plugin = p;
        // A fatal check, since the lines below dereference the pointer, which stays null when no
        // name matches.
        ASSERT_TRUE(plugin);
        EXPECT_EQ(plugin->types(), QStringList{process});
        EXPECT_TRUE(plugin->description().isEmpty());
        EXPECT_TRUE(plugin->tags().isEmpty());
    }
}

TEST(HJBPlugins, SecondRegistrationIsRefusedAndLogged)
{
    for (jnxPlugin *plugin : jnxPluginManager::instance()->plugins()) {
        if (plugin->name() != "velorinHJB2DTimeStepCalculationPlugin")
            continue;
        // Capturing starts only now, so the exact comparison below sees just what this second
        // initialize() logs.
        MessageCapture capture;
        EXPECT_TRUE(plugin->initialize());
        EXPECT_EQ(capture.messages(), QStringList{"Unable to register velorinHJB2DTimeStepCalculation type"});
        return;
    }
    FAIL() << "time-step plug-in not loaded";
}

} // namespace
