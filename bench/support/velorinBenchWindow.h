#pragma once

#include "velorinMainWindow.h"

#include <QApplication>
#include <QTemporaryDir>

// The program's main window shown at 1400 x 900, its settings in a folder of
// its own from its start on, as on a first start.
struct velorinBenchWindow
{
    velorinBenchWindow() : settingsInConfig(qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()))
    {
        window.resize(1400, 900);
        window.show();
        QApplication::processEvents();
    }

    QTemporaryDir config;
    const bool settingsInConfig;
    velorinMainWindow window;
};
