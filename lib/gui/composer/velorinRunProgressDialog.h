#pragma once

#include <QProgressDialog>

#include <atomic>
#include <functional>

class velorinRunProgressDialogPrivate;

// The progress dialog of a run. Its Cancel button, Escape and closing it all
// call stop, and only then does the dialog close, if it does (see
// CancelClosing): the run need not wait for the dialog to go, which takes a
// while on a loaded machine. canceled() is emitted as for any progress
// dialog, stop first among its slots.
class velorinRunProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    // What a cancel does after stop: close the dialog, or leave it up for
    // its owner to take down once the stopped work has ended and the end was
    // handled (the message that says so is up).
    enum CancelClosing { ClosesOnCancel, StaysOnCancel };

    explicit velorinRunProgressDialog(std::function<void()> stop, CancelClosing closing = ClosesOnCancel,
                                      QWidget *parent = nullptr);
    ~velorinRunProgressDialog() override;

    // The run has ended and its end was handled: the dialog goes for good.
    // Nothing shows it again, the timer of the base class that shows a dialog
    // not shown yet included, which would put it, modal, over the messages
    // that follow the run and keep them from their input.
    void end();
    void setVisible(bool visible) override;

    // Runs work on a pool thread while the window keeps answering: work a run
    // needs before it starts. Should work last more than a moment, a dialog
    // with the label shows until it ends; its Cancel, Escape or closing it set
    // the flag work is given, and work returns soon after. Returns what work
    // returned; cancelled, when given, tells whether the user cancelled. With
    // progress, which work keeps at the thousandths of it done, the dialog's
    // bar shows how far it is; without, that it goes on.
    static bool runAside(const QString &label, const std::function<bool(const std::atomic<bool> &)> &work,
                         bool *cancelled, const std::atomic<int> *progress = nullptr);

public slots:
    // Escape, when the dialog's own shortcut does not take it (the dialog is
    // not the active window), cancels as the shortcut does.
    void reject() override;

private:
    velorinRunProgressDialogPrivate *d;
};
