#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Tells whether the user changed the project held by the form pages of the
// window since the last reset(): a value typed, chosen or stepped in a form
// field, a box checked, a form button clicked (a power plant added or
// removed, graphs added), a run started (markChanged()); the export buttons
// write files and change nothing, the run buttons only through their run.
// The result views under the pages are not watched.
// Fields that appear later (a new power plant's) are watched from the next
// click on, or from the next reset().
class velorinMainWindowChangeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit velorinMainWindowChangeWatcher(QObject *parent = nullptr);

    // Watches the form fields under page, outside its result view.
    void addPage(QWidget *page);
    bool isChanged() const;
    // Nothing changed from now on: after a project was opened or saved.
    void reset();

public slots:
    // Something changed the project: a run started.
    void markChanged();

private slots:
    void onButtonClicked();

private:
    // Connects the fields under the pages not connected yet.
    void watchFields();

    QList<QPointer<QWidget>> pages;
    bool changed = false;
};
