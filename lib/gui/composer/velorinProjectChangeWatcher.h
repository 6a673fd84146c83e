#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class jnxAbstractView;

// Tells whether the project held by the form pages of the window changed
// since the last reset(): a value typed, chosen or stepped in a form field,
// a box checked, a form button clicked (a power plant added or removed,
// graphs added), a run started (markChanged()), or a draw into a result view
// of the pages, whoever drew it (a composition run on the Composer page
// included): a save stores what the views show. The export buttons write
// files and change nothing, the run buttons only through their run.
// Fields that appear later (a new power plant's) are watched from the next
// click on, or from the next reset().
class velorinProjectChangeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit velorinProjectChangeWatcher(QObject *parent = nullptr);

    // Watches the form fields under page, outside its result view, and the
    // views of its result view.
    void addPage(QWidget *page);
    bool isChanged() const;
    // Nothing changed from now on: after a project was opened or saved.
    void reset();

signals:
    // A field was edited, a form button clicked or markChanged() called.
    void changed();

public slots:
    // Something changed the project: a run started.
    void markChanged();

private slots:
    void onButtonClicked();

private:
    // Connects the fields under the pages not connected yet.
    void watchFields();
    // The result views of the pages, each with its draw count now.
    QHash<jnxAbstractView *, quint64> drawCounts() const;

    QList<QPointer<QWidget>> pages;
    bool edited = false;
    // The pages' views and their draw counts at the last reset().
    QHash<jnxAbstractView *, quint64> drawn;
};
