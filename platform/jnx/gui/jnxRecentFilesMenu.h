#pragma once

#include <QMenu>

// A menu of recently opened files, newest first, kept in the application's
// settings (group "jnxRecentFilesMenu", key "recentFiles"). Choosing an entry
// emits recentFileTriggered(path).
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
