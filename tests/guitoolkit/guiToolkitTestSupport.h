#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

// Shows the widget as an active window and waits until it is exposed.
bool showActive(QWidget *widget);

// The application style sheet of the program, read from the source tree, so
// that the widgets are drawn with the look and images the program gives them.
QString applicationStyleSheet();

// Grabs the widget, saves the picture as <build>/tests/guitoolkit/<name>.png
// and returns it.
QImage saveScreenshot(QWidget *widget, const QString &name);

// True when the picture holds more than one colour.
bool isBlank(const QImage &image);

// Takes the place of the desktop for a URL scheme and records what it is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(const QString &scheme);
    ~UrlRecorder() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url);

private:
    QString scheme;
};
