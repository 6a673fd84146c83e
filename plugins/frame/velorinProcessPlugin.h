#pragma once

#include "jnxPlugin.h"

class jnxAbstractProcess;
class velorinProcessPluginPrivate;

// Shared frame of the process plug-ins: one plug-in, one process class.
// A plug-in class derives from it, declares Q_PLUGIN_METADATA(IID
// jnxPlugin_iid) and Q_INTERFACES(jnxPlugin), and hands the constructor its
// process's registration function, identifier and type list:
//
//     velorinSimulateSpotPlugin(QObject *parent = nullptr)
//         : velorinProcessPlugin(parent, &velorinSimulateSpot::registered,
//                                "velorinSimulateSpot", {"velorinSimulateSpot"}) {}
//
// initialize() registers the process (logging "Unable to register <P> type"
// at level 17 when the factory refuses it) and always returns true;
// uninitialize() returns true and leaves the process type registered.
class velorinProcessPlugin : public jnxPlugin
{
    Q_OBJECT

public:
    typedef bool (*Registration)();

    velorinProcessPlugin(QObject *parent, Registration registration, const QString &processName,
                         const QStringList &types);
    ~velorinProcessPlugin() override;

    QString description() const override;
    // The plug-in class name.
    QString name() const override;
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;

private:
    velorinProcessPluginPrivate *d;
};

// Registers a process class with the framework's process factory; the body of
// every process class's static registered().
bool velorinRegisterProcess(const QString &identifier, jnxAbstractProcess *(*create)(),
                            const QString &abstractType);

// Reserves bytes, what process builds as its what, for holder from what a
// run may hold in all (jnxComposerMemoryBudget), in place of what holder
// reserved before. False, with nothing reserved anew and a message of the
// budget naming process, the bytes and the bound, when they would pass it:
// the process then builds none of it. Counted in double, so that a size made
// from a document's values never overflows before it is checked.
bool velorinReserveProcessMemory(const void *holder, double bytes, const char *what, const QString &process);
// Gives back what holder reserved.
void velorinReleaseProcessMemory(const void *holder);
