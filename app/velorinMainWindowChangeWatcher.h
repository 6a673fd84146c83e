#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Tells whether the user changed the project held by the form pages of the
// window since the last reset(): a value typed, chosen or stepped in a form
// field, a box checked, a form button clicked (a run, a power plant added or
// removed, graphs added); the export buttons write files and change nothing.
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

private slots:
    void markChanged();
    void onButtonClicked();

private:
    // Connects the fields under the pages not connected yet.
    void watchFields();

    QList<QPointer<QWidget>> pages;
    bool changed = false;
};
