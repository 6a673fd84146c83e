#pragma once

#include <QProgressDialog>

#include <functional>

// The progress dialog of a run. Its Cancel button, Escape and closing it all
// call stop, and only then does the dialog close: the run need not wait for
// the dialog to go, which takes a while on a loaded machine. canceled() is
// emitted as for any progress dialog, stop first among its slots.
class velorinRunProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    explicit velorinRunProgressDialog(std::function<void()> stop, QWidget *parent = nullptr);

public slots:
    // Escape, when the dialog's own shortcut does not take it (the dialog is
    // not the active window), cancels as the shortcut does.
    void reject() override;
};
