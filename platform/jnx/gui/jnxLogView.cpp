/*
 * Carries log messages to a text widget in two steps. The subscriber queues the shortened message
 * in pending and posts a flush(); flush() later moves the whole queue into the text on the view's
 * own thread. Both steps share pending and flushPosted under the mutex, so a burst of messages
 * costs one posted call.
 */
#include "jnxLogView.h"

#include "jnxLogger.h"
#include "jnxQuote.h"

#include <QHBoxLayout>
#include <QMutex>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

// Shared with the logger's subscriber, which may run on any thread and may
// still be running when the view goes: it reaches the view only through
// view, under the mutex, and the destructor clears it under the same mutex.
class jnxLogViewPrivate
{
public:
    QMutex mutex;
    jnxLogView *view = nullptr;
    QStringList pending;
    // True from the posting of a flush() until that flush takes the queue, so no second one is
    // posted meanwhile.
    bool flushPosted = false;

    int subscription = 0;
    QPlainTextEdit *text = nullptr;
};

jnxLogView::jnxLogView(QWidget *parent) : QWidget(parent), d(std::make_shared<jnxLogViewPrivate>())
{
    setObjectName(QStringLiteral("jnxLogView"));
    d->view = this;
    d->text = new QPlainTextEdit;
    d->text->setObjectName(QStringLiteral("jnxLogViewText"));
    d->text->setReadOnly(true);
    d->text->setLineWrapMode(QPlainTextEdit::NoWrap);
    d->text->setMaximumBlockCount(maximumLines);
    auto *clearButton = new QPushButton(QStringLiteral("Clear"));
    connect(clearButton, &QPushButton::clicked, this, &jnxLogView::clear);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(clearButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->text, 1);
    layout->addLayout(buttons);

    // Held weakly, so that the logger's copy of the subscriber does not keep the state alive once
    // the view is gone.
    std::weak_ptr<jnxLogViewPrivate> shared = d;
    d->subscription = jnxLogger::instance()->subscribe([shared](int, const QString &message) {
        const std::shared_ptr<jnxLogViewPrivate> state = shared.lock();
        if (!state)
            return;
        const QString kept = jnxPrefix(message, maximumMessageLength);
        QMutexLocker locker(&state->mutex);
        if (!state->view)
            return;
        state->pending.append(kept);
        while (state->pending.size() > maximumLines)
            state->pending.removeFirst();
        if (state->flushPosted)
            return;
        state->flushPosted = true;
        jnxLogView *view = state->view;
        // Posted with the mutex still held, so the destructor cannot get past clearing view
        // meanwhile. Qt drops a call still queued for an object that is destroyed.
        QMetaObject::invokeMethod(view, [view] { view->flush(); }, Qt::QueuedConnection);
    });
}

jnxLogView::~jnxLogView()
{
    jnxLogger::instance()->unsubscribe(d->subscription);
    QMutexLocker locker(&d->mutex);
    d->view = nullptr;
}

QString jnxLogView::text() const
{
    return d->text->toPlainText();
}

// Empties the shown text only: messages still in pending are appended by the next flush().
void jnxLogView::clear()
{
    d->text->clear();
}

void jnxLogView::flush()
{
    QStringList lines;
    {
        QMutexLocker locker(&d->mutex);
        lines.swap(d->pending);
        d->flushPosted = false;
    }
    // Appended after the mutex is released, so that logging threads never wait for the text
    // widget.
    for (const QString &line : qAsConst(lines))
        d->text->appendPlainText(line);
}
