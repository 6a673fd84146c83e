#pragma once

#include <QScrollArea>

class velorinScrollAreaPrivate;

// A frameless, margin-free scroll area that resizes its widget: the holder of
// a form's columns of group boxes. It asks for the width its widget prefers,
// for columns (velorinColumnLayout) the width they take at the area's
// height, and needs the width its widget needs, each with room for the
// vertical scroll bar. While group boxes end below the visible part, a line
// at its bottom (object name "moreBelow") names them: "More below: <titles>".
class velorinScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit velorinScrollArea(QWidget *parent = nullptr);
    ~velorinScrollArea() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A change of the widget's size hint reaches the holder of the area.
    bool viewportEvent(QEvent *event) override;
    // Another height may ask for other columns.
    void resizeEvent(QResizeEvent *event) override;

private:
    // The area's width for a widget that wide.
    int widthFor(int widgetWidth) const;
    // Names the group boxes that end below the visible part.
    void updateMoreBelow();

    velorinScrollAreaPrivate *d;
};
