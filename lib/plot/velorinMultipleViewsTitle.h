#pragma once

#include <QWidget>

class QPainter;
class velorinMultipleViewsTitlePrivate;

// The title bar of a multiple view: one centred, word-wrapped text whose
// height the bar takes at each paint.
class velorinMultipleViewsTitle : public QWidget
{
    Q_OBJECT

public:
    explicit velorinMultipleViewsTitle(QWidget *parent = nullptr);
    ~velorinMultipleViewsTitle() override;

    // Neither setter repaints; the next paint shows the change.
    void setText(const QString &text);
    QString text() const;
    // Pixel size of the text.
    void setTextSize(const int &size);
    int textSize() const;

    void setBackgroundColor(const QColor &color);
    void setForegroundColor(const QColor &color);
    QColor backgroundColor() const;
    QColor foregroundColor() const;
    void updateColors();

    // Lays the text out for the current width and fits the bar's height to it.
    void computeCoords(QPainter *painter);
    void drawTitle(QPainter *painter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    velorinMultipleViewsTitlePrivate *d;
};
