#include "velorinRunProgressDialog.h"

#include <jnxBackgroundRun.h>

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {
// How long work may take with no dialog shown, which would only flash.
const int quietMs = 10;
// How often the bar takes the progress of work.
const int progressMs = 100;
} // namespace

class velorinRunProgressDialogPrivate
{
public:
    bool ended = false;
};

velorinRunProgressDialog::velorinRunProgressDialog(std::function<void()> stop, CancelClosing closing,
                                                   QWidget *parent)
    : QProgressDialog(parent), d(new velorinRunProgressDialogPrivate)
{
    // The base class closes the dialog on canceled() through a connection
    // made ahead of any other, string-based and so undone as one; it is made
    // again after stop. The dialog's own Cancel button is kept: a replaced
    // one brings a second Escape shortcut, and two on one key are ambiguous.
    disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    connect(this, &QProgressDialog::canceled, this, std::move(stop));
    if (closing == ClosesOnCancel)
        connect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
}

velorinRunProgressDialog::~velorinRunProgressDialog()
{
    delete d;
    d = nullptr;
}

void velorinRunProgressDialog::end()
{
    d->ended = true;
    hide();
}

void velorinRunProgressDialog::setVisible(bool visible)
{
    if (visible && d->ended)
        return;
    QProgressDialog::setVisible(visible);
}

void velorinRunProgressDialog::reject()
{
    emit canceled();
}

bool velorinRunProgressDialog::runAside(const QString &label,
                                        const std::function<bool(const std::atomic<bool> &)> &work, bool *cancelled,
                                        const std::atomic<int> *progress)
{
    std::atomic<bool> stop{false};
    const QFuture<bool> future = jnxBackgroundRun::start([&work, &stop] { return work(stop); });
    QElapsedTimer quiet;
    quiet.start();
    while (!future.isFinished() && quiet.elapsed() < quietMs)
        QThread::msleep(1);
    if (!future.isFinished()) {
        velorinRunProgressDialog dialog([&stop] { stop = true; });
        dialog.setLabelText(label);
        dialog.setRange(0, progress ? 1000 : 0);
        QTimer poll;
        if (progress) {
            // Never the maximum, at which the dialog would close itself.
            const auto show = [&dialog, progress] { dialog.setValue(qBound(0, progress->load(), 999)); };
            show();
            connect(&poll, &QTimer::timeout, &dialog, show);
            poll.start(progressMs);
        }
        QFutureWatcher<bool> watcher;
        connect(&watcher, &QFutureWatcherBase::finished, &dialog, &QProgressDialog::reset);
        watcher.setFuture(future);
        if (!future.isFinished())
            dialog.exec();
    }
    const bool done = future.result();
    if (cancelled)
        *cancelled = stop;
    return done;
}
