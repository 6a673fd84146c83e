#pragma once

#include <QMenu>

// A menu of recently opened files, newest first, kept in the application's
// settings (group "jnxRecentFilesMenu", key "recentFiles"). Choosing an entry
// emits recentFileTriggered(path). The list is stored off the calling thread
// (see jnxSettingsWriter); a menu made anew reads the list stored last, and
// the stores of a menu are done when it goes.
class jnxRecentFilesMenu : public QMenu
{
    Q_OBJECT

public:
    jnxRecentFilesMenu(const QString &title, QWidget *parent = nullptr);
    ~jnxRecentFilesMenu() override;

    QStringList recentFiles() const;
    int maximumCount() const;

public slots:
    void addRecentFile(const QString &path);

signals:
    void recentFileTriggered(const QString &path);

private:
    void rebuild();
    void store() const;

    QStringList m_files;
};
