/*
 * Helpers for the view tests: they press side pane buttons, save and measure pictures, and answer
 * modal dialogs. A modal dialog blocks the test inside its own event loop, so the two dialog
 * helpers poll with a timer, which keeps firing there. They must therefore be created before the
 * call that opens the dialog and stay alive until it returns. The picture helpers measure ink
 * against a background colour, so tests need no stored reference images.
 */
#include "guiViewsTestSupport.h"

#include "velorinViewLayout.h"
#include "velorinViewSidePane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

// Null means either that the layout has no side pane or that no action has this text. Of several
// actions with the same text the first is returned.
QAction *sidePaneAction(velorinViewLayout *layout, const QString &text)
{
    auto *pane = layout->findChild<velorinViewSidePane *>();
    if (!pane)
        return nullptr;
    for (QAction *action : pane->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

void clickSidePaneAction(velorinViewLayout *layout, const QString &text)
{
    QAction *action = sidePaneAction(layout, text);
    auto *pane = layout->findChild<velorinViewSidePane *>();
    // The click goes to the real button, so a missing pane, action or button all end in the
    // failure below. That failure does not stop the calling test.
    QWidget *button = action ? pane->widgetForAction(action) : nullptr;
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        ADD_FAILURE() << "no side pane button " << text.toStdString();
}

void saveScreenshot(const QImage &image, const QString &name)
{
    // Without VELORIN_BUILD_DIR the pictures go below the system's temporary directory.
    const QDir dir(qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/guiviews");
    dir.mkpath(".");
    image.save(dir.filePath(name + ".png"));
}

InkCount countInk(const QImage &image, const QRect &area)
{
    // One format without transparency makes equal colours equal numbers.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The area is clipped to the picture; if nothing is left, the loops do not run and both counts
    // are 0.
    const QRect rect = area.isNull() ? rgb.rect() : area.intersected(rgb.rect());
    // The background is the corner of the whole picture, not of the area, so the picture must have
    // at least one pixel.
    const QRgb background = rgb.pixel(0, 0);
    InkCount count;
    QSet<QRgb> shades;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            if (pixel != background) {
                ++count.inked;
                shades.insert(pixel);
            }
        }
    }
    count.shades = shades.size();
    return count;
}

FileDialogAnswer::FileDialogAnswer(const QString &name, const QString &filter,
                                   std::function<void(QFileDialog *)> probe)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this, name, filter, probe]() {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The guarded pointer turns null when a dialog is deleted, so each new dialog is counted
        // and probed once, even though the timer fires many times while it is open.
        if (dialog != m_dialog) {
            m_dialog = dialog;
            ++m_seen;
            if (probe)
                probe(dialog);
            // As a user does: the filter first (in a save dialog it sets the
            // suffix of the name typed so far), then the name.
            if (!name.isEmpty())
                dialog->selectNameFilter(filter);
        }
        if (name.isEmpty()) {
            static_cast<QDialog *>(dialog)->reject();
            return;
        }
        // The dialog does not type over a name field that has the focus.
        if (dialog->selectedFiles().value(0) != name) {
            if (QWidget *focus = dialog->focusWidget())
                focus->clearFocus();
            // The name is only set in this round. A later round, 50 ms on, sees it among the
            // selected files and accepts. Since the dialog reports absolute paths, the name must
            // be an absolute path to match.
            dialog->selectFile(name);
            return;
        }
        // QFileDialog makes accept protected, while QDialog has it public; the call is virtual and
        // still runs the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
    });
    m_timer.start(50);
}

MessageBoxRecorder::MessageBoxRecorder()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this]() {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // The texts are taken before the box is closed, as it may not outlive the caller's
            // exec.
            texts << box->text();
            informativeTexts << box->informativeText();
            box->done(QMessageBox::Ok);
        }
    });
    m_timer.start(50);
}
