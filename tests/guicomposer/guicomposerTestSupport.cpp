/*
 * Watches progress dialogs through an application-wide event filter, and supplies small helpers
 * for composer tests: a loop that does not end by itself, a document writer and a lookup of the
 * composer inside its tab.
 */
#include "guicomposerTestSupport.h"

#include "jnxComposerTestDocuments.h"
#include "velorinComposer.h"
#include "velorinComposerTab.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <utility>

ProgressDialogRecorder::ProgressDialogRecorder(int cancelAfterMs, std::function<void(QProgressDialog *)> cancel)
    : cancelAfterMs(cancelAfterMs), cancel(std::move(cancel))
{
    // The parameter hides the member of the same name and has been moved from, so the member needs
    // this-> here.
    if (!this->cancel)
        this->cancel = [](QProgressDialog *dialog) {
            if (auto *button = dialog->findChild<QPushButton *>())
                QTest::mouseClick(button, Qt::LeftButton);
        };
    qApp->installEventFilter(this);
}

ProgressDialogRecorder::~ProgressDialogRecorder()
{
    qApp->removeEventFilter(this);
}

bool ProgressDialogRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && atHide) {
        if (auto *dialog = qobject_cast<QProgressDialog *>(watched))
            atHide(dialog->labelText());
    }
    if (event->type() == QEvent::Show) {
        if (auto *dialog = qobject_cast<QProgressDialog *>(watched)) {
            labels << dialog->labelText();
            // A negative delay means no cancelling. Only the first label recorded starts the
            // timer, and with the dialog as its context the callback is dropped if the dialog is
            // destroyed first.
            if (cancelAfterMs >= 0 && labels.size() == 1) {
                QTimer::singleShot(cancelAfterMs, dialog, [this, dialog] { cancel(dialog); });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QString endlessLoop()
{
    // The condition is a constant 1 that nothing in the body alters.
    const QString condition = docLeaf(8, "always", "integer", {"1"}) + docEdge(8, 0, 4, 0, "output", "output");
    return docWhile(5, "forever", {}, {}, {}, condition, docLeaf(9, "work", "integer", {"1"}));
}

bool writeDocument(const QString &path, const QString &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(docWrap(content).toUtf8()) >= 0;
}

velorinComposer *composerHost(const velorinComposerTab &tab)
{
    // Searches all descendants of the tab and gives null if there is no composer among them.
    return tab.findChild<velorinComposer *>();
}
