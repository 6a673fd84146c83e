#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QEvent;
class velorinComposer;
class velorinComposerTab;

// Records the label of every progress dialog shown while it lives. With a
// cancel delay, the first dialog's Cancel button is clicked that many
// milliseconds after it shows, as a user would. atFirstHide runs when the
// first dialog hides: for a run, when it ended and before the host is cleared.
class ProgressDialogRecorder : public QObject
{
public:
    explicit ProgressDialogRecorder(int cancelAfterMs = -1);
    ~ProgressDialogRecorder() override;

    QStringList labels;
    std::function<void()> atFirstHide;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int cancelAfterMs;
    bool hidden = false;
};

// The nodes of a loop whose condition always holds: it runs until stopped.
QString endlessLoop();

// Writes a composition document (the nodes and edges given, wrapped) to path.
bool writeDocument(const QString &path, const QString &content);

// The composer host that the tab shows.
velorinComposer *composerHost(const velorinComposerTab &tab);
