#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QEvent;
class QProgressDialog;
class velorinComposer;
class velorinComposerTab;

// Records the label of every progress dialog shown while it lives. With a
// cancel delay, the first dialog is cancelled that many milliseconds after it
// shows, as a user would: by cancel, else a click on its Cancel button.
// atHide runs whenever a dialog hides, given its label: for a run, when it
// ended and before the host is cleared. A dialog of work aside that a run
// needs (reading a file) shows too when the work lasts more than a moment,
// as on a loaded machine.
class ProgressDialogRecorder : public QObject
{
public:
    explicit ProgressDialogRecorder(int cancelAfterMs = -1,
                                    std::function<void(QProgressDialog *)> cancel = nullptr);
    ~ProgressDialogRecorder() override;

    QStringList labels;
    std::function<void(const QString &label)> atHide;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int cancelAfterMs;
    std::function<void(QProgressDialog *)> cancel;
};

// The nodes of a loop whose condition always holds: it runs until stopped.
QString endlessLoop();

// Writes a composition document (the nodes and edges given, wrapped) to path.
bool writeDocument(const QString &path, const QString &content);

// The composer host that the tab shows.
velorinComposer *composerHost(const velorinComposerTab &tab);
