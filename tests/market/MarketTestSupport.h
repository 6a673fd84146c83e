#pragma once

#include "jnxAbstractProcessFactory.h"
#include "jnxPluginManager.h"
#include "velorinReferencePeriod.h"

#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <memory>

// Loads the build's plug-ins once per test program.
class MarketPluginEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 0;
        app.reset(new QCoreApplication(argc, nullptr));
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
    }
    // The application goes before the program's exit handlers run.
    void TearDown() override { app.reset(); }
    std::unique_ptr<QCoreApplication> app;
};

// A process created by identifier and cast to its interface.
template <typename Interface> std::unique_ptr<Interface> createProcess(const QString &identifier)
{
    jnxAbstractProcess *process = jnxAbstractProcessFactory::instance()->create(identifier);
    Interface *typed = qobject_cast<Interface *>(process);
    if (!typed)
        delete process;
    return std::unique_ptr<Interface>(typed);
}

// A period from 2011-01-01 00:00 lasting the given number of hours (whole
// seconds; no daylight-saving change in January), in the given unit.
inline void setPeriod(velorinReferencePeriod &period, double hours, const QString &unit)
{
    const QDateTime start = velorinWallClock::dateTime(QDate(2011, 1, 1), QTime(0, 0));
    const QDateTime end = start.addSecs(qint64(hours * 3600.0));
    period.setStartDate(velorinWallClock::dateText(start.date()));
    period.setStartHour(velorinWallClock::hourText(start.time()));
    period.setEndDate(velorinWallClock::dateText(end.date()));
    period.setEndHour(velorinWallClock::hourText(end.time()));
    period.setUnitOfTime(unit);
}

// Collects the messages written through Qt's message handler while alive.
class MessageCapture
{
public:
    MessageCapture()
    {
        previous = qInstallMessageHandler(&MessageCapture::handle);
        messages().clear();
    }
    ~MessageCapture() { qInstallMessageHandler(previous); }
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    bool contains(const QString &text) const
    {
        for (const QString &m : messages())
            if (m.contains(text))
                return true;
        return false;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { messages() << message; }
    QtMessageHandler previous;
};
