/*
 * Holds a process's registration function, name and type list from construction until initialize()
 * runs the function. The two memory functions at the end are independent of the plug-in class and
 * forward to the shared budget.
 */
#include "velorinProcessPlugin.h"

#include "jnxAbstractProcessFactory.h"
#include "jnxComposerMemoryBudget.h"
#include "jnxLogger.h"

#include <limits>

class velorinProcessPluginPrivate
{
public:
    velorinProcessPlugin::Registration registration;
    QString processName;
    QStringList types;
};

velorinProcessPlugin::velorinProcessPlugin(QObject *parent, Registration registration,
                                           const QString &processName, const QStringList &types)
    : jnxPlugin(parent), d(new velorinProcessPluginPrivate{registration, processName, types})
{
}

velorinProcessPlugin::~velorinProcessPlugin()
{
    delete d;
    d = nullptr;
}

QString velorinProcessPlugin::description() const
{
    return QString();
}

QString velorinProcessPlugin::name() const
{
    // metaObject() is virtual, so a derived class that declares Q_OBJECT reports its own name
    // here.
    return QString::fromLatin1(metaObject()->className());
}

bool velorinProcessPlugin::initialize()
{
    // The registration stands first in the condition so that it runs whatever the log level.
    if (!d->registration() && jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << "Unable to register" << d->processName << "type";
    return true;
}

bool velorinProcessPlugin::uninitialize()
{
    return true;
}

QStringList velorinProcessPlugin::tags() const
{
    return QStringList();
}

QStringList velorinProcessPlugin::types() const
{
    return d->types;
}

bool velorinRegisterProcess(const QString &identifier, jnxAbstractProcess *(*create)(),
                            const QString &abstractType)
{
    return jnxAbstractProcessFactory::instance()->registerProcessType(identifier, create, abstractType);
}

bool velorinReserveProcessMemory(const void *holder, double bytes, const char *what, const QString &process)
{
    // Half the range, about 4.6e18, converts back to qint64 without overflow, whereas the maximum
    // itself would round up to 2^63 as a double. Infinity is cut to this bound, and so is NaN,
    // because its comparison is false.
    const double largest = double(std::numeric_limits<qint64>::max() / 2);
    return jnxComposerMemoryBudget::reserve(holder, qint64(bytes <= largest ? bytes : largest), QLatin1String(what), process);
}

void velorinReleaseProcessMemory(const void *holder)
{
    jnxComposerMemoryBudget::release(holder);
}
