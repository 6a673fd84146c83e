#pragma once

#include <QWidget>

class jnxNotificationDisplayPrivate;

// A line of the tool bar that shows short notifications. jnxNotify() reaches
// every live display.
class jnxNotificationDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit jnxNotificationDisplay(QWidget *parent = nullptr);
    ~jnxNotificationDisplay() override;

    // The notification shown now; empty when none.
    QString text() const;

    // Shows the text for ms milliseconds, then clears it. A later
    // notification replaces it and restarts the time; with ms <= 0 the text
    // stays until the next one.
    void notify(const QString &text, int ms);

private:
    jnxNotificationDisplayPrivate *d;
};

// Shows the text in every live notification display for ms milliseconds.
// May be called from any thread: the displays are reached on the GUI thread.
void jnxNotify(const QString &text, int ms);
