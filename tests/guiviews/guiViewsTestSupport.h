#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QAction;
class QFileDialog;
class QMessageBox;
class velorinViewLayout;

// Clicks the tool button of the action in the side pane of the layout.
void clickSidePaneAction(velorinViewLayout *layout, const QString &text);
// The action of the layout's side pane with that text, or null.
QAction *sidePaneAction(velorinViewLayout *layout, const QString &text);

// Saves the picture as <build>/tests/guiviews/<name>.png.
void saveScreenshot(const QImage &image, const QString &name);

// The number of pixels that differ from the colour of the top left pixel, and
// the number of colours among them, within the area (the whole picture when null).
struct InkCount
{
    int inked = 0;
    int shades = 0;
};
InkCount countInk(const QImage &image, const QRect &area = QRect());

// Answers the file dialog that becomes the active modal widget: selects the
// filter, types the name and accepts it (or cancels when the name is empty).
// The probe runs once per dialog, before the answer, while the dialog is open.
class FileDialogAnswer
{
public:
    FileDialogAnswer(const QString &name, const QString &filter, std::function<void(QFileDialog *)> probe = {});

    int seen() const { return m_seen; }

private:
    QTimer m_timer;
    QPointer<QFileDialog> m_dialog;
    int m_seen = 0;
};

// Closes every message box that becomes the active modal widget and records
// its text and informative text.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();

    QStringList texts;
    QStringList informativeTexts;

private:
    QTimer m_timer;
};
