#pragma once

#include <QString>
#include <QVariant>

// Stores values in the application's settings off the calling thread:
// storing them syncs the settings file (a lock file, a file written beside
// it, synchronized to disk and renamed over it), which can hold the window
// thread for tens of milliseconds. One thread writes, in the order the values
// were set; a value set again before it was written replaces the one waiting.
// The application's end waits for the values still to be written.
class jnxSettingsWriter
{
public:
    // Stores value under key (a path "group/key") in the settings of the
    // application named when called (QSettings() there).
    static void setValue(const QString &key, const QVariant &value);
    // Returns once every value set before is stored: the settings read then
    // hold it.
    static void flush();
};
