/*
 * Keeps the recent paths in m_files and mirrors them in the settings and in the menu's actions.
 * The constructor loads the list and builds the actions; addRecentFile() changes the list, then
 * stores it and rebuilds every action from it.
 */
#include "jnxRecentFilesMenu.h"

#include "jnxSettingsWriter.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const char *const settingsGroup = "jnxRecentFilesMenu";
const char *const settingsKey = "recentFiles";
const int maximumFiles = 10;
}

jnxRecentFilesMenu::jnxRecentFilesMenu(const QString &title, QWidget *parent) : QMenu(title, parent)
{
    // The list another menu stored last is read.
    jnxSettingsWriter::flush();
    QSettings settings;
    settings.beginGroup(settingsGroup);
    // Cuts a longer stored list to its first ten entries, the newest.
    m_files = settings.value(settingsKey).toStringList().mid(0, maximumFiles);
    settings.endGroup();
    rebuild();
}

jnxRecentFilesMenu::~jnxRecentFilesMenu()
{
    jnxSettingsWriter::flush();
}

QStringList jnxRecentFilesMenu::recentFiles() const
{
    return m_files;
}

int jnxRecentFilesMenu::maximumCount() const
{
    return maximumFiles;
}

void jnxRecentFilesMenu::addRecentFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // Made absolute so that a relative and an absolute path to one file compare equal. Adding b to
    // a, b, c gives b, a, c.
    const QString file = QFileInfo(path).absoluteFilePath();
    m_files.removeAll(file);
    m_files.prepend(file);
    while (m_files.count() > maximumFiles)
        m_files.removeLast();
    store();
    rebuild();
}

void jnxRecentFilesMenu::rebuild()
{
    clear();
    for (const QString &file : qAsConst(m_files)) {
        QAction *action = addAction(QFileInfo(file).fileName());
        action->setToolTip(file);
        action->setStatusTip(file);
        // The path is captured by value, as files of the same name in different folders show the
        // same text.
        connect(action, &QAction::triggered, this, [this, file]() { emit recentFileTriggered(file); });
    }
    setEnabled(!m_files.isEmpty());
}

void jnxRecentFilesMenu::store() const
{
    jnxSettingsWriter::setValue(QStringLiteral("%1/%2").arg(QLatin1String(settingsGroup), QLatin1String(settingsKey)),
                                m_files);
}
