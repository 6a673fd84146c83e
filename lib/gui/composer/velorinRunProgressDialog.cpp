#include "velorinRunProgressDialog.h"

#include <utility>

velorinRunProgressDialog::velorinRunProgressDialog(std::function<void()> stop, QWidget *parent)
    : QProgressDialog(parent)
{
    // The base class closes the dialog on canceled() through a connection
    // made ahead of any other, string-based and so undone as one; it is made
    // again after stop. The dialog's own Cancel button is kept: a replaced
    // one brings a second Escape shortcut, and two on one key are ambiguous.
    disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    connect(this, &QProgressDialog::canceled, this, std::move(stop));
    connect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
}

void velorinRunProgressDialog::reject()
{
    emit canceled();
}
