/*
 * A plug-in for the plug-in manager's test, which gives the factory one process type and the
 * function that makes it.
 */
#include "jnxTestPlugin.h"

#include "jnxAbstractProcessFactory.h"
#include "jnxLogger.h"
#include "jnxTestProcess.h"

namespace {
jnxAbstractProcess *createJnxTestProcess()
{
    return new jnxTestProcess;
}
}

jnxTestPlugin::jnxTestPlugin(QObject *parent) : jnxPlugin(parent) {}

QString jnxTestPlugin::name() const
{
    return QStringLiteral("jnxTestPlugin");
}

bool jnxTestPlugin::initialize()
{
    // A refusal is logged but does not fail the plug-in: the type may still be registered from an
    // earlier load.
    if (!jnxAbstractProcessFactory::instance()->registerProcessType("jnxTestProcess", createJnxTestProcess,
                                                                    "jnxAbstractProcess"))
        jnxLog(17, QStringLiteral("Unable to register jnxTestProcess type"));
    return true;
}

QStringList jnxTestPlugin::types() const
{
    return {QStringLiteral("jnxTestProcess")};
}
